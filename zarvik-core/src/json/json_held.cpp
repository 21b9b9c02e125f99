// Two sets of rules over a held value, which differ only in small ways:
// - buffered (a tagged union's content): object members in the order given,
//   a duplicate key is an error, an extra array element reads "invalid length
//   N, expected K elements in sequence", a union tag may be a variant index,
//   and an enumeration object may hold null or {}.
// - sorted (command arguments): object keys in ascending byte order, the last
//   of equal keys wins, an extra array element reads "expected fewer elements
//   in array", and tags are strings only.
#include "json/json_held.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace json::detail {

std::string struct_name(const RecordInfo& info) { return "struct " + std::string(info.name); }

// Words the expected length for a record read from an array, such as "struct Size with 2
// elements", with the singular for one field.
std::string struct_with(const RecordInfo& info) {
  std::size_t k = info.fields.size();
  return "struct " + std::string(info.name) + " with " + std::to_string(k) + (k == 1 ? " element" : " elements");
}

// Gives the field's position or -1. Lengths are compared first, so memcmp never reads past the
// shorter name.
int find_field(const RecordInfo& info, std::string_view key) {
  for (std::size_t k = 0; k < info.fields.size(); ++k) {
    const auto& name = info.fields[k].name;
    if (name.size() == key.size() && std::memcmp(name.data(), key.data(), key.size()) == 0)
      return static_cast<int>(k);
  }
  return -1;
}

int find_word(std::span<const std::string_view> words, std::string_view text) {
  for (std::size_t k = 0; k < words.size(); ++k)
    if (words[k] == text) return static_cast<int>(k);
  return -1;
}

namespace {

std::string in_sequence(std::size_t count) {
  return count == 1 ? "1 element in sequence" : std::to_string(count) + " elements in sequence";
}

// What a held input stands for: a whole value, or the members or elements
// left of a union once its tag was taken out.
struct Node {
  // Which member holds the input depends on `kind`; the others stay empty. The node owns none of
  // it, so the value or the list of members must outlive the input.
  const Value* value = nullptr;
  std::span<const Member* const> members;
  std::span<const Value> elements;
  enum Kind : std::uint8_t { Whole, Members, Elements } kind = Whole;
};

// HeldElements keeps a vector of these and HeldInput uses HeldElements in turn, so one has to be
// declared ahead of the other.
class HeldInput;

// Hands out an array's elements one after another as inputs, under the same set of rules as the
// array itself.
class HeldElements final : public Elements {
 public:
  // Defined after HeldInput: the element vector's clean-up needs it whole.
  HeldElements(std::span<const Value> items, bool buffered);
  ~HeldElements();
  kv::Result<Input*> next() override;
  // How many elements were handed out, which check_rest compares with the array's length.
  std::size_t consumed() const { return next_; }

 private:
  std::span<const Value> items_;
  bool buffered_;
  std::size_t next_ = 0;
  std::vector<HeldInput> current_;
};

// Reads one held value through the Input interface. It is a view that nothing uses up, so asking
// twice gives the same answer. Nested inputs inherit `buffered_`, except for a union's content,
// which is read as buffered under either set of rules.
class HeldInput final : public Input {
 public:
  HeldInput(const Value& v, bool buffered) : buffered_(buffered) { node_.value = &v; }
  HeldInput(std::span<const Member* const> members, bool buffered) : buffered_(buffered) {
    node_.kind = Node::Members;
    node_.members = members;
  }
  HeldInput(std::span<const Value> elements, bool buffered) : buffered_(buffered) {
    node_.kind = Node::Elements;
    node_.elements = elements;
  }

  bool is_map() const { return node_.kind == Node::Members || (node_.kind == Node::Whole && node_.value->is_object()); }
  bool is_seq() const { return node_.kind == Node::Elements || (node_.kind == Node::Whole && node_.value->is_array()); }
  // Null for the remains of a union, so the scalar readers below report them as a "map" or
  // "sequence" of the wrong type.
  const Value* whole() const { return node_.kind == Node::Whole ? node_.value : nullptr; }

