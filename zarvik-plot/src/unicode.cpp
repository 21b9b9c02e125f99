/*
 * Trims, upper-cases and repairs UTF-8 text with ICU. Trimming works on the bytes in place, while
 * the other two go through UTF-16 and return new strings.
 */
#include "unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace profile::unicode {

// The result is a view into the caller's text, so that text must outlive it. All-blank input gives
// an empty view.
std::string_view trim(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < n) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, n, c);
    // A malformed sequence decodes to a negative value and ends the trimming, so bad bytes are
    // kept.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  int32_t end = n;
  // Stopping at begin keeps the two scans from crossing.
  while (end > begin) {
    int32_t prev = end;
    UChar32 c;
    U8_PREV(s, begin, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

std::string to_upper(std::string_view text) {
  // The root locale: no language-specific rules such as the Turkish dotted i.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string decode_lossy(std::string_view bytes) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())));
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace profile::unicode
