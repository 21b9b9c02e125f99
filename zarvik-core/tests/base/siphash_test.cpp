/*
 * Checks SipHash with two round settings against known digests, then checks that splitting the
 * input or writing typed values gives the same result as hashing the plain bytes. The message in
 * the vector tests is a run of counting bytes from counting().
 */
#include "zarvik-core/base/siphash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  // Byte i holds i, wrapping to 0 after 255.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// The published SipHash-2-4 vectors: key 00 01 .. 0f, message 00 01 .. (n-1).
TEST(SipHash, CoreMatchesPublished24Vectors) {
  // The sixteen key bytes 00 to 0f read as two little-endian words, so the first byte is the
  // lowest of k0.
  const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  struct Case {
    std::size_t length;
    std::uint64_t digest;
  };
  for (const Case& c : {Case{0, 0x726fdb47dd0e0e31ULL}, Case{15, 0xa129ca6149be45e5ULL}}) {
    // The last two arguments choose 2 rounds for each message word and 4 at the end.
    siphash::Hasher h(k0, k1, 2, 4);
    auto bytes = counting(c.length);
    h.write(bytes.data(), bytes.size());
    EXPECT_EQ(h.finish(), c.digest) << c.length;
  }
}

// SipHash-1-3 under zero keys, messages 00 01 .. (n-1); figures from an
// independent implementation of the same definition.
struct Case13 {
  std::size_t length;
  std::uint64_t digest;
};
const Case13 kCases13[] = {
    {1, 0x68a914128e01e473ULL},  {3, 0x4d4c9a4a8ef6e0adULL},  {7, 0x2f098ab0c751325aULL},
    {8, 0xead411e67ebe2eeaULL},  {9, 0x75927f9d95124362ULL},  {15, 0xf30eb725bb91c9eaULL},
    {16, 0x8972188433a5c5b7ULL}, {63, 0x385d3e39e5f37359ULL}, {64, 0x75e05fd5bbc870c6ULL},
    {100, 0x1c6a66e1506e7908ULL},
};

TEST(SipHash, ZeroKey13MatchesReference) {
  for (const auto& c : kCases13) {
    auto bytes = counting(c.length);
    EXPECT_EQ(siphash::hash13(bytes.data(), bytes.size()), c.digest) << c.length;
  }
}

TEST(SipHash, PiecewiseWritesEqualOneShot) {
  for (const auto& c : kCases13) {
    auto bytes = counting(c.length);
    // The hash works on 8-byte words, so steps of 1, 3 and 11 leave partial words to be carried
    // between writes, while 8 does not.
    for (std::size_t step : {1u, 3u, 8u, 11u}) {
      // A hasher made without arguments must agree with hash13(), as both are held to the same
      // table.
      siphash::Hasher h;
      for (std::size_t at = 0; at < bytes.size(); at += step)
        h.write(bytes.data() + at, std::min(step, bytes.size() - at));
      EXPECT_EQ(h.finish(), c.digest) << c.length << " by " << step;
    }
  }
}

TEST(SipHash, TypedWritesAreLittleEndianAndFloatBits) {
  siphash::Hasher typed;
  typed.write_u8(0x00);
  // Written lowest byte first, this gives 01 02 03 04. With the single byte before it and the
  // eight after, the stream is 1 + 4 + 8 = 13 bytes counting up from 00.
  typed.write_u32(0x04030201u);
  typed.write_u64(0x0c0b0a0908070605ULL);
  auto bytes = counting(13);
  EXPECT_EQ(typed.finish(), siphash::hash13(bytes.data(), bytes.size()));

  siphash::Hasher pos, neg;
  pos.write_f64(0.0);
  neg.write_f64(-0.0);
  // The two zeros compare equal as numbers but differ in the sign bit, and the hash is taken over
  // the bits.
  EXPECT_NE(pos.finish(), neg.finish());
}

}  // namespace
