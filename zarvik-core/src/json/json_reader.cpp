/*
 * Parses JSON text with one forward cursor, i_, over the n_ bytes at p_, and can build a Value
 * tree, skip a value, or serve a caller that walks containers itself. The first byte after
 * whitespace selects the path, and ident(), number() or str() then finishes the token. In a
 * container, has_next_element() or next_key() runs before an item, colon() follows a key, and
 * end_seq() or end_map() consumes the closing bracket that the first two leave in place. Strings
 * with escapes are decoded into the shared scratch_, so a returned view must be used or copied
 * before another string is read.
 */
#include "json/json_reader.h"

#include "json/json_bytes.h"

#include "zarvik-core/base/numtext.h"
#include "zarvik-core/base/unicode.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace json::detail {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Returns -1 for a character that is not a hex digit, which callers test with a comparison against
// zero.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


}  // namespace

std::string describe(const Number& n) {
  switch (n.kind) {
    case Number::Uint: return describe_uint(n.u);
    case Number::Int: return describe_int(n.i);
    case Number::Float: break;
  }
  return describe_float(n.f);
}

// Counts newlines from the start of the text, so the cost grows with the index. The column is the
// byte distance from the last newline before the index: in "ab\ncd", index 4 lies one past the
// line start at 3 and gets column 1.
Position Reader::position_of(std::size_t index) const {
  Position pos;
  std::size_t start_of_line = 0;
  for (std::size_t k = 0; k < index; ++k) {
    if (p_[k] == '\n') {
      ++pos.line;
      start_of_line = k + 1;
    }
  }
  pos.column = index - start_of_line;
  return pos;
}

// The caller has already consumed the first letter, so null arrives here as "ull". Whatever
// follows the word is not looked at: in "nullx" the x is left for the next step to reject.
kv::Status Reader::ident(std::string_view rest) {
  for (char expected : rest) {
    int c = next();
    if (c < 0) return error("EOF while parsing a value");
    if (c != static_cast<unsigned char>(expected)) return error("expected ident");
  }
  return {};
}

// Expects the cursor on the first digit, with a minus sign already consumed when positive is
// false. The grammar is checked first, and only then is the text converted to the narrowest
// fitting kind: unsigned, negative integer or float.
kv::Result<Number> Reader::number(bool positive) {
  // Steps back over the consumed minus so that the float conversion further down sees the sign.
  // The integer loop starts at digits_start instead and handles the sign itself.
  const std::size_t start = positive ? i_ : i_ - 1;
  const std::size_t digits_start = i_;
  int c = next();
  if (c < 0) return error("EOF while parsing a value");
  if (c == '0') {
    // A zero may not be followed by another digit, so 01 is rejected while 0, 0.5 and 0e1 pass.
    if (is_digit(peek())) return peek_error("invalid number");
  } else if (c >= '1' && c <= '9') {
    while (is_digit(peek())) eat();
  } else {
    return error("invalid number");
  }
  bool is_float = false;
  if (peek() == '.') {
    eat();
    is_float = true;
    if (!is_digit(peek())) return peek_error(peek() < 0 ? "EOF while parsing a value" : "invalid number");
    while (is_digit(peek())) eat();
  }
  if (peek() == 'e' || peek() == 'E') {
    eat();
    is_float = true;
    if (peek() == '+' || peek() == '-') eat();
    int d = next();
    if (d < 0) return error("EOF while parsing a value");
    if (!is_digit(d)) return error("invalid number");
    while (is_digit(peek())) eat();
  }
  Number n;
  if (!is_float) {
    std::uint64_t sig = 0;
    bool overflow = false;
    for (std::size_t k = digits_start; k < i_; ++k) {
      std::uint64_t digit = static_cast<std::uint64_t>(p_[k] - '0');
      // Tests before multiplying, so sig never wraps. With sig at 1844674407370955161, digit 5
      // still fits and gives the largest 64-bit value, while digit 6 lowers the limit to
      // 1844674407370955160 and sets overflow.
      if (sig > (UINT64_MAX - digit) / 10) {
        overflow = true;
        break;
      }
      sig = sig * 10 + digit;
    }
    if (!overflow) {
      if (positive) {
        n.kind = Number::Uint;
        n.u = sig;
        return n;
      }
      // "-0" and integers below the i64 range become floats.
      if (sig != 0 && sig <= (std::uint64_t{1} << 63)) {
        n.kind = Number::Int;
        // Negates in unsigned arithmetic, where wrapping is defined. For 5 this gives 2^64 - 5,
        // which converts to -5, and for 2^63 it gives 2^63 again, which converts to the smallest
        // i64 without overflowing a signed negation.
        n.i = static_cast<std::int64_t>(0 - sig);
        return n;
      }
      if (sig == 0) {
        n.kind = Number::Float;
        n.f = -0.0;
        return n;
      }
    }
  }
  // Reached by text with a fraction or exponent and by integers too large for the 64-bit kinds, so
  // 18446744073709551616 is accepted as a float. A magnitude beyond double, such as 1e999, is an
  // error and never becomes infinity.
  auto v = numtext::parse_double(std::string_view(p_ + start, i_ - start));
  if (!v || std::isinf(*v)) return error("number out of range");
  n.kind = Number::Float;
  n.f = *v;
  return n;
}

