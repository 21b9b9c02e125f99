/*
 * Pins down how knife paths are changed for a trailing blade: the forward shift, the arcs at
 * corners and the overcut on closed shapes. Most checks count points, because the count shows
 * which corners got an arc and how fine it is.
 */
#include "zarvik-plot/blade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using blade::Point;

// The start is repeated at the end, as a closed path expects.
const std::vector<Point> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

TEST(Blade, ClosedSquareGetsFourArcPointsPerCorner) {
  const auto out = blade::compensate_blade(kSquare, true, 0.25, 0);
  // One start, then six points for each of four corners: the side's moved end, four arc points and
  // the next side's moved start. 1 + 4 * 6 = 25, the last one falling on the first.
  ASSERT_EQ(out.size(), 25u);
  EXPECT_EQ(out.front(), out.back());
  EXPECT_DOUBLE_EQ(out.front().x, 0.25);
  EXPECT_DOUBLE_EQ(out.front().y, 0);
}

TEST(Blade, OvercutRunsPastTheStartAlongTheFirstSide) {
  const auto out = blade::compensate_blade(kSquare, true, 0.25, 1);
  ASSERT_EQ(out.size(), 26u);
  // The closing point at 0.25 plus 1 of overcut gives 1.25.
  EXPECT_DOUBLE_EQ(out.back().x, 1.25);
  EXPECT_DOUBLE_EQ(out.back().y, 0);
}

TEST(Blade, OpenLineMovesForwardWithoutOvercut) {
  // The overcut of 3 must have no effect, since an open line has no start to run past.
  const auto out = blade::compensate_blade(std::vector<Point>{{0, 0}, {10, 0}}, false, 0.5, 3);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (Point{0.5, 0}));
  EXPECT_EQ(out[1], (Point{10.5, 0}));
}

TEST(Blade, OvercutAloneExtendsOnlyClosedPaths) {
  const std::vector<Point> doubled = {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 0}};
  const auto closed = blade::compensate_blade(doubled, true, 0, 1);
  ASSERT_EQ(closed.size(), 5u);  // the doubled vertex dropped, one point added
  EXPECT_EQ(closed.back(), (Point{1, 0}));
  // Open, the path just loses its doubled vertex: 5 - 1 = 4.
  EXPECT_EQ(blade::compensate_blade(doubled, false, 0, 1).size(), 4u);
}

TEST(Blade, DegenerateInputComesBackUnchanged) {
  // Points 1e-10 apart count as one spot, which leaves no direction to shift along.
  const std::vector<Point> dots = {{1, 1}, {1, 1 + 1e-10}, {1, 1}};
  EXPECT_EQ(blade::compensate_blade(dots, false, 1, 1), dots);
  EXPECT_EQ(blade::compensate_blade(kSquare, true, 0, 0), kSquare);
  EXPECT_EQ(blade::compensate_blade(std::vector<Point>{{3, 4}}, true, 1, 1).size(), 1u);
}

TEST(Blade, CornerThresholdIncludesEquality) {
  struct Row {
    double turn;
    std::size_t points;  // start, end of first, [arc, start of second], end of second
  };
  // Just past the threshold: one arc step (steps = 1) adds no inner point, but the
  // moved start of the next segment is added.
  for (const Row& r : {Row{0.2617, 3}, Row{0.2618, 4}, Row{M_PI / 2, 8}}) {
    const std::vector<Point> bend = {{0, 0}, {10, 0}, {10 + 10 * std::cos(r.turn), 10 * std::sin(r.turn)}};
    EXPECT_EQ(blade::compensate_blade(bend, false, 0.5, 0).size(), r.points) << r.turn;
  }
}

TEST(Blade, SwivelArcSteps) {
  std::vector<Point> out;
  // A NaN turn must add nothing, and 0.3 fits in a single step, which has no inner points.
  blade::swivel_arc(out, {0, 0}, {1, 0}, NAN, 1);
  blade::swivel_arc(out, {0, 0}, {1, 0}, 0.3, 1);
  EXPECT_TRUE(out.empty());
  // Nine steps have eight points between their ends.
  blade::swivel_arc(out, {0, 0}, {1, 0}, M_PI, 1);  // 9 steps
  EXPECT_EQ(out.size(), 8u);
}

}  // namespace
