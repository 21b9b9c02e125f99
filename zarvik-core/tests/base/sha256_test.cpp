/*
 * Checks SHA-256 against known digests, first in one call and then with the same input fed in
 * pieces.
 */
#include "zarvik-core/base/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Expected digests come from coreutils' sha256sum over runs of 'a'.
struct Case {
  std::size_t length;
  const char* hex;
};

// Padding needs at least 9 bytes, so 55 is the longest input that fits one 64-byte block and 56
// spills into a second. 64 fills a block exactly, leaving the padding a block of its own.
const Case kCases[] = {
    {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    {1000, "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
};

TEST(Sha256, MatchesSha256sumAtPaddingBoundaries) {
  for (const auto& c : kCases) {
    EXPECT_EQ(sha256::hex_digest(std::string(c.length, 'a')), c.hex) << c.length;
  }
}

TEST(Sha256, IncrementalUpdatesEqualOneShot) {
  for (const auto& c : kCases) {
    std::string text(c.length, 'a');
    // Steps just below, at and above the block size leave the hasher's buffer partly filled in
    // different ways.
    for (std::size_t step : {1u, 7u, 63u, 64u, 65u}) {
      sha256::Hasher h;
      for (std::size_t at = 0; at < text.size(); at += step)
        h.update(std::string_view(text).substr(at, step));
      EXPECT_EQ(sha256::to_hex(h.finish()), c.hex) << c.length << " by " << step;
    }
  }
}

}  // namespace
