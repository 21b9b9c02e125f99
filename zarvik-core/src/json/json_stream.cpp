// Records read straight from the text, in one pass. A tagged union whose tag
// is its first key (as the writer puts it) is read in place too; any other
// union's members are held as a Value until the tag is known, then the
// variant is read from that (json_held.cpp).
#include "json/json_held.h"
#include "json/json_reader.h"

#include <array>
#include <cstring>

namespace json {

namespace detail {

namespace {

class StreamInput;

class StreamElements final : public Elements {
 public:
  explicit StreamElements(StreamInput& in);
  kv::Result<Input*> next() override;

 private:
  StreamInput& in_;
  bool first_ = true;
};

// Gives up reading a union in place; the union is then read the held way.
kv::Error not_in_place() { return kv::Error{}; }

class StreamInput final : public Input {
 public:
  explicit StreamInput(Reader& r, bool strict) : r(r), strict(strict ? 1 : 0) {}
  Reader& r;
  // Above zero, skipped values are checked as a full read checks them: in a
  // checked read, and inside a union read in place, whose held reading would
  // have parsed them whole.
  int strict = 0;

  kv::Status boolean(bool& out) override {
    int c = r.skip_ws();
    if (c < 0) return r.peek_error("EOF while parsing a value");
    if (c == 't') {
      r.eat();
      KV_CHECK(r.ident("rue"));
      out = true;
      return {};
    }
    if (c == 'f') {
      r.eat();
      KV_CHECK(r.ident("alse"));
      out = false;
      return {};
    }
    return r.peek_invalid_type("a boolean");
  }

  kv::Result<Number> read_number(std::string_view expected) {
    int c = r.skip_ws();
    if (c < 0) return r.peek_error("EOF while parsing a value");
    if (c == '-') {
      r.eat();
      return r.number(false);
    }
    if (c >= '0' && c <= '9') return r.number(true);
    return r.peek_invalid_type(expected);
  }

  kv::Status uint(std::uint64_t& out, std::uint64_t max, std::string_view expected) override {
    KV_TRY(Number n, read_number(expected));
    switch (n.kind) {
      case Number::Uint:
        if (n.u > max) return r.fix(invalid_value(describe_uint(n.u), expected));
        out = n.u;
        return {};
      case Number::Int: return r.fix(invalid_value(describe_int(n.i), expected));
      case Number::Float: break;
    }
    return r.fix(invalid_type(describe_float(n.f), expected));
  }

  kv::Status sint(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view expected) override {
    KV_TRY(Number n, read_number(expected));
    switch (n.kind) {
      case Number::Uint:
        if (n.u > static_cast<std::uint64_t>(max)) return r.fix(invalid_value(describe_uint(n.u), expected));
        out = static_cast<std::int64_t>(n.u);
        return {};
      case Number::Int:
        if (n.i < min) return r.fix(invalid_value(describe_int(n.i), expected));
        out = n.i;
        return {};
      case Number::Float: break;
    }
    return r.fix(invalid_type(describe_float(n.f), expected));
  }

  kv::Status number(double& out, std::string_view expected) override {
    KV_TRY(Number n, read_number(expected));
    switch (n.kind) {
      case Number::Uint: out = static_cast<double>(n.u); break;
      case Number::Int: out = static_cast<double>(n.i); break;
      case Number::Float: out = n.f; break;
    }
    return {};
  }

  kv::Status string(std::string& out) override {
    int c = r.skip_ws();
    if (c < 0) return r.peek_error("EOF while parsing a value");
    if (c != '"') return r.peek_invalid_type("a string");
    r.eat();
    KV_TRY(std::string_view s, r.str());
    out.assign(s.data(), s.size());
    return {};
  }

  kv::Result<bool> null() override {
    if (r.skip_ws() != 'n') return false;
    r.eat();
    KV_CHECK(r.ident("ull"));
    return true;
  }

  kv::Status sequence(SeqVisitor& visitor, std::string_view expected) override {
    int c = r.skip_ws();
    if (c < 0) return r.peek_error("EOF while parsing a value");
    if (c != '[') return r.peek_invalid_type(expected);
    KV_CHECK(r.enter());
    r.eat();
    StreamElements elements(*this);
    kv::Status body = visitor.visit(elements);
    r.leave();
    return with_close(r, std::move(body), [&] { return r.end_seq(); });
  }

