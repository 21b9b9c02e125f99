// JSON text out: the pretty layout (two spaces per level, one member or
// element per line, "{}" and "[]" when empty) and the compact one.
#include "zarvik-core/json/json.h"
#include "zarvik-core/base/numtext.h"
#include "json/json_bytes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace json {

namespace {

// The number layout into `p` (at least 32 bytes); returns the end.
char* put_number(char* p, double f) {
  if (!std::isfinite(f)) f = 0.0;
  numtext::Decimal d = numtext::shortest(f);
  if (d.negative) *p++ = '-';
  if (d.significand == 0) {
    std::memcpy(p, "0.0", 3);
    return p + 3;
  }
  char digits[24];
  const int length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, d.significand).ptr - digits);
  const int k = d.exponent;
  const int kk = length + k;  // 10^(kk-1) <= |f| < 10^kk
  auto copy = [&p](const char* from, int n) {
    std::memcpy(p, from, static_cast<std::size_t>(n));
    p += n;
  };
  if (k >= 0 && kk <= 16) {
    copy(digits, length);
    std::memset(p, '0', static_cast<std::size_t>(k));
    p += k;
    copy(".0", 2);
  } else if (kk > 0 && kk <= 16) {
    copy(digits, kk);
    *p++ = '.';
    copy(digits + kk, length - kk);
  } else if (kk > -5 && kk <= 0) {
    copy("0.", 2);
    std::memset(p, '0', static_cast<std::size_t>(-kk));
    p += -kk;
    copy(digits, length);
  } else {
    *p++ = digits[0];
    if (length > 1) {
      *p++ = '.';
      copy(digits + 1, length - 1);
    }
    *p++ = 'e';
    p = std::to_chars(p, p + 8, kk - 1).ptr;
  }
  return p;
}

// The escaped characters of a string literal into `p` (at least 6 * size
// bytes); returns the end.
char* put_escaped(char* p, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  std::size_t run = 0;
  bool high = false;  // not asked: any byte from 0x80 up is written as it is
  const std::size_t n = s.size();
  for (std::size_t k = 0; k < n;) {
    // Whole blocks of plain bytes, then the next few one by one.
    k += detail::plain_prefix(s.data() + k, n - k, high);
    const std::size_t stop = std::min(n, k + 8);
    while (k < stop && !detail::ends_plain_run(s[k])) ++k;
    if (k == stop) continue;
    const auto c = static_cast<unsigned char>(s[k]);
    std::memcpy(p, s.data() + run, k - run);
    p += k - run;
    run = ++k;
    *p++ = '\\';
    switch (c) {
      case '"': *p++ = '"'; break;
      case '\\': *p++ = '\\'; break;
      case '\b': *p++ = 'b'; break;
      case '\f': *p++ = 'f'; break;
      case '\n': *p++ = 'n'; break;
      case '\r': *p++ = 'r'; break;
      case '\t': *p++ = 't'; break;
      default:
        std::memcpy(p, "u00", 3);
        p += 3;
        *p++ = hex[c >> 4];
        *p++ = hex[c & 0xF];
    }
  }
  std::memcpy(p, s.data() + run, s.size() - run);
  p += s.size() - run;
  return p;
}

// Long texts are escaped a block at a time, so the buffer never has to make
// room for six times a large text (a job's text runs to tens of megabytes).
constexpr std::size_t kEscapeBlock = 4096;

}  // namespace

void append_number(std::string& out, double f) {
  char buf[40];
  out.append(buf, put_number(buf, f));
}

std::string format_number(double f) {
  std::string s;
  append_number(s, f);
  return s;
}

void append_string(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t from = 0; from < s.size(); from += kEscapeBlock) {
    const std::string_view block = s.substr(from, kEscapeBlock);
    const std::size_t at = out.size();
    out.resize(at + 6 * block.size());
    char* end = put_escaped(out.data() + at, block);
    out.resize(static_cast<std::size_t>(end - out.data()));
  }
  out += '"';
}

void Writer::grow(std::size_t n) {
  // First touches of fresh pages are what large texts cost most (very much
  // so on some virtual machines): a large buffer quadruples its capacity,
  // so less is copied over, and within the capacity the text is lengthened
  // (zero-filled) in small steps, so untouched capacity stays untouched.
  if (sink_ && len_ >= chunk_) {
    flush();
    if (n <= out_.size()) return;
  }
  const std::size_t need = len_ + n;
  if (need > out_.capacity()) {
    const std::size_t factor = out_.capacity() >= (std::size_t{1} << 20) ? 4 : 2;
    out_.reserve(std::max(out_.capacity() * factor, need + 256));
  }
  out_.resize(std::min(out_.capacity(), std::max(need + 256, out_.size() + out_.size() / 8)));
}

