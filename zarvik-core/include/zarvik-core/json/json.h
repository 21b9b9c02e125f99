#pragma once
// JSON reading and writing with record binding.
//
// Every type that goes to or from JSON has a `json::Codec<T>`. The common
// cases need only a table:
//
//   A record (object form {"x":1,"y":2}, array form [1,2]):
//     struct Point { double x = 0; double y = 0; };
//     template <> struct json::Codec<Point> : json::Record<Point> {
//       static constexpr std::string_view name = "Point";     // "struct Point" in messages
//       static constexpr json::Field fields[] = {              // writer's order = array-form order
//           json::field<&Point::x>("x", json::required),
//           json::field<&Point::y>("y", json::required)};
//     };
//   A field without `json::required` takes the value the default-constructed
//   record holds when its key is absent (or when a short array form stops
//   before it). A `std::optional<T>` member is nullable: null and absence
//   both mean "no value", and the writer writes null. `json::omit_empty`
//   leaves the key out when the value is empty (containers) or zero.
//   Keys a record does not have are skipped, at every level. (A nullable
//   field marked required may still be absent from the object form; only a
//   short array form that stops before it fails.)
//
//   Field types with codecs built in: bool, integers (width-checked, named
//   "u8", "u32", ... in messages), double, std::string, std::optional<T>,
//   kv::Boxed<T> (as std::optional<T>), std::vector<T>, std::array<T, N>
//   ("an array of length N"),
//   std::map<std::string, T> and json::Value. A number that is not finite is
//   never written: a nullable field writes null, another field its default,
//   anything else 0.0.
//
//   A plain enumeration ("round", or {"round": null}):
//     enum class Cap { Butt, Round };
//     template <> struct json::Codec<Cap> : json::Enum<Cap> {
//       static constexpr json::Word<Cap> words[] = {{"butt", Cap::Butt}, {"round", Cap::Round}};
//       // optional: the names an "unknown variant" message lists (default: all words)
//       // static constexpr std::string_view listed[] = {"butt", "round"};
//     };
//   The writer writes the first word of a value.
//
//   A tagged union ({"kind":"circle","r":2}, tag anywhere; or ["circle",2]):
//     struct Circle { double r = 0; };   // each alternative is a record codec
//     struct Dot {};                     // a variant without fields:
//     template <> struct json::Codec<Dot> : json::Record<Dot> {
//       static constexpr std::string_view name = "Dot";
//       static constexpr std::span<const json::Field> fields{};
//     };
//     using Shape = std::variant<Circle, Dot>;
//     template <> struct json::Codec<Shape> : json::Union<Shape> {
//       static constexpr std::string_view name = "Shape";   // "internally tagged enum Shape"
//       static constexpr std::string_view tag = "kind";
//       static constexpr std::string_view variants[] = {"circle", "dot"};  // alternative i
//     };
//
//   A field's default when its key is absent is the value the parent's
//   default-constructed record holds; a nested record that is present starts
//   from its own type's defaults.
//
//   Anything else: write `static kv::Status read(json::Input&, T&)` and
//   `static void write(json::Writer&, const T&)` by hand, composing
//   `json::read(in, part)` / `json::write(w, part)` and the Input calls below.
//   To correct a record after reading, derive from json::Record<T> and hide
//   read: { KV_CHECK(json::Record<T>::read(in, out)); ...; return {}; }
//   A hand-made error gets its position with `in.locate(json::invalid_value(...))`.
//
// Reading:
//   json::from_json<T>(text)   records streamed from the text; errors read
//                              "<message> at line L column C".
//   json::from_json_checked<T>(text)  the same, with skipped values checked.
//   json::from_value<T>(value) from a parsed value, object keys visited in
//                              ascending byte order (command arguments);
//                              errors carry no position.
//   json::from_buffered<T>(value)  the rules inside a tagged union's held value.
//   json::parse(text)          a json::Value.
// Writing: json::to_json_pretty(x) (two-space indent), json::to_json_compact(x),
//   json::to_value(x).
#include "zarvik-core/json/json_value.h"
#include "zarvik-core/base/boxed.h"
#include "zarvik-core/base/result.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace json {