  std::string what() const {
    if (node_.kind == Node::Members) return "map";
    if (node_.kind == Node::Elements) return "sequence";
    return describe(*node_.value);
  }

  // Call only when is_seq() holds.
  std::span<const Value> elements() const {
    if (node_.kind == Node::Elements) return node_.elements;
    return node_.value->as_array();
  }

  // Object members in visiting order.
  std::vector<const Member*> members() const {
    std::vector<const Member*> out;
    // What is left of a union is passed on as listed. Under the sorted rules its members were
    // already sorted and freed of duplicates when the union itself was read.
    if (node_.kind == Node::Members) {
      out.assign(node_.members.begin(), node_.members.end());
      return out;
    }
    for (const auto& m : node_.value->as_object()) out.push_back(&m);
    if (!buffered_) {
      // The sort must be stable: equal keys then keep their given order, and the last of a group
      // is the one written last. {"b":1,"a":2,"a":3} is visited as a:3, b:1.
      std::stable_sort(out.begin(), out.end(), [](const Member* a, const Member* b) { return a->key < b->key; });
      // The last of equal keys wins.
      std::vector<const Member*> unique;
      for (std::size_t k = 0; k < out.size(); ++k)
        if (k + 1 == out.size() || out[k + 1]->key != out[k]->key) unique.push_back(out[k]);
      out = std::move(unique);
    }
    return out;
  }

  kv::Status boolean(bool& out) override {
    const Value* v = whole();
    if (v && v->is_bool()) {
      out = v->as_bool();
      return {};
    }
    return invalid_type(what(), "a boolean");
  }

  // Accepts only numbers held as Uint and up to `max`. One held as Int is reported as a bad value
  // rather than a wrong type, since it is still an integer.
  kv::Status uint(std::uint64_t& out, std::uint64_t max, std::string_view expected) override {
    const Value* v = whole();
    if (v && v->type() == Value::Type::Uint) {
      if (v->as_uint() > max) return invalid_value(describe(*v), expected);
      out = v->as_uint();
      return {};
    }
    if (v && v->type() == Value::Type::Int) return invalid_value(describe(*v), expected);
    return invalid_type(what(), expected);
  }

  // A Uint is checked against `max` alone and an Int against `min` alone. For a range of -128 to
  // 127, a Uint of 200 and an Int of -129 are both refused. `max` must not be negative, or its
  // cast would become a huge limit.
  kv::Status sint(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view expected) override {
    const Value* v = whole();
    if (v && v->type() == Value::Type::Uint) {
      if (v->as_uint() > static_cast<std::uint64_t>(max)) return invalid_value(describe(*v), expected);
      out = static_cast<std::int64_t>(v->as_uint());
      return {};
    }
    if (v && v->type() == Value::Type::Int) {
      if (v->as_int() < min) return invalid_value(describe(*v), expected);
      out = v->as_int();
      return {};
    }
    return invalid_type(what(), expected);
  }

  kv::Status number(double& out, std::string_view expected) override {
    const Value* v = whole();
    if (v && v->is_number()) {
      out = v->as_double();
      return {};
    }
    return invalid_type(what(), expected);
  }

  kv::Status string(std::string& out) override {
    const Value* v = whole();
    if (v && v->is_string()) {
      out = v->as_string();
      return {};
    }
    return invalid_type(what(), "a string");
  }

  // Merely looks: a false answer is no error, and the caller can go on to read the same input as
  // something else.
  kv::Result<bool> null() override {
    const Value* v = whole();
    return v && v->is_null();
  }

  // Complains about elements the visitor left unread. If it took 3 of 5, the buffered rules report
  // length 5 where "3 elements in sequence" were expected.
  kv::Status check_rest(const HeldElements& seen, std::size_t total) {
    if (seen.consumed() == total) return {};
    if (buffered_) return invalid_length(total, in_sequence(seen.consumed()));
    return invalid_length(total, "fewer elements in array");
  }