// Starts just after the opening quote and consumes the closing one. Without escapes the result is
// a view straight into the input. With one, the text is assembled in scratch_, and the view stays
// good only until a later string with an escape clears that buffer.
kv::Result<std::string_view> Reader::str() {
  std::size_t start = i_;
  bool copied = false;
  bool high = false;
  for (;;) {
    {
      // On locals and through a table: keys and short values are most of
      // what a project's text holds.
      const char* const p = p_;
      const std::size_t n = n_;
      std::size_t i = i_;
      unsigned char seen = 0;
      while (i < n && !kEndsPlainRun[static_cast<unsigned char>(p[i])]) seen |= static_cast<unsigned char>(p[i++]);
      i_ = i;
      // Gathers over all runs whether a byte of 0x80 or above was seen. Pure ASCII text can then
      // skip the UTF-8 check at the closing quote.
      high |= seen >= 0x80;
    }
    if (i_ == n_) return error("EOF while parsing a string");
    char c = p_[i_];
    if (c == '"') {
      std::string_view out;
      if (!copied) {
        out = std::string_view(p_ + start, i_ - start);
      } else {
        scratch_.append(p_ + start, i_ - start);
        out = scratch_;
      }
      ++i_;
      if (high && !unicode::is_valid_utf8(out)) return error("invalid unicode code point");
      return out;
    }
    if (c == '\\') {
      // Cleared at the first escape only, since later ones must add to what is already decoded.
      // For a\nb the run "a" is appended, then the newline, then start moves past the escape, and
      // "b" follows at the closing quote.
      if (!copied) scratch_.clear();
      copied = true;
      scratch_.append(p_ + start, i_ - start);
      ++i_;
      int e = next();
      switch (e) {
        case -1: return error("EOF while parsing a string");
        case '"': scratch_ += '"'; break;
        case '\\': scratch_ += '\\'; break;
        case '/': scratch_ += '/'; break;
        case 'b': scratch_ += '\b'; break;
        case 'f': scratch_ += '\f'; break;
        case 'n': scratch_ += '\n'; break;
        case 'r': scratch_ += '\r'; break;
        case 't': scratch_ += '\t'; break;
        case 'u': {
          auto hex4 = [this]() -> kv::Result<std::uint32_t> {
            if (n_ - i_ < 4) {
              i_ = n_;
              return error("EOF while parsing a string");
            }
            std::uint32_t v = 0;
            bool bad = false;
            for (int k = 0; k < 4; ++k) {
              int h = hex_value(p_[i_ + k]);
              bad |= h < 0;
              // The mask keeps the shift arithmetic defined for the -1 of a bad digit. All four
              // characters are consumed before the error is returned, so v is not used in that
              // case.
              v = (v << 4) | static_cast<std::uint32_t>(h & 0xF);
            }
            i_ += 4;
            if (bad) return error("invalid escape");
            return v;
          };
          KV_TRY(std::uint32_t n1, hex4());
          if (n1 >= 0xDC00 && n1 <= 0xDFFF) return error("lone leading surrogate in hex escape");
          if (n1 < 0xD800 || n1 > 0xDBFF) {
            unicode::append_utf8(scratch_, n1);
            break;
          }
          for (char want : {'\\', 'u'}) {
            int p = peek();
            if (p < 0) return error("EOF while parsing a string");
            eat();
            if (p != want) return error("unexpected end of hex escape");
          }
          KV_TRY(std::uint32_t n2, hex4());
          if (n2 < 0xDC00 || n2 > 0xDFFF) return error("lone leading surrogate in hex escape");
          unicode::append_utf8(scratch_, (((n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
          break;
        }
        default: return error("invalid escape");
      }
      start = i_;
      continue;
    }
    ++i_;
    return error("control character (\\u0000-\\u001F) found while parsing a string");
  }
}

// Finds the end of a string without decoding it, so scratch_ stays untouched. Escapes must still
// be well formed, as an escaped quote would otherwise end the string early.
kv::Status Reader::ignore_str() {
  bool high = false;  // skipped text is not checked
  for (;;) {
    i_ += plain_prefix(p_ + i_, n_ - i_, high);
    // Finishes byte by byte whatever plain_prefix() did not cover, stopping at a quote, a
    // backslash or a control character.
    while (i_ < n_) {
      unsigned char c = static_cast<unsigned char>(p_[i_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++i_;
    }
    if (i_ == n_) return error("EOF while parsing a string");
    char c = p_[i_];
    if (c == '"') {
      ++i_;
      return {};
    }
    if (c != '\\') return error("control character (\\u0000-\\u001F) found while parsing a string");
    ++i_;
    int e = next();
    switch (e) {
      case -1: return error("EOF while parsing a string");
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
      case 'u': {
        if (n_ - i_ < 4) {
          i_ = n_;
          return error("EOF while parsing a string");
        }
        bool bad = false;
        // Only the hex digits are tested here. Pairing of surrogates matters to decoding and is
        // handled in str().
        for (int k = 0; k < 4; ++k) bad |= hex_value(p_[i_ + k]) < 0;
        i_ += 4;
        if (bad) return error("invalid escape");
        break;
      }
      default: return error("invalid escape");
    }
  }
}

// Skips one complete value, checking its structure. In strict mode numbers and strings go through
// number() and str(), so 1e999 fails as out of range, while the loose mode accepts it because its
// grammar is right.
kv::Status Reader::ignore(std::size_t max_depth, bool strict) {
  // Iterative, with an explicit stack of the open containers.
  std::string stack;
  auto ignore_number = [this, strict]() -> kv::Status {
    if (strict) {
      bool positive = peek() != '-';
      if (!positive) eat();
      KV_CHECK(number(positive));
      return {};
    }
    if (peek() == '-') eat();
    // The end of input is mapped to 0, which matches no digit, so a lone minus is reported as an
    // invalid number.
    int c = i_ < n_ ? next() : 0;
    if (c == '0') {
      if (is_digit(peek())) return peek_error("invalid number");
    } else if (c >= '1' && c <= '9') {
      while (is_digit(peek())) eat();
    } else {
      return error("invalid number");
    }
    if (peek() == '.') {
      eat();
      if (!is_digit(peek())) return peek_error("invalid number");
      while (is_digit(peek())) eat();
    }
    if (peek() == 'e' || peek() == 'E') {
      eat();
      if (peek() == '+' || peek() == '-') eat();
      int d = i_ < n_ ? next() : 0;
      if (!is_digit(d)) return error("invalid number");
      while (is_digit(peek())) eat();
    }
    return {};
  };
  for (;;) {
    int c = skip_ws();
    char frame = 0;
    switch (c) {
      case -1: return peek_error("EOF while parsing a value");
      case 'n': eat(); KV_CHECK(ident("ull")); break;
      case 't': eat(); KV_CHECK(ident("rue")); break;
      case 'f': eat(); KV_CHECK(ident("alse")); break;
      case '-': KV_CHECK(ignore_number()); break;
      case '"':
        eat();
        if (strict) {
          KV_CHECK(str());
        } else {
          KV_CHECK(ignore_str());
        }
        break;
      case '[': case '{':
        // While a value is being read, the stack holds all containers around it. A max_depth of 1
        // therefore allows [1] but stops at the second bracket of [[1]].
        if (stack.size() + 1 > max_depth) return peek_error("recursion limit exceeded");
        eat();
        frame = static_cast<char>(c);
        break;
      default:
        if (is_digit(c)) {
          KV_CHECK(ignore_number());
          break;
        }
        return peek_error("expected value");
    }
    bool accept_comma;
    if (frame) {
      accept_comma = false;
    } else {
      // A scalar with no container around it was the whole value. Otherwise the enclosing
      // container is taken off the stack while its separator is examined, and is pushed back
      // before its next item.
      if (stack.empty()) return {};
      frame = stack.back();
      stack.pop_back();
      accept_comma = true;
    }
    // Closes as many containers as end here. In [1,{}] the brace closes the object, the array is
    // popped and may now take a comma, and its bracket then empties the stack and ends the skip.
    for (;;) {
      int p = skip_ws();
      if (p == ',' && accept_comma) {
        eat();
        break;
      }
      if ((p == ']' && frame == '[') || (p == '}' && frame == '{')) {
        eat();
        if (stack.empty()) return {};
        frame = stack.back();
        stack.pop_back();
        accept_comma = true;
        continue;
      }
      if (p < 0) return peek_error(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
      if (accept_comma) return peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
      // A container that was just opened and is not empty: its first item follows without a comma.
      break;
    }
    if (frame == '{') {
      int p = skip_ws();
      if (p < 0) return peek_error("EOF while parsing an object");
      if (p != '"') return peek_error("key must be a string");
      eat();
      if (strict) {
        KV_CHECK(str());
      } else {
        KV_CHECK(ignore_str());
      }
      p = skip_ws();
      if (p < 0) return peek_error("EOF while parsing an object");
      if (p != ':') return peek_error("expected `:`");
      eat();
    }
    stack.push_back(frame);
  }
}

// Builds the value recursively and assigns out only after the whole value has been read, so a
// failure leaves the target of that call unchanged.
kv::Status Reader::parse_value(Value& out) {
  int c = skip_ws();
  switch (c) {
    case -1: return peek_error("EOF while parsing a value");
    case 'n': eat(); KV_CHECK(ident("ull")); out = Value(); return {};
    case 't': eat(); KV_CHECK(ident("rue")); out = Value(true); return {};
    case 'f': eat(); KV_CHECK(ident("alse")); out = Value(false); return {};
    case '"': {
      eat();
      KV_TRY(std::string_view s, str());
      out = Value(s);
      return {};
    }
    case '[': {
      KV_CHECK(enter());
      eat();
      // Elements and members gather on shared stacks, then move into a
      // container of exactly their size: one allocation per container.
      const std::size_t base = values_.size();
      bool first = true;
      kv::Status body = [&]() -> kv::Status {
        for (;;) {
          KV_TRY(bool more, has_next_element(first));
          if (!more) return {};
          Value item;
          KV_CHECK(parse_value(item));
          values_.push_back(std::move(item));
        }
      }();
      // Runs before the outcome of body is examined, so the depth count and the shared stack are
      // restored on failure too.
      leave();
      Value::Array items(std::make_move_iterator(values_.begin() + static_cast<std::ptrdiff_t>(base)),
                         std::make_move_iterator(values_.end()));
      values_.resize(base);
      KV_CHECK(with_close(*this, std::move(body), [&] { return end_seq(); }));
      out = Value(std::move(items));
      return {};
    }
    case '{': {
      KV_CHECK(enter());
      eat();
      const std::size_t base = members_.size();
      bool first = true;
      kv::Status body = [&]() -> kv::Status {
        for (;;) {
          std::string_view key;
          KV_TRY(bool more, next_key(first, key));
          if (!more) return {};
          // The key must be copied before the value is parsed, because its view may point into
          // scratch_, which a string in the value can overwrite.
          Member m{std::string(key), Value()};
          KV_CHECK(colon());
          KV_CHECK(parse_value(m.value));
          members_.push_back(std::move(m));
        }
      }();
      leave();
      Value::Object members(std::make_move_iterator(members_.begin() + static_cast<std::ptrdiff_t>(base)),
                            std::make_move_iterator(members_.end()));
      members_.resize(base);
      KV_CHECK(with_close(*this, std::move(body), [&] { return end_map(); }));
      out = Value(std::move(members));
      return {};
    }
    default: break;
  }
  if (c == '-' || is_digit(c)) {
    if (c == '-') eat();
    // c still holds the byte seen before the minus was consumed, so it tells number() the sign.
    KV_TRY(Number n, number(c != '-'));
    switch (n.kind) {
      case Number::Uint: out = Value(n.u); break;
      case Number::Int: out = Value(n.i); break;
      case Number::Float: out = Value(n.f); break;
    }
    return {};
  }
  return peek_error("expected value");
}

// Reads the scalar at the cursor so the message can quote it, and a malformed one returns its own
// syntax error instead. Arrays and objects are named from their opening bracket alone, which is
// not consumed. Whitespace must already be skipped, since this only peeks.
kv::Error Reader::peek_invalid_type(std::string_view expected) {
  int c = peek();
  std::string unexpected;
  switch (c) {
    case 'n': {
      eat();
      auto s = ident("ull");
      if (!s) return std::move(s).error();
      unexpected = "null";
      break;
    }
    case 't': {
      eat();
      auto s = ident("rue");
      if (!s) return std::move(s).error();
      unexpected = "boolean `true`";
      break;
    }
    case 'f': {
      eat();
      auto s = ident("alse");
      if (!s) return std::move(s).error();
      unexpected = "boolean `false`";
      break;
    }
    case '"': {
      eat();
      auto s = str();
      if (!s) return std::move(s).error();
      unexpected = describe_string(*s);
      break;
    }
    case '[': unexpected = "sequence"; break;
    case '{': unexpected = "map"; break;
    default: {
      if (c != '-' && !is_digit(c)) return peek_error("expected value");
      if (c == '-') eat();
      auto n = number(c != '-');
      if (!n) return std::move(n).error();
      unexpected = describe(*n);
      break;
    }
  }
  return fix(invalid_type(unexpected, expected));
}

// Returns true with the cursor on the next element, or false with the closing bracket still unread
// for end_seq(). The caller passes first as true for a new array and keeps the same variable for
// later calls. In [,1] the comma is not taken as a separator, so reading the element fails on it.
kv::Result<bool> Reader::has_next_element(bool& first) {
  int c = skip_ws();
  if (c == ']') return false;
  if (c == ',' && !first) {
    eat();
    c = skip_ws();
  } else if (c >= 0) {
    if (!first) return peek_error("expected `,` or `]`");
    first = false;
  } else {
    return peek_error("EOF while parsing a list");
  }
  if (c == ']') return peek_error("trailing comma");
  if (c < 0) return peek_error("EOF while parsing a value");
  return true;
}

// Follows the same protocol as has_next_element(), but also consumes the key, so colon() has to
// come next. The key is a view from str() with that view's short lifetime.
kv::Result<bool> Reader::next_key(bool& first, std::string_view& key) {
  int c = skip_ws();
  if (c == '}') return false;
  if (c == ',' && !first) {
    eat();
    c = skip_ws();
  } else if (c >= 0) {
    if (!first) return peek_error("expected `,` or `}`");
    first = false;
  } else {
    return peek_error("EOF while parsing an object");
  }
  if (c == '"') {
    eat();
    KV_TRY(key, str());
    return true;
  }
  if (c == '}') return peek_error("trailing comma");
  if (c < 0) return peek_error("EOF while parsing a value");
  return peek_error("key must be a string");
}

kv::Status Reader::colon() {
  int c = skip_ws();
  if (c == ':') {
    eat();
    return {};
  }
  if (c < 0) return peek_error("EOF while parsing an object");
  return peek_error("expected `:`");
}

// Also meets arrays whose reader stopped before the end. After two elements of [1,2,3] the rest is
// ",3]", reported as trailing characters, whereas ",]" is a trailing comma.
kv::Status Reader::end_seq() {
  int c = skip_ws();
  if (c == ']') {
    eat();
    return {};
  }
  if (c == ',') {
    eat();
    if (skip_ws() == ']') return peek_error("trailing comma");
    return peek_error("trailing characters");
  }
  if (c < 0) return peek_error("EOF while parsing a list");
  return peek_error("trailing characters");
}

kv::Status Reader::end_map() {
  int c = skip_ws();
  if (c == '}') {
    eat();
    return {};
  }
  if (c == ',') return peek_error("trailing comma");
  if (c < 0) return peek_error("EOF while parsing an object");
  return peek_error("trailing characters");
}

// Whitespace after the value is accepted, and anything else is an error.
kv::Status Reader::end() {
  if (skip_ws() >= 0) return peek_error("trailing characters");
  return {};
}

}  // namespace json::detail