template <class T>
struct Codec;

class Input;
class Writer;

// ---- Messages ----------------------------------------------------------
// Value descriptions, as the messages show them.
std::string describe(const Value& v);
std::string describe_uint(std::uint64_t u);
std::string describe_int(std::int64_t i);
std::string describe_float(double f);
std::string describe_string(std::string_view s);

kv::Error invalid_type(std::string_view unexpected, std::string_view expected);
kv::Error invalid_value(std::string_view unexpected, std::string_view expected);
kv::Error invalid_length(std::size_t length, std::string_view expected);
kv::Error missing_field(std::string_view name);
kv::Error duplicate_field(std::string_view name);
kv::Error unknown_variant(std::string_view text, std::span<const std::string_view> listed);

// ---- Tables the binding works from --------------------------------------
enum FieldFlags : unsigned { optional_key = 0, required = 1u, omit_empty = 2u };

struct Field {
  std::string_view name;
  unsigned flags = 0;
  bool nullable = false;
  kv::Status (*read)(Input&, void* record) = nullptr;
  void (*write)(Writer&, const void* record) = nullptr;
  bool (*omit)(const void* record) = nullptr;  // only with omit_empty
};

struct RecordInfo {
  std::string_view name;
  std::span<const Field> fields;
};

struct EnumInfo {
  std::span<const std::string_view> words;   // accepted texts; index = word number
  std::span<const std::string_view> listed;  // names an "unknown variant" message lists
};

struct UnionInfo {
  std::string_view name;
  std::string_view tag;
  std::span<const std::string_view> variants;
};

// A sequence's elements, one at a time; nullptr after the last.
class Elements {
 public:
  virtual kv::Result<Input*> next() = 0;

 protected:
  ~Elements() = default;
};

class SeqVisitor {
 public:
  virtual kv::Status visit(Elements& elements) = 0;

 protected:
  ~SeqVisitor() = default;
};

class MapVisitor {
 public:
  // One member; the key is only valid during the call.
  virtual kv::Status entry(std::string_view key, Input& value) = 0;

 protected:
  ~MapVisitor() = default;
};

class VariantSink {
 public:
  // Reads variant `index` from its content (a record in object or array form).
  virtual kv::Status variant(std::size_t index, Input& content) = 0;

 protected:
  ~VariantSink() = default;
};

// One value to decode, from text or from a held value. Each call consumes
// the whole value, also when it fails.
class Input {
 public:
  virtual kv::Status boolean(bool& out) = 0;
  // An integer no larger than `max`; `expected` names the width ("u8").
  virtual kv::Status uint(std::uint64_t& out, std::uint64_t max, std::string_view expected) = 0;
  virtual kv::Status sint(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view expected) = 0;
  // Any number; integers become doubles.
  virtual kv::Status number(double& out, std::string_view expected) = 0;
  virtual kv::Status string(std::string& out) = 0;
  // True (and the null consumed) when the value is null; else nothing is consumed.
  virtual kv::Result<bool> null() = 0;
  virtual kv::Status sequence(SeqVisitor& visitor, std::string_view expected) = 0;
  virtual kv::Status record(const RecordInfo& info, void* record) = 0;
  // An object read as a map of keys to values ("a map").
  virtual kv::Status map(MapVisitor& visitor) = 0;
  // The index of the matching word.
  virtual kv::Status enumeration(const EnumInfo& info, std::size_t& word) = 0;
  virtual kv::Status tagged(const UnionInfo& info, VariantSink& sink) = 0;
  virtual kv::Status value(Value& out) = 0;
  virtual kv::Status skip() = 0;
  // Gives a hand-made error the position of where reading stands (text only).
  virtual kv::Error locate(kv::Error e) { return e; }

 protected:
  ~Input() = default;
};

