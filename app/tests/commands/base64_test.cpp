/*
 * Checks that strict base64 decoding gives the exact bytes for well-formed text and a precise
 * error for the rest. Offsets in the errors count from zero, and symbols appear as decimal
 * character codes.
 */
#include "app/commands/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Base64, StrictDecoding) {
  struct Row {
    const char* text;
    const char* result;  // bytes as text, or the error
  };
  // In `TQ==` the Q stands for 16, whose low four bits are zero; R is 17 and leaves a bit over, so
  // `TR==` is refused.
  const std::vector<Row> rows = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TQ", "Invalid padding"},
      {"TQ=", "Invalid padding"},
      {"TR==", "Invalid last symbol 82, offset 1."},
      {"TWF=", "Invalid last symbol 70, offset 2."},
      {"T===", "Invalid symbol 61, offset 1."},
      {"=TWE", "Invalid symbol 61, offset 0."},
      {"TQ==TWFu", "Invalid symbol 61, offset 2."},
      {"TWFuT", "Invalid input length: 5"},
      {"TWFu\n", "Invalid symbol 10, offset 4."},
      {"TW Fu", "Invalid symbol 32, offset 2."},
      {"TWFu-w==", "Invalid symbol 45, offset 4."},
  };
  for (const auto& row : rows) {
    auto r = base64::decode_strict(row.text);
    const std::string got = r ? std::string(r->begin(), r->end()) : r.message();
    EXPECT_EQ(got, row.result) << row.text;
  }
}

}  // namespace