  kv::Status record(const RecordInfo& info, void* obj) override {
    int c = r.skip_ws();
    if (c < 0) return r.peek_error("EOF while parsing a value");
    if (c == '[') {
      KV_CHECK(r.enter());
      r.eat();
      kv::Status body = record_seq(info, obj);
      r.leave();
      return with_close(r, std::move(body), [&] { return r.end_seq(); });
    }
    if (c == '{') {
      KV_CHECK(r.enter());
      r.eat();
      kv::Status body = record_map(info, obj);
      r.leave();
      return with_close(r, std::move(body), [&] { return r.end_map(); });
    }
    return r.peek_invalid_type(struct_name(info));
  }

  kv::Status map(MapVisitor& visitor) override {
    int c = r.skip_ws();
    if (c < 0) return r.peek_error("EOF while parsing a value");
    if (c != '{') return r.peek_invalid_type("a map");
    KV_CHECK(r.enter());
    r.eat();
    kv::Status body = [&]() -> kv::Status {
      bool first = true;
      std::string key;
      for (;;) {
        std::string_view k;
        KV_TRY(bool more, r.next_key(first, k));
        if (!more) return {};
        key.assign(k.data(), k.size());
        KV_CHECK(r.colon());
        KV_CHECK(visitor.entry(key, *this));
      }
    }();
    r.leave();
    return with_close(r, std::move(body), [&] { return r.end_map(); });
  }

  kv::Status record_seq(const RecordInfo& info, void* obj) {
    bool first = true;
    const std::size_t k = info.fields.size();
    for (std::size_t i = 0; i < k; ++i) {
      KV_TRY(bool more, r.has_next_element(first));
      if (!more) {
        for (std::size_t j = i; j < k; ++j)
          if (info.fields[j].flags & required) return invalid_length(j, struct_with(info));
        return {};
      }
      KV_CHECK(info.fields[i].read(*this, obj));
    }
    return {};
  }

  // The members up to the closing brace (left for the caller). `taken`: the
  // tags of unions read in place from this object, which held reading would
  // have taken out (met again, they are a duplicate there).
  kv::Status record_map(const RecordInfo& info, void* obj, bool first = true,
                        std::span<const std::string_view> taken = {}) {
    std::array<std::uint64_t, 4> seen{};
    // Texts this codec wrote list the fields in its order: the field after
    // the last one read is tried first.
    std::size_t after = 0;
    for (;;) {
      std::string_view key;
      KV_TRY(bool more, r.next_key(first, key));
      if (!more) break;
      for (std::string_view t : taken)
        if (key == t) return not_in_place();
      int k = after < info.fields.size() && info.fields[after].name == key ? static_cast<int>(after)
                                                                             : find_field(info, key);
      if (k >= 0) after = static_cast<std::size_t>(k) + 1;
      if (k < 0) {
        KV_CHECK(r.colon());
        KV_CHECK(r.ignore(strict > 0));
        continue;
      }
      auto& word = seen[static_cast<std::size_t>(k) / 64];
      std::uint64_t bit = std::uint64_t{1} << (k % 64);
      if (word & bit) return duplicate_field(info.fields[static_cast<std::size_t>(k)].name);
      word |= bit;
      KV_CHECK(r.colon());
      KV_CHECK(info.fields[static_cast<std::size_t>(k)].read(*this, obj));
    }
    for (std::size_t k = 0; k < info.fields.size(); ++k) {
      const Field& f = info.fields[k];
      if ((f.flags & required) && !f.nullable && !(seen[k / 64] >> (k % 64) & 1)) return missing_field(f.name);
    }
    return {};
  }

  // A variant name (or an enumeration word) read as a string.
  kv::Result<std::size_t> identifier(std::span<const std::string_view> words,
                                     std::span<const std::string_view> listed) {
    int c = r.skip_ws();
    if (c < 0) return r.peek_error("EOF while parsing a value");
    if (c != '"') return r.peek_invalid_type("variant identifier");
    r.eat();
    KV_TRY(std::string_view s, r.str());
    int k = find_word(words, s);
    if (k < 0) return r.fix(unknown_variant(s, listed));
    return static_cast<std::size_t>(k);
  }

  kv::Status enumeration(const EnumInfo& info, std::size_t& word) override {
    int c = r.skip_ws();
    if (c == '"') {
      KV_TRY(word, identifier(info.words, info.listed));
      return {};
    }
    if (c < 0) return r.peek_error("EOF while parsing a value");
    if (c != '{') return r.peek_error("expected value");
    KV_CHECK(r.enter());
    r.eat();
    kv::Status body = [&]() -> kv::Status {
      KV_TRY(word, identifier(info.words, info.listed));
      KV_CHECK(r.colon());
      int v = r.skip_ws();
      if (v < 0) return r.peek_error("EOF while parsing a value");
      if (v != 'n') return r.peek_invalid_type("unit");
      r.eat();
      return r.ident("ull");
    }();
    r.leave();
    KV_CHECK(std::move(body));
    c = r.skip_ws();
    if (c == '}') {
      r.eat();
      return {};
    }
    if (c < 0) return r.error("EOF while parsing an object");
    return r.error("expected value");
  }

