// JSON text out: the pretty layout (two spaces per level, one member or
// element per line, "{}" and "[]" when empty) and the compact one.
#include "zarvik-core/json.h"
#include "zarvik-core/numtext.h"

#include <charconv>
#include <cmath>

namespace json {

// Writes the shortest digits of f and then only places the decimal point: d gives an integer
// significand and a power of ten, and kk says where the point falls among the digits. JSON has no
// NaN or infinity, so those are written as 0.0. Every form but the exponent one keeps a ".0" or a
// fraction, which marks the number as a float.
void append_number(std::string& out, double f) {
  if (!std::isfinite(f)) f = 0.0;
  numtext::Decimal d = numtext::shortest(f);
  if (d.negative) out += '-';
  if (d.significand == 0) {
    out += "0.0";
    return;
  }
  char buf[24];
  const std::string_view digits(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, d.significand).ptr - buf));
  const int length = static_cast<int>(digits.size());
  const int k = d.exponent;
  const int kk = length + k;  // 10^(kk-1) <= |f| < 10^kk
  // Digits 15 with k = 2 give kk = 4 and "1500.0". Digit 1 with k = 16 gives kk = 17, which is too
  // long for this form and ends up as "1e16".
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    // The point falls inside the digits: 12345 with k = -2 gives kk = 3 and "123.45".
    out.append(digits.substr(0, static_cast<std::size_t>(kk)));
    out += '.';
    out.append(digits.substr(static_cast<std::size_t>(kk)));
  } else if (kk > -5 && kk <= 0) {
    // Digits 12 with k = -5 give kk = -3, so three zeros follow the point: "0.00012".
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    // One digit stands before the point, so the exponent is kk - 1: 125 with k = -9 gives kk = -6
    // and "1.25e-7".
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits.substr(1));
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
}

std::string format_number(double f) {
  std::string s;
  append_number(s, f);
  return s;
}

// Bytes that need no escape are gathered into a run and appended in one go; run is where the
// pending stretch begins. Bytes from 0x80 up pass through unchanged, so UTF-8 text is neither
// escaped nor checked.
void append_string(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t k = 0; k < s.size(); ++k) {
    // Without the unsigned cast, a signed char above 0x7F would compare below 0x20 and be escaped
    // as a control byte.
    auto c = static_cast<unsigned char>(s[k]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, run, k - run);
    run = k + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  out.append(s, run, s.size() - run);
  out += '"';
}

// The depth is the number of open containers, so the end methods must pop theirs first for the
// closing bracket to line up with its opener.
void Writer::newline_indent() {
  out_ += '\n';
  out_.append(2 * counts_.size(), ' ');
}

// Runs before every value, containers included. After a key, the comma and line break are already
// written, so only the flag is cleared; a root value needs neither.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty()) return;
  // Inside an array: separator and line break before every element.
  if (counts_.back()++ > 0) out_ += ',';
  if (pretty_) newline_indent();
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void Writer::uint(std::uint64_t u) {
  before_value();
  // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run out
  // of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, u);
  out_.append(buf, r.ptr);
}

void Writer::sint(std::int64_t i) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, i);
  out_.append(buf, r.ptr);
}

void Writer::number(double f) {
  before_value();
  append_number(out_, f);
}

void Writer::string(std::string_view s) {
  before_value();
  append_string(out_, s);
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  counts_.push_back(0);
  is_array_.push_back(false);
}

// Needs an open object, since counts_ must not be empty. The members are counted here and not in
// before_value, which after_key_ tells to leave the value on the same line.
void Writer::key(std::string_view k) {
  if (counts_.back()++ > 0) out_ += ',';
  if (pretty_) newline_indent();
  append_string(out_, k);
  out_ += pretty_ ? ": " : ":";
  after_key_ = true;
}

void Writer::end_object() {
  // Read before the pop; an object without members stays "{}" on one line.
  bool had = counts_.back() > 0;
  counts_.pop_back();
  is_array_.pop_back();
  if (had && pretty_) newline_indent();
  out_ += '}';
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  counts_.push_back(0);
  is_array_.push_back(true);
}

void Writer::end_array() {
  bool had = counts_.back() > 0;
  counts_.pop_back();
  is_array_.pop_back();
  if (had && pretty_) newline_indent();
  out_ += ']';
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

// Writes members only; the caller opens and closes the object, and may put keys of its own first.
// An omitted field leaves no key, so it does not affect the commas.
void write_fields(Writer& w, const RecordInfo& info, const void* record) {
  for (const Field& f : info.fields) {
    if (f.omit && f.omit(record)) continue;
    w.key(f.name);
    f.write(w, record);
  }
}

}  // namespace detail

}  // namespace json