// ---- Writer -------------------------------------------------------------
class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}

  void null();
  void boolean(bool b);
  void uint(std::uint64_t u);
  void sint(std::int64_t i);
  // Shortest text that reads back; never a non-finite literal (0.0 instead).
  void number(double f);
  void string(std::string_view s);
  void begin_object();
  void key(std::string_view k);
  void end_object();
  void begin_array();
  void end_array();

  // Hands the text to `sink` in pieces of about `chunk` bytes as it is
  // written, so a large text is never held whole; text() and take() then
  // answer what is left since the last piece, and flush() hands that on.
  void stream_to(std::function<void(std::string_view)> sink, std::size_t chunk = std::size_t{1} << 20) {
    sink_ = std::move(sink);
    chunk_ = chunk;
  }
  void flush() {
    if (sink_ && len_ > 0) sink_(std::string_view(out_.data(), len_));
    len_ = 0;
  }

  // The text so far.
  const std::string& text() {
    out_.resize(len_);
    return out_;
  }
  std::string take() {
    out_.resize(len_);
    len_ = 0;
    return std::move(out_);
  }
  // The text so far, without trimming the buffer to it (text() does, so the
  // next write lengthens it again).
  std::string_view written() const { return {out_.data(), len_}; }
  // Starts a new text in the same buffer, after a whole value was written.
  void rewind() {
    len_ = 0;
    counts_.clear();
    after_key_ = false;
  }
  std::size_t capacity() const { return out_.capacity(); }

 private:
  // Bytes go straight into the buffer; the string only grows now and then
  // (string calls are slow in the engine build).
  char* room(std::size_t n) {
    if (len_ + n > out_.size()) grow(n);
    return out_.data() + len_;
  }
  void grow(std::size_t n);
  void put(char c) { *room(1) = c, ++len_; }
  void put(std::string_view s);
  void put_string(std::string_view s);
  void before_value();
  void newline_indent();
  std::string out_;
  std::size_t len_ = 0;
  std::function<void(std::string_view)> sink_;
  std::size_t chunk_ = 0;
  std::vector<std::uint32_t> counts_;  // members written per open container
  bool pretty_;
  bool after_key_ = false;
};

// Number layout of the writer: "1000.0", "0.001", "1e21", "1.5e-7", "-0.0".
void append_number(std::string& out, double f);
std::string format_number(double f);
// A JSON string literal, quotes included.
void append_string(std::string& out, std::string_view s);

// ---- Entry points -------------------------------------------------------
template <class T>
kv::Status read(Input& in, T& out) {
  return Codec<T>::read(in, out);
}

template <class T>
void write(Writer& w, const T& v) {
  Codec<T>::write(w, v);
}

namespace detail {
// Streams `read` over the text; on success checks that only white space follows.
// `checked`: skipped values are checked as strictly as read ones.
kv::Status read_text(std::string_view text, kv::Status (*read)(Input&, void*), void* out, bool checked = false);
kv::Status read_value(const Value& v, bool buffered, kv::Status (*read)(Input&, void*), void* out);
void write_fields(Writer& w, const RecordInfo& info, const void* record);

template <class T>
kv::Status read_erased(Input& in, void* out) {
  return Codec<T>::read(in, *static_cast<T*>(out));
}
}  // namespace detail

template <class T>
kv::Result<T> from_json(std::string_view text) {
  T out{};
  KV_CHECK(detail::read_text(text, &detail::read_erased<T>, &out));
  return out;
}

// As from_json, but the values a record skips (unknown keys) are checked as
// strictly as read ones, so success also means the whole text is one
// well-formed JSON value. A failure may differ from from_json's.
template <class T>
kv::Result<T> from_json_checked(std::string_view text) {
  T out{};
  KV_CHECK(detail::read_text(text, &detail::read_erased<T>, &out, true));
  return out;
}

template <class T>
kv::Result<T> from_value(const Value& v) {
  T out{};
  KV_CHECK(detail::read_value(v, false, &detail::read_erased<T>, &out));
  return out;
}

template <class T>
kv::Result<T> from_buffered(const Value& v) {
  T out{};
  KV_CHECK(detail::read_value(v, true, &detail::read_erased<T>, &out));
  return out;
}

kv::Result<Value> parse(std::string_view text);

// True when the text is one well-formed JSON value (nesting limit included)
// whose root is an object with this key, whatever its value.
bool root_has_key(std::string_view text, std::string_view key);
// True when the root object names this key before the text's first fault
// (the rest of the text may be anything).
bool root_key_before_fault(std::string_view text, std::string_view key);

