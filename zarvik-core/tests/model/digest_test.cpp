/*
 * Hashes a table of byte strings with digest::sha256_hex and checks the text form, 64 lower-case
 * hex digits, as well as the exact digest.
 */
#include "zarvik-core/model/digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Expected values from coreutils' sha256sum.
TEST(Digest, LowerCaseHexOfTheBytes) {
  struct Row {
    // A std::string built with an explicit length can hold the NUL byte that opens the third
    // input.
    std::string bytes;
    const char* hex;
  };
  const Row rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string("\0\xff", 2), "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
  };
  for (const auto& r : rows) {
    auto hex = digest::sha256_hex(r.bytes);
    EXPECT_EQ(hex.size(), 64u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
    EXPECT_EQ(hex, r.hex);
  }
}

}  // namespace