  kv::Status tagged(const UnionInfo& info, VariantSink& sink) override {
    int c = r.skip_ws();
    if (c < 0) return r.peek_error("EOF while parsing a value");
    if (c == '{') {
      Reader::State start = r.save();
      if (tagged_in_place(info, sink).ok()) return {};
      r.restore(start);
    }
    const std::string expected = "internally tagged enum " + std::string(info.name);
    std::size_t tag = 0;
    Value rest;
    if (c == '{') {
      KV_CHECK(r.enter());
      r.eat();
      kv::Status body = [&]() -> kv::Status {
        bool first = true, have_tag = false;
        Value::Object members;
        for (;;) {
          std::string_view key;
          KV_TRY(bool more, r.next_key(first, key));
          if (!more) break;
          if (key == info.tag) {
            if (have_tag) return duplicate_field(info.tag);
            KV_CHECK(r.colon());
            KV_TRY(tag, identifier(info.variants, info.variants));
            have_tag = true;
            continue;
          }
          members.push_back(Member{std::string(key), Value()});
          KV_CHECK(r.colon());
          KV_CHECK(r.parse_value(members.back().value));
        }
        if (!have_tag) return missing_field(info.tag);
        rest = Value(std::move(members));
        return {};
      }();
      r.leave();
      KV_CHECK(with_close(r, std::move(body), [&] { return r.end_map(); }));
    } else if (c == '[') {
      KV_CHECK(r.enter());
      r.eat();
      kv::Status body = [&]() -> kv::Status {
        bool first = true;
        KV_TRY(bool more, r.has_next_element(first));
        if (!more) return missing_field(info.tag);
        KV_TRY(tag, identifier(info.variants, info.variants));
        Value::Array items;
        for (;;) {
          KV_TRY(bool next, r.has_next_element(first));
          if (!next) break;
          items.emplace_back();
          KV_CHECK(r.parse_value(items.back()));
        }
        rest = Value(std::move(items));
        return {};
      }();
      r.leave();
      KV_CHECK(with_close(r, std::move(body), [&] { return r.end_seq(); }));
    } else {
      // Any other value is read whole, then refused.
      Value v;
      KV_CHECK(r.parse_value(v));
      return r.fix(invalid_type(describe(v), expected));
    }
    // The variant is read from the held members; its errors take the
    // position of whatever read encloses this union.
    return read_variant(rest, tag, sink);
  }

  kv::Status value(Value& out) override { return r.parse_value(out); }
  kv::Status skip() override { return r.ignore(strict > 0); }
  kv::Error locate(kv::Error e) override { return r.fix(std::move(e)); }

  // A union whose tag is the object's first key, read without holding its
  // members. Whatever the held reading might answer differently (a later
  // tag, a variant index, a fault of any kind) gives up instead, and the
  // caller reads the union again the held way from its start: results and
  // messages stay those of the held reading.
  kv::Status tagged_in_place(const UnionInfo& info, VariantSink& sink);
  // The first key of the members left, when it is `tag`, and its variant.
  kv::Result<std::size_t> leading_tag(const UnionInfo& info, bool first, std::span<const std::string_view> taken) {
    std::string_view key;
    KV_TRY(bool more, r.next_key(first, key));
    if (!more || key != info.tag) return not_in_place();
    for (std::string_view t : taken)
      if (key == t) return not_in_place();
    KV_CHECK(r.colon());
    return identifier(info.variants, info.variants);
  }
};

// The members of an object after a union's tag, as a variant's content read
// in place: a record of them, or a union nested in the same object (a
// primitive's "kind" after the geometry's "type"). Anything else gives up.
class InPlaceContent final : public Input {
 public:
  InPlaceContent(StreamInput& in, std::span<const std::string_view> taken, std::string_view tag) : in_(in) {
    if (taken.size() >= taken_.size()) {
      count_ = 0;
      full_ = true;
      return;
    }
    for (std::string_view t : taken) taken_[count_++] = t;
    taken_[count_++] = tag;
  }
  // True once the members were read to the closing brace.
  bool done() const { return done_; }

  kv::Status record(const RecordInfo& info, void* obj) override {
    if (!claim()) return not_in_place();
    KV_CHECK(in_.record_map(info, obj, false, tags()));
    done_ = true;
    return {};
  }

