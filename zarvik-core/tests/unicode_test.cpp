#include "zarvik-core/unicode.h"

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

}  // namespace
