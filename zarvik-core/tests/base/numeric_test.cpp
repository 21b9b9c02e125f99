/*
 * Checks conversions from double to integer types at the edges: NaN, infinities, values out of
 * range, and ties in rounding.
 */
#include "zarvik-core/base/numeric.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Numeric, SaturatingConversions) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(kv::saturate_cast<std::int64_t>(nan), 0);
  EXPECT_EQ(kv::saturate_cast<std::int64_t>(inf), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(kv::saturate_cast<std::int64_t>(-inf), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(kv::saturate_cast<std::int64_t>(1e300), std::numeric_limits<std::int64_t>::max());
  // The cast drops the fraction towards zero, where rounding down would give -3.
  EXPECT_EQ(kv::saturate_cast<std::int64_t>(-2.9), -2);
  EXPECT_EQ(kv::saturate_cast<std::uint8_t>(300.0), 255);
  EXPECT_EQ(kv::saturate_cast<std::uint8_t>(-1.0), 0);
  // Ties go away from zero on both sides.
  EXPECT_EQ(kv::saturate_round<std::int64_t>(2.5), 3);
  EXPECT_EQ(kv::saturate_round<std::int64_t>(-2.5), -3);
  // The largest double below one half. Adding 0.5 to it gives exactly 1.0 in double arithmetic, so
  // rounding by adding and flooring would return 1.
  EXPECT_EQ(kv::saturate_round<std::int64_t>(0.49999999999999994), 0);
}

}  // namespace