template <class T>
std::string to_json_pretty(const T& v) {
  Writer w(true);
  Codec<T>::write(w, v);
  return w.take();
}

// The pretty text handed to `sink` piece by piece (see Writer::stream_to).
template <class T>
void to_json_pretty_streamed(const T& v, std::function<void(std::string_view)> sink,
                             std::size_t chunk = std::size_t{1} << 20) {
  Writer w(true);
  w.stream_to(std::move(sink), chunk);
  Codec<T>::write(w, v);
  w.flush();
}

template <class T>
std::string to_json_compact(const T& v) {
  Writer w(false);
  Codec<T>::write(w, v);
  return w.take();
}

// Any encodable value as a Value (through its compact text).
template <class T>
Value to_value(const T& v) {
  auto parsed = parse(to_json_compact(v));
  return parsed.ok() ? std::move(parsed).value() : Value();
}

// ---- Built-in codecs ----------------------------------------------------
template <>
struct Codec<bool> {
  static kv::Status read(Input& in, bool& out) { return in.boolean(out); }
  static void write(Writer& w, bool v) { w.boolean(v); }
};

namespace detail {
template <class T>
constexpr std::string_view int_name() {
  constexpr std::string_view unsigned_names[] = {"u8", "u16", "u32", "u64"};
  constexpr std::string_view signed_names[] = {"i8", "i16", "i32", "i64"};
  constexpr std::size_t k = sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : sizeof(T) == 4 ? 2 : 3;
  return std::is_unsigned_v<T> ? unsigned_names[k] : signed_names[k];
}
}  // namespace detail

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 8)
struct Codec<T> {
  static kv::Status read(Input& in, T& out) {
    if constexpr (std::is_unsigned_v<T>) {
      std::uint64_t u = 0;
      KV_CHECK(in.uint(u, std::numeric_limits<T>::max(), detail::int_name<T>()));
      out = static_cast<T>(u);
    } else {
      std::int64_t i = 0;
      KV_CHECK(in.sint(i, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), detail::int_name<T>()));
      out = static_cast<T>(i);
    }
    return {};
  }
  static void write(Writer& w, T v) {
    if constexpr (std::is_unsigned_v<T>) w.uint(v); else w.sint(v);
  }
};

template <>
struct Codec<double> {
  static kv::Status read(Input& in, double& out) { return in.number(out, "f64"); }
  static void write(Writer& w, double v) { w.number(v); }
};

template <>
struct Codec<float> {
  static kv::Status read(Input& in, float& out) {
    double d = 0;
    KV_CHECK(in.number(d, "f32"));
    out = static_cast<float>(d);
    return {};
  }
  static void write(Writer& w, float v) { w.number(v); }
};

template <>
struct Codec<std::string> {
  static kv::Status read(Input& in, std::string& out) { return in.string(out); }
  static void write(Writer& w, const std::string& v) { w.string(v); }
};

template <>
struct Codec<Value> {
  static kv::Status read(Input& in, Value& out) { return in.value(out); }
  static void write(Writer& w, const Value& v);
};

template <class T>
struct Codec<std::optional<T>> {
  static kv::Status read(Input& in, std::optional<T>& out) {
    KV_TRY(bool is_null, in.null());
    if (is_null) {
      out.reset();
      return {};
    }
    out.emplace();
    return Codec<T>::read(in, *out);
  }
  static void write(Writer& w, const std::optional<T>& v) {
    if (!v) w.null(); else Codec<T>::write(w, *v);
  }
};

// Read and written as std::optional<T> is.
template <class T>
struct Codec<kv::Boxed<T>> {
  static kv::Status read(Input& in, kv::Boxed<T>& out) {
    KV_TRY(bool is_null, in.null());
    if (is_null) {
      out.reset();
      return {};
    }
    return Codec<T>::read(in, out.emplace());
  }
  static void write(Writer& w, const kv::Boxed<T>& v) {
    if (!v) w.null(); else Codec<T>::write(w, *v);
  }
};