void Writer::put(std::string_view s) {
  std::memcpy(room(s.size()), s.data(), s.size());
  len_ += s.size();
}

void Writer::put_string(std::string_view s) {
  if (s.size() <= kEscapeBlock) {
    // Keys and most values: room for the whole literal at once.
    char* p = room(6 * s.size() + 2);
    *p++ = '"';
    p = put_escaped(p, s);
    *p++ = '"';
    len_ = static_cast<std::size_t>(p - out_.data());
    return;
  }
  put('"');
  for (std::size_t from = 0; from < s.size(); from += kEscapeBlock) {
    const std::string_view block = s.substr(from, kEscapeBlock);
    char* p = room(6 * block.size());
    len_ = static_cast<std::size_t>(put_escaped(p, block) - out_.data());
  }
  put('"');
}

void Writer::newline_indent() {
  std::size_t n = 2 * counts_.size();
  char* p = room(n + 1);
  *p = '\n';
  std::memset(p + 1, ' ', n);
  len_ += n + 1;
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty()) return;
  // Inside an array: separator and line break before every element.
  if (counts_.back()++ > 0) put(',');
  if (pretty_) newline_indent();
}

void Writer::null() {
  before_value();
  put(std::string_view("null"));
}

void Writer::boolean(bool b) {
  before_value();
  put(b ? std::string_view("true") : std::string_view("false"));
}

void Writer::uint(std::uint64_t u) {
  before_value();
  char* p = room(24);
  len_ = static_cast<std::size_t>(std::to_chars(p, p + 24, u).ptr - out_.data());
}

void Writer::sint(std::int64_t i) {
  before_value();
  char* p = room(24);
  len_ = static_cast<std::size_t>(std::to_chars(p, p + 24, i).ptr - out_.data());
}

void Writer::number(double f) {
  before_value();
  char* p = room(40);
  len_ = static_cast<std::size_t>(put_number(p, f) - out_.data());
}

void Writer::string(std::string_view s) {
  before_value();
  put_string(s);
}

void Writer::begin_object() {
  before_value();
  put('{');
  counts_.push_back(0);
}

void Writer::key(std::string_view k) {
  const bool first = counts_.back()++ == 0;
  // The codecs' names are short and plain: the separators, the indent and
  // the name in one go, without the escaping loop.
  if (k.size() <= 64 && std::none_of(k.begin(), k.end(), [](char c) { return detail::ends_plain_run(c); })) {
    const std::size_t indent = pretty_ ? 2 * counts_.size() : 0;
    char* p = room(k.size() + indent + 6);
    if (!first) *p++ = ',';
    if (pretty_) {
      *p++ = '\n';
      std::memset(p, ' ', indent);
      p += indent;
    }
    *p++ = '"';
    std::memcpy(p, k.data(), k.size());
    p += k.size();
    *p++ = '"';
    *p++ = ':';
    if (pretty_) *p++ = ' ';
    len_ = static_cast<std::size_t>(p - out_.data());
    after_key_ = true;
    return;
  }
  if (!first) put(',');
  if (pretty_) newline_indent();
  put_string(k);
  put(pretty_ ? std::string_view(": ") : std::string_view(":"));
  after_key_ = true;
}

void Writer::end_object() {
  bool had = counts_.back() > 0;
  counts_.pop_back();
  if (had && pretty_) newline_indent();
  put('}');
}

void Writer::begin_array() {
  before_value();
  put('[');
  counts_.push_back(0);
}

void Writer::end_array() {
  bool had = counts_.back() > 0;
  counts_.pop_back();
  if (had && pretty_) newline_indent();
  put(']');
}

void Codec<Value>::write(Writer& w, const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: w.null(); return;
    case Value::Type::Bool: w.boolean(v.as_bool()); return;
    case Value::Type::Int: w.sint(v.as_int()); return;
    case Value::Type::Uint: w.uint(v.as_uint()); return;
    case Value::Type::Float: w.number(v.as_double()); return;
    case Value::Type::String: w.string(v.as_string()); return;
    case Value::Type::Array:
      w.begin_array();
      for (const auto& e : v.as_array()) write(w, e);
      w.end_array();
      return;
    case Value::Type::Object:
      w.begin_object();
      for (const auto& m : v.as_object()) {
        w.key(m.key);
        write(w, m.value);
      }
      w.end_object();
      return;
  }
}

namespace detail {

void write_fields(Writer& w, const RecordInfo& info, const void* record) {
  for (const Field& f : info.fields) {
    if (f.omit && f.omit(record)) continue;
    w.key(f.name);
    f.write(w, record);
  }
}

}  // namespace detail

}  // namespace json
