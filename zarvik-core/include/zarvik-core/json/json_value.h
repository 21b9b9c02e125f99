#pragma once
// A small JSON document: what a tagged union holds while its tag is looked
// for, what command arguments arrive as, and what code that just wants to
// look at some JSON reads. Object members keep the order of the text,
// duplicates included (lookups take the last one).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace json {

struct Member;

class Value {
 public:
  enum class Type : std::uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };
  using Array = std::vector<Value>;
  using Object = std::vector<Member>;

  // Defined below, where Member is complete: each constructor instantiates
  // the variant's clean-up, which needs the element types whole.
  Value();
  Value(std::nullptr_t);
  Value(bool b);
  // Non-negative integers are always held as Uint, negative ones as Int.
  Value(std::int64_t i);
  Value(int i);
  Value(std::uint64_t u);
  Value(double f);
  Value(std::string s);
  Value(std::string_view s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_integer() const { return type() == Type::Int || type() == Type::Uint; }
  bool is_number() const { return is_integer() || type() == Type::Float; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  // Accessors assume the type was checked.
  bool as_bool() const { return std::get<bool>(v_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(v_); }
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(v_); }
  // Any number as a double.
  double as_double() const;
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }

  // The last member with this key, or nullptr (also when this is no object).
  const Value* find(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> v_;
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member& a, const Member& b) { return a.key == b.key && a.value == b.value; }
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : v_(b) {}
inline Value::Value(std::int64_t i) {
  if (i >= 0) v_ = static_cast<std::uint64_t>(i); else v_ = i;
}
inline Value::Value(int i) : Value(static_cast<std::int64_t>(i)) {}
inline Value::Value(std::uint64_t u) : v_(u) {}
inline Value::Value(double f) : v_(f) {}
inline Value::Value(std::string s) : v_(std::move(s)) {}
inline Value::Value(std::string_view s) : v_(std::string(s)) {}
inline Value::Value(const char* s) : v_(std::string(s)) {}
inline Value::Value(Array a) : v_(std::move(a)) {}
inline Value::Value(Object o) : v_(std::move(o)) {}

}  // namespace json