template <class T>
struct Codec<std::vector<T>> {
  struct Visitor final : SeqVisitor {
    std::vector<T>& out;
    explicit Visitor(std::vector<T>& o) : out(o) {}
    kv::Status visit(Elements& elements) override {
      for (;;) {
        KV_TRY(Input* in, elements.next());
        if (!in) return {};
        out.emplace_back();
        KV_CHECK(Codec<T>::read(*in, out.back()));
      }
    }
  };
  static kv::Status read(Input& in, std::vector<T>& out) {
    out.clear();
    Visitor v(out);
    return in.sequence(v, "a sequence");
  }
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& e : v) Codec<T>::write(w, e);
    w.end_array();
  }
};

namespace detail {
std::string array_of_length(std::size_t n);
}

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  struct Visitor final : SeqVisitor {
    std::array<T, N>& out;
    std::string_view expected;
    Visitor(std::array<T, N>& o, std::string_view e) : out(o), expected(e) {}
    kv::Status visit(Elements& elements) override {
      for (std::size_t i = 0; i < N; ++i) {
        KV_TRY(Input* in, elements.next());
        if (!in) return invalid_length(i, expected);
        KV_CHECK(Codec<T>::read(*in, out[i]));
      }
      return {};
    }
  };
  static kv::Status read(Input& in, std::array<T, N>& out) {
    static const std::string expected = detail::array_of_length(N);
    Visitor v(out, expected);
    return in.sequence(v, expected);
  }
  static void write(Writer& w, const std::array<T, N>& v) {
    w.begin_array();
    for (const auto& e : v) Codec<T>::write(w, e);
    w.end_array();
  }
};

// Objects with free keys; the last of equal keys wins.
template <class T>
struct Codec<std::map<std::string, T>> {
  struct Visitor final : MapVisitor {
    std::map<std::string, T>& out;
    explicit Visitor(std::map<std::string, T>& o) : out(o) {}
    kv::Status entry(std::string_view key, Input& in) override {
      T v{};
      KV_CHECK(Codec<T>::read(in, v));
      out.insert_or_assign(std::string(key), std::move(v));
      return {};
    }
  };
  static kv::Status read(Input& in, std::map<std::string, T>& out) {
    out.clear();
    Visitor v(out);
    return in.map(v);
  }
  static void write(Writer& w, const std::map<std::string, T>& v) {
    w.begin_object();
    for (const auto& [k, e] : v) {
      w.key(k);
      Codec<T>::write(w, e);
    }
    w.end_object();
  }
};