  kv::Status sequence(SeqVisitor& visitor, std::string_view expected) override {
    if (!is_seq()) return invalid_type(what(), expected);
    auto items = elements();
    HeldElements e(items, buffered_);
    // An error from the visitor comes back first; the leftover count matters only once the visit
    // has succeeded.
    KV_CHECK(visitor.visit(e));
    return check_rest(e, items.size());
  }

  // Fills `obj` from an array by position or from an object by key. Fields are written as they are
  // read, so after an error `obj` may be partly filled.
  kv::Status record(const RecordInfo& info, void* obj) override {
    if (is_seq()) {
      auto items = elements();
      const std::size_t k = info.fields.size();
      for (std::size_t i = 0; i < k; ++i) {
        if (i >= items.size()) {
          // The array ended early, which is fine if the remaining fields are optional. Otherwise
          // the length reported is the index of the first required one: with 2 elements for 4
          // fields, where the third is optional and the fourth required, it is 3.
          for (std::size_t j = i; j < k; ++j)
            if (info.fields[j].flags & required) return invalid_length(j, struct_with(info));
          return {};
        }
        HeldInput child(items[i], buffered_);
        KV_CHECK(info.fields[i].read(child, obj));
      }
      // Checked after the fields are read, so a bad element is reported ahead of a surplus one.
      if (items.size() > k) {
        if (buffered_) return invalid_length(items.size(), in_sequence(k));
        return invalid_length(items.size(), "fewer elements in array");
      }
      return {};
    }
    if (!is_map()) return invalid_type(what(), struct_name(info));
    std::vector<bool> seen(info.fields.size());
    for (const Member* m : members()) {
      int k = find_field(info, m->key);
      // Unknown keys are passed over, even when they occur twice.
      if (k < 0) continue;
      auto idx = static_cast<std::size_t>(k);
      // Can happen only under the buffered rules, as members() has already dropped duplicates
      // under the sorted ones.
      if (seen[idx]) return duplicate_field(info.fields[idx].name);
      seen[idx] = true;
      HeldInput child(m->value, buffered_);
      KV_CHECK(info.fields[idx].read(child, obj));
    }
    for (std::size_t k = 0; k < info.fields.size(); ++k) {
      const Field& f = info.fields[k];
      // A nullable field may be absent even if marked required; `obj` then keeps what it held. The
      // first missing field in declaration order is the one named.
      if ((f.flags & required) && !f.nullable && !seen[k]) return missing_field(f.name);
    }
    return {};
  }

  kv::Status map(MapVisitor& visitor) override {
    if (!is_map()) return invalid_type(what(), "a map");
    // Under the buffered rules equal keys all reach the visitor, which has to decide what a repeat
    // means.
    for (const Member* m : members()) {
      HeldInput child(m->value, buffered_);
      KV_CHECK(visitor.entry(m->key, child));
    }
    return {};
  }

  // Takes the word as a plain string or as the single key of an object whose value carries
  // nothing, so "red" and {"red":null} read alike.
  kv::Status enumeration(const EnumInfo& info, std::size_t& word) override {
    const Value* v = whole();
    if (v && v->is_string()) {
      int k = find_word(info.words, v->as_string());
      if (k < 0) return unknown_variant(v->as_string(), info.listed);
      word = static_cast<std::size_t>(k);
      return {};
    }
    if (!is_map()) return invalid_type(what(), "string or map");
    auto ms = members();
    // Counts what members() returns, so under the sorted rules a key given twice still counts as
    // one.
    if (ms.size() != 1) return invalid_value("map", "map with a single key");
    int k = find_word(info.words, ms[0]->key);
    if (k < 0) return unknown_variant(ms[0]->key, info.listed);
    const Value& unit = ms[0]->value;
    bool empty_map = buffered_ && unit.is_object() && unit.as_object().empty();
    if (!unit.is_null() && !empty_map) return invalid_type(describe(unit), "unit");
    word = static_cast<std::size_t>(k);
    return {};
  }