  kv::Status tagged(const UnionInfo& info, VariantSink& sink) override {
    if (!claim()) return not_in_place();
    KV_TRY(std::size_t tag, in_.leading_tag(info, false, tags()));
    InPlaceContent content(in_, tags(), info.tag);
    KV_CHECK(sink.variant(tag, content));
    if (!content.done()) return not_in_place();
    done_ = true;
    return {};
  }

  kv::Status boolean(bool&) override { return not_in_place(); }
  kv::Status uint(std::uint64_t&, std::uint64_t, std::string_view) override { return not_in_place(); }
  kv::Status sint(std::int64_t&, std::int64_t, std::int64_t, std::string_view) override { return not_in_place(); }
  kv::Status number(double&, std::string_view) override { return not_in_place(); }
  kv::Status string(std::string&) override { return not_in_place(); }
  kv::Result<bool> null() override { return not_in_place(); }
  kv::Status sequence(SeqVisitor&, std::string_view) override { return not_in_place(); }
  kv::Status map(MapVisitor&) override { return not_in_place(); }
  kv::Status enumeration(const EnumInfo&, std::size_t&) override { return not_in_place(); }
  kv::Status value(Value&) override { return not_in_place(); }
  kv::Status skip() override { return not_in_place(); }

 private:
  // The content is read once, by one call.
  bool claim() {
    if (used_ || full_) return false;
    used_ = true;
    return true;
  }
  std::span<const std::string_view> tags() const { return {taken_.data(), count_}; }

  StreamInput& in_;
  std::array<std::string_view, 4> taken_{};
  std::size_t count_ = 0;
  bool full_ = false;
  bool used_ = false;
  bool done_ = false;
};

kv::Status StreamInput::tagged_in_place(const UnionInfo& info, VariantSink& sink) {
  KV_CHECK(r.enter());
  r.eat();
  kv::Status body = [&]() -> kv::Status {
    KV_TRY(std::size_t tag, leading_tag(info, true, {}));
    InPlaceContent content(*this, {}, info.tag);
    ++strict;
    kv::Status read = sink.variant(tag, content);
    --strict;
    KV_CHECK(std::move(read));
    if (!content.done()) return not_in_place();
    return {};
  }();
  r.leave();
  KV_CHECK(std::move(body));
  return r.end_map();
}

StreamElements::StreamElements(StreamInput& in) : in_(in) {}

kv::Result<Input*> StreamElements::next() {
  KV_TRY(bool more, in_.r.has_next_element(first_));
  return more ? static_cast<Input*>(&in_) : nullptr;
}

kv::Error with_position(const Reader& r, kv::Error e) {
  Position p = r.error_position();
  e.message += " at line " + std::to_string(p.line) + " column " + std::to_string(p.column);
  return e;
}

}  // namespace

std::string array_of_length(std::size_t n) { return "an array of length " + std::to_string(n); }

kv::Status read_text(std::string_view text, kv::Status (*read)(Input&, void*), void* out, bool checked) {
  Reader r(text);
  StreamInput in(r, checked);
  kv::Status s = read(in, out);
  if (!s.ok()) return with_position(r, r.fix(std::move(s).error()));
  s = r.end();
  if (!s.ok()) return with_position(r, std::move(s).error());
  return {};
}

}  // namespace detail

kv::Result<Value> parse(std::string_view text) {
  detail::Reader r(text);
  Value v;
  kv::Status s = r.parse_value(v);
  if (s.ok()) s = r.end();
  if (!s.ok()) return detail::with_position(r, std::move(s).error());
  return v;
}

namespace {

struct RootKeyScan {
  bool found = false;     // the key was among the root keys read
  bool complete = false;  // the whole text was one well-formed value
};

RootKeyScan scan_root_keys(std::string_view text, std::string_view key) {
  RootKeyScan scan;
  detail::Reader r(text);
  if (r.skip_ws() != '{') return scan;
  r.eat();
  bool first = true;
  for (;;) {
    std::string_view k;
    auto more = r.next_key(first, k);
    if (!more.ok()) return scan;
    if (!*more) break;
    scan.found |= k == key;
    if (!r.colon().ok()) return scan;
    // The nesting limit applies as when the whole value is read (the root is level one).
    if (!r.ignore(detail::kMaxDepth - 1, true).ok()) return scan;
  }
  scan.complete = r.end_map().ok() && r.end().ok();
  return scan;
}

}  // namespace

bool root_has_key(std::string_view text, std::string_view key) {
  RootKeyScan scan = scan_root_keys(text, key);
  return scan.complete && scan.found;
}

bool root_key_before_fault(std::string_view text, std::string_view key) {
  return scan_root_keys(text, key).found;
}

}  // namespace json