// ---- Records ------------------------------------------------------------
namespace detail {
template <class M>
struct member_traits;
template <class C, class F>
struct member_traits<F C::*> {
  using Class = C;
  using Type = F;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_optional<kv::Boxed<T>> : std::true_type {};

template <auto Member>
kv::Status read_member(Input& in, void* record) {
  using Tr = member_traits<decltype(Member)>;
  auto& obj = *static_cast<typename Tr::Class*>(record);
  return Codec<typename Tr::Type>::read(in, obj.*Member);
}

// A number that is not finite is never written where the reader would
// refuse it: a nullable field gets null, any other the field's default
// (the default-constructed record's value), else 0.0.
template <auto Member>
void write_member(Writer& w, const void* record) {
  using Tr = member_traits<decltype(Member)>;
  using F = typename Tr::Type;
  const auto& obj = *static_cast<const typename Tr::Class*>(record);
  const F& v = obj.*Member;
  if constexpr (std::is_floating_point_v<F>) {
    if (!std::isfinite(v)) {
      F fallback = typename Tr::Class{}.*Member;
      w.number(std::isfinite(fallback) ? fallback : 0.0);
      return;
    }
    w.number(v);
  } else if constexpr (is_optional<F>::value) {
    if constexpr (std::is_floating_point_v<typename F::value_type>) {
      if (!v || !std::isfinite(*v)) w.null(); else w.number(*v);
    } else {
      Codec<F>::write(w, v);
    }
  } else {
    Codec<F>::write(w, v);
  }
}

template <auto Member>
bool member_empty(const void* record) {
  using Tr = member_traits<decltype(Member)>;
  const auto& v = static_cast<const typename Tr::Class*>(record)->*Member;
  if constexpr (requires { v.empty(); }) return v.empty();
  else if constexpr (std::is_arithmetic_v<typename Tr::Type> || std::is_enum_v<typename Tr::Type>)
    return v == typename Tr::Type{};
  else return false;
}
}  // namespace detail

template <auto Member>
constexpr Field field(std::string_view name, unsigned flags = optional_key) {
  using F = typename detail::member_traits<decltype(Member)>::Type;
  return Field{name,
               flags,
               detail::is_optional<F>::value,
               &detail::read_member<Member>,
               &detail::write_member<Member>,
               (flags & omit_empty) ? &detail::member_empty<Member> : nullptr};
}

template <class T>
struct Record {
  static const RecordInfo& info() {
    static constexpr RecordInfo i{Codec<T>::name, std::span<const Field>(Codec<T>::fields)};
    return i;
  }
  // A record that is present starts from its own defaults; an absent one
  // keeps the value its parent's defaults gave it.
  static kv::Status read(Input& in, T& out) {
    out = T{};
    return in.record(info(), &out);
  }
  static void write(Writer& w, const T& v) {
    w.begin_object();
    detail::write_fields(w, info(), &v);
    w.end_object();
  }
};

// ---- Enumerations -------------------------------------------------------
template <class E>
struct Word {
  std::string_view text;
  E value;
};

template <class E>
struct Enum {
  static const EnumInfo& info() {
    static constexpr std::size_t count = std::size(Codec<E>::words);
    static constexpr std::array<std::string_view, count> texts = [] {
      std::array<std::string_view, count> a{};
      for (std::size_t i = 0; i < count; ++i) a[i] = Codec<E>::words[i].text;
      return a;
    }();
    static constexpr EnumInfo i = [] {
      if constexpr (requires { Codec<E>::listed; })
        return EnumInfo{texts, std::span<const std::string_view>(Codec<E>::listed)};
      else
        return EnumInfo{texts, texts};
    }();
    return i;
  }
  static kv::Status read(Input& in, E& out) {
    std::size_t word = 0;
    KV_CHECK(in.enumeration(info(), word));
    out = Codec<E>::words[word].value;
    return {};
  }
  static std::string_view text(E v) {
    for (const auto& w : Codec<E>::words)
      if (w.value == v) return w.text;
    return Codec<E>::words[0].text;
  }
  static void write(Writer& w, E v) { w.string(text(v)); }
};

// ---- Tagged unions ------------------------------------------------------
template <class V>
struct Union;

template <class... Alts>
struct Union<std::variant<Alts...>> {
  using V = std::variant<Alts...>;
  static_assert(sizeof...(Alts) > 0);

  static const UnionInfo& info() {
    static_assert(std::size(Codec<V>::variants) == sizeof...(Alts), "one tag per alternative");
    static constexpr UnionInfo i{Codec<V>::name, Codec<V>::tag,
                                 std::span<const std::string_view>(Codec<V>::variants)};
    return i;
  }

  struct Sink final : VariantSink {
    V& out;
    explicit Sink(V& o) : out(o) {}
    template <std::size_t I>
    static kv::Status read_alt(Input& in, V& out) {
      auto& alt = out.template emplace<I>();
      return Codec<std::variant_alternative_t<I, V>>::read(in, alt);
    }
    kv::Status variant(std::size_t index, Input& content) override {
      return [&]<std::size_t... I>(std::index_sequence<I...>) {
        using Fn = kv::Status (*)(Input&, V&);
        static constexpr Fn table[] = {&read_alt<I>...};
        return table[index](content, out);
      }(std::index_sequence_for<Alts...>{});
    }
  };

  static kv::Status read(Input& in, V& out) {
    Sink s(out);
    return in.tagged(info(), s);
  }

  static void write(Writer& w, const V& v) {
    w.begin_object();
    w.key(Codec<V>::tag);
    w.string(Codec<V>::variants[v.index()]);
    std::visit(
        [&](const auto& alt) {
          using A = std::decay_t<decltype(alt)>;
          detail::write_fields(w, Codec<A>::info(), &alt);
        },
        v);
    w.end_object();
  }
};

}  // namespace json
