/*
 * Validates, repairs, trims and encodes UTF-8 text. Validation, repair and trimming share one
 * strict decoder that reports a length, with 0 meaning ill-formed, and they advance by that
 * length. Trimming also steps backwards by finding a lead byte and decoding forward again to
 * confirm it. Views returned by trim point into the caller's bytes.
 */
#include "zarvik-core/base/unicode.h"

#include <cstdint>

namespace unicode {
namespace {

// Decodes one well-formed UTF-8 sequence starting at text[i]; returns the
// length, or 0 when the bytes there are not valid UTF-8.
std::size_t decode(std::string_view text, std::size_t i, char32_t& out) {
  // The caller must pass i < text.size(), and out is written only on success.
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  std::uint8_t c = b(i);
  if (c < 0x80) { out = c; return 1; }
  // Bytes 0x80 to 0xC1 get length 0: they are continuation bytes or leads that could only start an
  // overlong form.
  std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (len == 0 || c > 0xF4 || i + len > text.size()) return 0;
  // The shift leaves the payload bits of the lead: E2 82 AC starts with 2, becomes 0x82 and ends
  // as 0x20AC.
  char32_t v = c & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  // Rejects overlong forms, surrogates and values above 0x10FFFF; overlong two-byte forms were
  // already refused by their lead.
  if ((len == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)))
    return 0;
  out = v;
  return len;
}

// Start of the UTF-8 sequence that ends just before `end`, or `end` itself
// when the bytes there do not form one.
std::size_t previous_start(std::string_view text, std::size_t end) {
  std::size_t start = end;
  for (int k = 0; k < 4 && start > 0; ++k) {
    --start;
    if ((static_cast<std::uint8_t>(text[start]) & 0xC0) != 0x80) return start;
  }
  return end;
}

// How many bytes an ill-formed sequence at i spans: the lead byte and the
// continuation bytes that could still have belonged to it.
std::size_t invalid_span(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t c = b(i);
  std::size_t want = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
  std::size_t k = 1;
  while (k < want && i + k < s.size()) {
    // The second byte has a tighter range after some leads, so ED A0 80 spans one byte here, while
    // E2 82 followed by a letter spans two.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (k == 1) {
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    if (b(i + k) < lo || b(i + k) > hi) break;
    ++k;
  }
  return k;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  char32_t c;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = decode(bytes, i, c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string decode_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t c;
  for (std::size_t i = 0; i < bytes.size();) {
    if (std::size_t n = decode(bytes, i, c)) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      // The span is at least 1, so the loop moves on even when the lead byte is bad.
      i += invalid_span(bytes, i);
    }
  }
  return out;
}

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t c;
    std::size_t len = decode(text, begin, c);
    if (len == 0 || !is_white_space(c)) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = previous_start(text, end);
    char32_t c;
    // The decoded length must reach exactly to end. A space followed by a stray 0x80 decodes to 1
    // byte where 2 are needed, so trimming stops there.
    if (start == end || start < begin || decode(text, start, c) != end - start || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Empty text is blank too, while an ill-formed byte makes text non-blank because trim stops at it.
bool is_blank(std::string_view text) { return trim(text).empty(); }

}  // namespace unicode
