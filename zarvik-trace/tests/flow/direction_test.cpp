#include "zarvik-trace/flow/direction.h"

#include <gtest/gtest.h>

#include <numbers>

#include "../path_text.h"

namespace {

constexpr double pi = std::numbers::pi;

TEST(DirectionField, BlurKeepsRampsAndFlatAreas) {
  // A horizontal ramp of 0.01 per pixel: away from the borders the blur
  // leaves it straight, so the gradient is the slope.
  const auto ramp = testpath::field_of(40, 3, [](std::uint32_t i, std::uint32_t) { return 0.2 + 0.01 * i; });
  const auto d = flow::direction_field(ramp);
  ASSERT_EQ(d.width, 40u);
  ASSERT_EQ(d.height, 3u);
  for (std::uint32_t x = 8; x < 32; ++x) {
    EXPECT_NEAR(d.gx[40 + x], 0.01, 1e-12) << x;
    EXPECT_NEAR(d.gy[40 + x], 0, 1e-12) << x;
  }
  // The border pixel stands in for its missing neighbours: the blurred ramp
  // flattens at the ends, so the one-sided difference is smaller there.
  EXPECT_LT(d.gx[0], 0.005);
  EXPECT_GT(d.gx[0], 0);

  const auto flat = flow::direction_field(testpath::uniform_field(5, 4, 0.7));
  for (std::size_t k = 0; k < flat.gx.size(); ++k) {
    EXPECT_NEAR(flat.gx[k], 0, 1e-15);
    EXPECT_NEAR(flat.gy[k], 0, 1e-15);
  }
  const auto one = flow::direction_field(testpath::uniform_field(1, 1, 1));
  EXPECT_EQ(one.gx, std::vector<double>{0});
  EXPECT_EQ(one.gy, std::vector<double>{0});
}

TEST(DirectionField, SmoothingIsThreeFiveTapPassesEachWay) {
  // A single dark pixel in a row of 11: the horizontal kernel is the triple
  // convolution of [1 1 1 1 1] / 5, so the centre keeps 19/125 of it.
  const auto dot = testpath::field_of(11, 1, [](std::uint32_t i, std::uint32_t) { return i == 5 ? 1.0 : 0.0; });
  const auto d = flow::direction_field(dot);
  // Central differences of the kernel (1 3 6 10 15 18 19 18 ...) / 125.
  EXPECT_NEAR(d.gx[4], (19.0 - 15.0) / 125 * 0.5, 1e-15);
  EXPECT_NEAR(d.gx[6], (15.0 - 19.0) / 125 * 0.5, 1e-15);
  EXPECT_NEAR(d.gx[3], (18.0 - 10.0) / 125 * 0.5, 1e-15);
}

TEST(FieldAngle, BlendsBaseWithContour) {
  const auto even = flow::direction_field(testpath::uniform_field(6, 6, 0.5));
  // Darker to the right by 0.05 per pixel: the contour runs vertically.
  const auto right = flow::direction_field(
      testpath::field_of(30, 30, [](std::uint32_t i, std::uint32_t) { return 0.05 * i / 1.5; }));
  // Weak gradient (0.003 per pixel), still darker to the right.
  const auto weak = flow::direction_field(
      testpath::field_of(30, 30, [](std::uint32_t i, std::uint32_t) { return 0.003 * i; }));
  struct Row {
    const flow::DirectionField* field;
    double x, y, base, power, expected;
  };
  const std::vector<Row> rows = {
      {&even, 2, 2, 3.490658503988659, 0, 3.490658503988659},  // 200 degrees, not folded
      {&right, 15, 15, 3.490658503988659, 0, 3.490658503988659},
      {&even, 2, 2, 3 * pi / 4, 0.5, -pi / 4},                 // folded into -pi/2 .. pi/2
      {&even, 2, 2, 1.0, 1, 1.0},                              // the blend cancels: base back
      {&right, 15, 15, 0.3, 1, pi / 2},
      {&weak, 15, 15, 0.3, 1, pi / 2},                          // weak, yet only the contour term
      {&right, -50, 15, 0.3, 1, pi / 2},                        // outside: the border pixel
      {&right, 15, 1e300, 0.3, 1, pi / 2},
      {&right, std::nan(""), 15, 0.3, 1, pi / 2},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(flow::field_angle(*r.field, r.x, r.y, r.base, r.power), r.expected, 1e-12)
        << r.x << "," << r.y << " base " << r.base << " power " << r.power;
  EXPECT_EQ(flow::field_angle(even, 2, 2, 3.490658503988659, 0), 3.490658503988659);
  // Half weight: a strong gradient pulls the base further than a weak one.
  const double strong_pull = flow::field_angle(right, 15, 15, 0.3, 0.5);
  const double weak_pull = flow::field_angle(weak, 15, 15, 0.3, 0.5);
  EXPECT_GT(strong_pull, weak_pull);
  EXPECT_GT(weak_pull, 0.3);
  EXPECT_LT(strong_pull, pi / 2);
}

}  // namespace
