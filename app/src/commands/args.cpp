#include "app/commands/args.h"

#include <algorithm>

#include "app/shell/open_files.h"
#include "zarvik-core/base/unicode.h"

namespace args {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skip_space(std::string_view t, size_t i) {
  while (i < t.size() && is_space(t[i])) ++i;
  return i;
}

// End of the string literal starting at t[i] == '"', or npos.
size_t skip_string(std::string_view t, size_t i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') {
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// End of the value starting at t[i]: strings and brackets are followed, the
// JSON layer judges the slice afterwards.
size_t skip_value(std::string_view t, size_t i) {
  int depth = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == '"') {
      i = skip_string(t, i);
      if (i == std::string_view::npos) return i;
      --i;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) return i;
      if (--depth == 0) return i + 1;
    } else if (depth == 0 && (c == ',' || is_space(c))) {
      return i;
    }
  }
  return depth == 0 ? i : std::string_view::npos;
}

struct Slice {
  std::string_view key_literal;
  std::string_view value;
};

// Splits the root object into key literals and value texts; nothing when
// the structure is not a plain object (the JSON layer then words the error).
std::optional<std::vector<Slice>> split_object(std::string_view t) {
  std::vector<Slice> out;
  size_t i = skip_space(t, 0);
  if (i >= t.size() || t[i] != '{') return std::nullopt;
  i = skip_space(t, i + 1);
  if (i < t.size() && t[i] == '}') return skip_space(t, i + 1) == t.size() ? std::optional(out) : std::nullopt;
  for (;;) {
    if (i >= t.size() || t[i] != '"') return std::nullopt;
    size_t key_end = skip_string(t, i);
    if (key_end == std::string_view::npos) return std::nullopt;
    std::string_view key = t.substr(i, key_end - i);
    i = skip_space(t, key_end);
    if (i >= t.size() || t[i] != ':') return std::nullopt;
    i = skip_space(t, i + 1);
    size_t end = skip_value(t, i);
    if (end == std::string_view::npos || end == i) return std::nullopt;
    out.push_back({key, t.substr(i, end - i)});
    i = skip_space(t, end);
    if (i < t.size() && t[i] == ',') {
      i = skip_space(t, i + 1);
      continue;
    }
    if (i < t.size() && t[i] == '}') return skip_space(t, i + 1) == t.size() ? std::optional(out) : std::nullopt;
    return std::nullopt;
  }
}

std::string decode_key(std::string_view literal) {
  if (literal.find('\\') == std::string_view::npos) return std::string(literal.substr(1, literal.size() - 2));
  auto v = json::parse(literal);
  return v && v->is_string() ? v->as_string() : std::string(literal);
}

}  // namespace

namespace {

// Walks a JSON array's elements: `element(i)` reads the element starting at
// t[i] and moves i past it, or answers false to give up. True when the text
// is the whole array, well separated.
template <class Element>
bool walk_list(std::string_view t, Element element) {
  size_t i = skip_space(t, 0);
  if (i >= t.size() || t[i] != '[') return false;
  i = skip_space(t, i + 1);
  if (i < t.size() && t[i] == ']') return skip_space(t, i + 1) == t.size();
  for (;;) {
    if (!element(i)) return false;
    i = skip_space(t, i);
    if (i < t.size() && t[i] == ',') {
      i = skip_space(t, i + 1);
      continue;
    }
    if (i < t.size() && t[i] == ']') break;
    return false;
  }
  return skip_space(t, i + 1) == t.size();
}

}  // namespace

std::optional<std::vector<std::uint8_t>> scan_byte_list(std::string_view t) {
  std::vector<std::uint8_t> out;
  // One element takes at least two characters ("1,").
  out.reserve(t.size() / 2);
  const bool whole = walk_list(t, [&](size_t& i) {
    unsigned value = 0;
    size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - start < 4) value = value * 10 + (t[i++] - '0');
    size_t digits = i - start;
    if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && t[start] == '0')) return false;
    out.push_back(static_cast<std::uint8_t>(value));
    return true;
  });
  if (!whole) return std::nullopt;
  return out;
}