  kv::Result<std::size_t> tag_of(const Value& v, const UnionInfo& info) {
    if (v.is_string()) {
      int k = find_word(info.variants, v.as_string());
      if (k < 0) return unknown_variant(v.as_string(), info.variants);
      return static_cast<std::size_t>(k);
    }
    // Only held content may name a variant by its index.
    if (buffered_ && v.type() == Value::Type::Uint) {
      // With 3 variants the indices 0 to 2 are accepted and 3 is an error.
      if (v.as_uint() < info.variants.size()) return static_cast<std::size_t>(v.as_uint());
      return invalid_value(describe(v),
                           "variant index 0 <= i < " + std::to_string(info.variants.size()));
    }
    return invalid_type(describe(v), "variant identifier");
  }

  // Splits the tag from the content and gives both to the sink. In an object the tag may stand
  // anywhere among the members; in an array it is the first element.
  kv::Status tagged(const UnionInfo& info, VariantSink& sink) override {
    if (is_map()) {
      std::vector<const Member*> rest;
      bool have_tag = false;
      std::size_t tag = 0;
      for (const Member* m : members()) {
        if (m->key == info.tag) {
          if (have_tag) return duplicate_field(info.tag);
          KV_TRY(tag, tag_of(m->value, info));
          have_tag = true;
        } else {
          // Kept in visiting order, so the content is read in the same order as the union's own
          // members.
          rest.push_back(m);
        }
      }
      if (!have_tag) return missing_field(info.tag);
      // Views the local `rest`, so the sink must finish with the content before it returns.
      HeldInput content(std::span<const Member* const>(rest), true);
      return sink.variant(tag, content);
    }
    if (is_seq()) {
      auto items = elements();
      if (items.empty()) return missing_field(info.tag);
      KV_TRY(std::size_t tag, tag_of(items[0], info));
      // The tag's element is cut off, so positions within the content start at 0 again.
      HeldInput content(items.subspan(1), true);
      return sink.variant(tag, content);
    }
    return invalid_type(what(), "internally tagged enum " + std::string(info.name));
  }

  // Makes a copy that no longer depends on the held data. A whole value is copied as it stands,
  // without the sorting or removal of equal keys that members() does.
  kv::Status value(Value& out) override {
    if (node_.kind == Node::Whole) {
      out = *node_.value;
    } else if (node_.kind == Node::Members) {
      Value::Object o;
      for (const Member* m : node_.members) o.push_back(*m);
      out = Value(std::move(o));
    } else {
      out = Value(Value::Array(node_.elements.begin(), node_.elements.end()));
    }
    return {};
  }

  // Nothing has to be read past, since the value is already held in full.
  kv::Status skip() override { return {}; }

 private:
  Node node_;
  bool buffered_;
};

HeldElements::HeldElements(std::span<const Value> items, bool buffered) : items_(items), buffered_(buffered) {}
HeldElements::~HeldElements() = default;

kv::Result<Input*> HeldElements::next() {
  // A null pointer in a successful result marks the end and is not an error.
  if (next_ >= items_.size()) return static_cast<Input*>(nullptr);
  // The previous element's input is destroyed here, so a pointer from next() holds only until the
  // following call.
  current_.clear();
  current_.emplace_back(items_[next_++], buffered_);
  return static_cast<Input*>(&current_.back());
}

}  // namespace

// For a union whose tag is already known and taken out: `rest` holds the remaining members or
// elements. It must be an object or an array, as anything but an object is read as an array.
kv::Status read_variant(const Value& rest, std::size_t tag, VariantSink& sink) {
  if (rest.is_object()) {
    std::vector<const Member*> members;
    for (const auto& m : rest.as_object()) members.push_back(&m);
    // The content follows the buffered rules, as it does in tagged(), so the members keep their
    // order and a repeated field is an error.
    HeldInput content(std::span<const Member* const>(members), true);
    return sink.variant(tag, content);
  }
  HeldInput content(std::span<const Value>(rest.as_array()), true);
  return sink.variant(tag, content);
}

// Lets a caller read a held value without knowing HeldInput: `read` gets the input and the untyped
// `out`, whose type the two must agree on. The input lives only for this call.
kv::Status read_value(const Value& v, bool buffered, kv::Status (*read)(Input&, void*), void* out) {
  HeldInput in(v, buffered);
  return read(in, out);
}

}  // namespace json::detail
