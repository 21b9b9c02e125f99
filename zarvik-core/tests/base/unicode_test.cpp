#include "zarvik-core/base/unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(Unicode, TrimRemovesWhiteSpaceOnlyAtTheEnds) {
  struct Row {
    std::string_view in, out;
  };
  const Row rows[] = {
      {"", ""},
      {"  a b  ", "a b"},
      {"\t\r\n192.168.1.5\n", "192.168.1.5"},
      {"\u00a0\u3000name\u2009", "name"},          // no-break, ideographic, thin space
      {"\u200bname", "\u200bname"},                 // zero width space is not white space
      {" \xff ", "\xff"},                           // invalid bytes stop the trim
      {"\xe2\x80", "\xe2\x80"},                     // truncated sequence at the end
      {"\u2028", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(unicode::trim(r.in), r.out) << r.in;
}

TEST(Unicode, Blank) {
  EXPECT_TRUE(unicode::is_blank(""));
  EXPECT_TRUE(unicode::is_blank(" \u00a0\u205f"));
  EXPECT_FALSE(unicode::is_blank(" x "));
}

// Ill-formed input becomes one U+FFFD per maximal subpart, and the valid
// check agrees with the decoder on every row.
TEST(Unicode, LossyDecodingAndValidity) {
  struct Row {
    std::string_view in, out;
  };
  const std::string_view r = "\uFFFD";
  const Row rows[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\u00e9\u4e2d\U0001F600", "\u00e9\u4e2d\U0001F600"},
      {"a\xff" "b", "a\uFFFD" "b"},
      {"\xc0\xaf", "\uFFFD\uFFFD"},             // overlong: each byte on its own
      {"\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD"},    // overlong three-byte form
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},    // a surrogate
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xe2\x82", "\uFFFD"},                    // truncated: one replacement
      {"\xe2\x82x", "\uFFFDx"},
      {"\xf0\x9f\x98", "\uFFFD"},
  };
  for (const auto& row : rows) {
    std::string expected(row.out);
    EXPECT_EQ(unicode::decode_lossy(row.in), expected) << row.in;
    EXPECT_EQ(unicode::is_valid_utf8(row.in), row.in == row.out) << row.in;
  }
  EXPECT_EQ(unicode::decode_lossy("\xff"), r);
}

}  // namespace