std::optional<std::string> byte_list_refusal(std::string_view t) {
  std::optional<std::string> refusal;
  const bool whole = walk_list(t, [&](size_t& i) {
    const size_t end = skip_value(t, i);
    if (end == std::string_view::npos || end == i) return false;
    const std::string_view element = t.substr(i, end - i);
    i = end;
    // Plain small integers are the common case and need no JSON value.
    unsigned value = 0;
    bool plain = element.size() <= 3 && (element.size() == 1 || element[0] != '0');
    for (char c : element) {
      plain = plain && c >= '0' && c <= '9';
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (plain && value <= 255) return true;
    // Every element must still be valid JSON: the whole list's syntax error,
    // wherever it stands, comes before any element's value error.
    auto parsed = json::parse(element);
    if (!parsed) return false;
    if (!refusal) {
      auto byte = json::from_value<std::uint8_t>(*parsed);
      if (!byte) refusal = byte.message();
    }
    return true;
  });
  return whole ? refusal : std::nullopt;
}

namespace {

// {"$bytes": i} or {"$text": i}: the object holds that one member and a whole number.
struct Marker {
  bool text = false;
  std::uint64_t index = 0;
};

std::optional<Marker> as_marker(const json::Value& v) {
  if (!v.is_object() || v.as_object().size() != 1) return std::nullopt;
  const json::Member& m = v.as_object().front();
  if ((m.key != "$bytes" && m.key != "$text") || m.value.type() != json::Value::Type::Uint) return std::nullopt;
  return Marker{m.key == "$text", m.value.as_uint()};
}

// The blobs of one call, each handed out once.
class Blobs {
 public:
  explicit Blobs(command::Payload& payload) : blobs_(payload.blobs), taken_(payload.blobs.size(), false) {}

  kv::Result<std::vector<std::uint8_t>> take(std::uint64_t index) {
    if (index >= blobs_.size() || taken_[index])
      return kv::fail("no bytes numbered " + std::to_string(index) + " came with the call");
    taken_[index] = true;
    return std::move(blobs_[index]);
  }

  kv::Result<std::string> take_text(std::uint64_t index) {
    KV_TRY(auto bytes, take(index));
    std::string text(bytes.begin(), bytes.end());
    if (!unicode::is_valid_utf8(text)) return kv::fail("stream did not contain valid UTF-8");
    return text;
  }

 private:
  std::vector<std::vector<std::uint8_t>>& blobs_;
  std::vector<bool> taken_;
};

// Replaces every marker inside a record by what it names.
kv::Status resolve_nested(json::Value& v, Blobs& blobs) {
  if (auto marker = as_marker(v)) {
    if (marker->text) {
      KV_TRY(std::string text, blobs.take_text(marker->index));
      v = json::Value(std::move(text));
      return {};
    }
    KV_TRY(auto bytes, blobs.take(marker->index));
    json::Value::Array list;
    list.reserve(bytes.size());
    for (std::uint8_t b : bytes) list.emplace_back(static_cast<std::uint64_t>(b));
    v = json::Value(std::move(list));
    return {};
  }
  if (v.is_array()) {
    for (json::Value& e : v.as_array()) KV_CHECK(resolve_nested(e, blobs));
  } else if (v.is_object()) {
    for (json::Member& m : v.as_object()) KV_CHECK(resolve_nested(m.value, blobs));
  }
  return {};
}

// Parses a member's text, resolving the blobs it names (none without blobs).
void read_member(Member& m, std::string_view text, Blobs* blobs_or_none) {
  auto value = json::parse(text);
  if (!value) {
    m.error = value.message();
    return;
  }
  m.value = std::move(value).value();
  if (!blobs_or_none) return;
  Blobs& blobs = *blobs_or_none;
  auto resolve = [&]() -> kv::Status {
    auto marker = as_marker(*m.value);
    if (!marker) return text.find("\"$") != std::string_view::npos ? resolve_nested(*m.value, blobs) : kv::Status();
    if (marker->text) {
      KV_TRY(std::string blob_text, blobs.take_text(marker->index));
      m.value = json::Value(std::move(blob_text));
      return {};
    }
    KV_TRY(m.bytes, blobs.take(marker->index));
    m.value.reset();
    return {};
  };
  if (auto resolved = resolve(); !resolved) {
    m.value.reset();
    m.bytes.reset();
    m.error = resolved.message();
  }
}

}  // namespace

Decoder::Decoder(std::string_view command, command::Payload& payload)
    : command_(command), bytes_payload_(payload.is_bytes) {
  if (bytes_payload_) return;
  std::string_view text = payload.json;
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return;  // no arguments object
  Blobs blobs(payload);
  Blobs* named = payload.blobs.empty() ? nullptr : &blobs;
  auto slices = split_object(text);
  if (!slices) {
    auto parsed = json::parse(text);
    if (!parsed) {
      payload_error_ = parsed.message();
    } else if (parsed->is_object()) {
      for (json::Member& m : parsed->as_object()) {
        Member member{m.key, {}, {}, {}};
        read_member(member, json::to_json_compact(m.value), named);
        members_.push_back(std::move(member));
      }
    }
    return;
  }
  for (const Slice& s : *slices) {
    Member m;
    m.key = decode_key(s.key_literal);
    if (m.key == "bytes" || m.key == "png") {
      m.bytes = scan_byte_list(s.value);
      if (!m.bytes) {
        if (auto refusal = byte_list_refusal(s.value)) m.error = std::move(*refusal);
      }
      if (m.bytes || !m.error.empty()) {
        members_.push_back(std::move(m));
        continue;
      }
    }
    read_member(m, s.value, named);
    members_.push_back(std::move(m));
  }
}

json::Value Decoder::bytes_value(const Member& m) {
  json::Value::Array list;
  if (m.bytes) {
    list.reserve(m.bytes->size());
    for (std::uint8_t b : *m.bytes) list.emplace_back(static_cast<std::uint64_t>(b));
  }
  return json::Value(std::move(list));
}

kv::Result<const Member*> Decoder::lookup(std::string_view key) const {
  if (bytes_payload_) {
    return kv::fail("command " + command_ + " expected a value for key " + std::string(key) +
                    " but the IPC call used a bytes payload");
  }
  if (!payload_error_.empty()) return invalid(key, payload_error_);
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if (it->key == key) return &*it;
  return static_cast<const Member*>(nullptr);
}

kv::Error Decoder::missing(std::string_view key) const {
  return kv::fail("command " + command_ + " missing required key " + std::string(key));
}

kv::Error Decoder::invalid(std::string_view key, std::string_view message) const {
  return kv::fail("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(message));
}

namespace {
constexpr std::string_view kNulInPath = "the path holds a NUL character (U+0000)";
}  // namespace

// A path names the file by the bytes the filesystem knows it by: a
// command-line name that is not UTF-8 came to the page as text with U+FFFD.
kv::Result<std::string> Decoder::path(std::string_view key) {
  KV_TRY(std::string p, required<std::string>(key));
  if (p.find('\0') != std::string::npos) return invalid(key, kNulInPath);
  return open_files::filesystem_path(p);
}

kv::Result<std::optional<std::string>> Decoder::optional_path(std::string_view key) {
  KV_TRY(std::optional<std::string> p, optional<std::string>(key));
  if (p && p->find('\0') != std::string::npos) return invalid(key, kNulInPath);
  if (p) *p = open_files::filesystem_path(*p);
  return p;
}

kv::Result<std::vector<std::uint8_t>> Decoder::byte_list(std::string_view key) {
  KV_TRY(const Member* m, lookup(key));
  if (!m) return missing(key);
  // The decoder is used once per call, so the bytes can move out.
  if (m->bytes) return std::move(*const_cast<Member*>(m)->bytes);
  return required<std::vector<std::uint8_t>>(key);
}

kv::Result<std::optional<std::vector<std::uint8_t>>> Decoder::optional_byte_list(std::string_view key) {
  KV_TRY(const Member* m, lookup(key));
  if (m && m->bytes) return std::optional(std::move(*const_cast<Member*>(m)->bytes));
  return optional<std::vector<std::uint8_t>>(key);
}

}  // namespace args
