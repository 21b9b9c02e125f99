/*
 * Checks that doubles turn into short decimal digits and back without loss, and that parsing does
 * not depend on the C locale.
 */
#include "zarvik-core/base/numtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>

namespace {

// Rebuilds the number as text and parses it: negative, digits "15" and exponent -1 become
// "-15e-1", or -1.5.
double from_decimal(const numtext::Decimal& d) {
  std::string text = (d.negative ? "-" : "") + numtext::significand_digits(d) + "e" + std::to_string(d.exponent);
  return *numtext::parse_double(text);
}

TEST(NumText, ShortestDigitsRoundTripBitForBit) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Random bit patterns include infinities and NaNs, which have no decimal digits to compare.
    if (!std::isfinite(v)) continue;
    double back = from_decimal(numtext::shortest(v));
    // Comparing bytes tells -0.0 from 0.0, which == would not.
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << v;
  }
}

TEST(NumText, ShortestIsShort) {
  auto d = numtext::shortest(0.1);
  EXPECT_EQ(d.significand, 1u);
  EXPECT_EQ(d.exponent, -1);
  d = numtext::shortest(-0.0);
  EXPECT_TRUE(d.negative);
  EXPECT_EQ(d.significand, 0u);
  d = numtext::shortest(1000.0);
  EXPECT_EQ(d.significand, 1u);
  EXPECT_EQ(d.exponent, 3);
}

TEST(NumText, ParseIgnoresTheCLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because later setlocale calls may overwrite the string that old points to.
  std::string saved = old ? old : "C";
  // A comma-decimal locale, when the machine has one.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"}) {
    if (std::setlocale(LC_ALL, name)) break;
  }
  EXPECT_EQ(numtext::parse_double("1.5"), 1.5);
  EXPECT_EQ(numtext::parse_double("-2e-3"), -0.002);
  EXPECT_FALSE(numtext::parse_double("1,5"));
  EXPECT_FALSE(numtext::parse_double(" 1"));
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
