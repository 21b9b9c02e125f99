/*
 * Compares the trig functions with the standard library over 4001 evenly spaced arguments, then
 * pins exact results on the axes and NaN for infinite or NaN input.
 */
#include "zarvik-core/base/trig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Trig, AgreesWithTheLibraryWithinAFewUlps) {
  for (int i = -2000; i <= 2000; ++i) {
    const double x = i * 0.0123456789;
    // Up to |x| = 1 the tolerance is 4e-16; beyond that it grows with |x|, to about 1e-14 at |x| =
    // 24.7.
    EXPECT_NEAR(trig::sin(x), std::sin(x), 4e-16 * std::max(1.0, std::fabs(x))) << x;
    EXPECT_NEAR(trig::cos(x), std::cos(x), 4e-16 * std::max(1.0, std::fabs(x))) << x;
    EXPECT_NEAR(trig::atan(x), std::atan(x), 4e-16) << x;
    const double y = std::sin(i * 0.37) * 3;
    EXPECT_NEAR(trig::atan2(y, x), std::atan2(y, x), 8e-16) << y << "," << x;
  }
}

TEST(Trig, SpecialValues) {
  EXPECT_EQ(trig::sin(0.0), 0.0);
  EXPECT_EQ(trig::cos(0.0), 1.0);
  EXPECT_EQ(trig::atan2(0.0, 1.0), 0.0);
  EXPECT_EQ(trig::atan2(0.0, -1.0), trig::pi);
  EXPECT_EQ(trig::atan2(1.0, 0.0), trig::pi / 2);
  EXPECT_EQ(trig::atan2(-1.0, 0.0), -trig::pi / 2);
  EXPECT_TRUE(std::isnan(trig::sin(INFINITY)));
  EXPECT_TRUE(std::isnan(trig::atan2(NAN, 1.0)));
}

}  // namespace
