/*
 * Checks growing and shrinking of paths, outlines of varying width, round caps and stroke
 * outlines. Closed subpaths move their boundary by the distance, while open ones turn into bands
 * with round ends and add nothing when the distance is negative. The pieces are then united, so
 * the tests compare subpath counts, anchor counts, signed areas and bounds. Exact anchor counts
 * matter, because they fix the number of points per corner and per cap.
 */
#include "zarvik-core/geom/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "path_builders.h"

namespace offset_test {

using model::Point;
using testpaths::circle;
using testpaths::of;
using testpaths::polygon;
using testpaths::square;

// Adds signed areas, so a subpath running the other way, such as a hole, is subtracted.
double area(const model::VectorPath& p) {
  double a = 0;
  for (const model::SubPath& s : p.subpaths) a += testpaths::signed_area(s);
  return a;
}

std::size_t anchors(const model::VectorPath& p) {
  std::size_t n = 0;
  for (const model::SubPath& s : p.subpaths) n += s.anchors.size();
  return n;
}

TEST(Offset, ClosedSquareTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double d;
    std::uint8_t join;
    std::size_t subpaths;
    std::size_t anchors;
    double area;
    double tolerance;
  };
  // Growing side 10 by 1 adds 40 along the sides, and the join decides the corners: a miter adds 1
  // each for 144, a bevel 0.5 each for 142. Round uses three 30 degree wedges of area 0.25 per
  // corner, which makes 143 and 4 anchors a corner.
  const std::vector<Case> cases = {
      {"miter keeps sharp corners", 1, 1, 1, 4, 144, 1e-9},
      {"bevel cuts them at 45 degrees", 1, 2, 1, 8, 142, 1e-9},
      {"other codes are bevel", 1, 7, 1, 8, 142, 1e-9},
      // Round step sqrt(0.4) = 0.632: ceil((pi/2) / 0.632) = 3 steps a corner.
      {"round", 1, 0, 1, 16, 143, 1e-3},
      {"inwards", -2, 1, 1, 4, 36, 1e-9},
      {"inwards past the middle vanishes", -6, 0, 0, 0, 0, 0},
      {"zero is a copy", 0, 1, 1, 4, 100, 0},
      {"not finite is a copy", nan, 1, 1, 4, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::VectorPath out = offset::offset_path(of({square(0, 0, 10)}), c.d, c.join);
    EXPECT_EQ(out.subpaths.size(), c.subpaths);
    EXPECT_EQ(anchors(out), c.anchors);
    EXPECT_NEAR(area(out), c.area, c.tolerance);
  }
  const model::VectorPath grown = offset::offset_path(of({square(0, 0, 10)}), 1, 1);
  const testpaths::Box box = testpaths::bounds(grown);
  EXPECT_EQ(box.x0, -1);
  EXPECT_EQ(box.y0, -1);
  EXPECT_EQ(box.x1, 11);
  EXPECT_EQ(box.y1, 11);
  // A curved input is returned untouched when nothing is to be done.
  EXPECT_EQ(offset::offset_path(of({circle(0, 0, 5)}), 0, 0), of({circle(0, 0, 5)}));
}

TEST(Offset, OpenLineBecomesABandWithRoundEnds) {
  const model::VectorPath line = of({polygon({{0, 0}, {10, 0}}, false)});
  const model::VectorPath band = offset::offset_path(line, 2, 1);
  ASSERT_EQ(band.subpaths.size(), 1u);
  const auto& a = band.subpaths[0].anchors;
  // Two points on each long side plus nine in each cap: 4 + 18 = 22.
  ASSERT_EQ(a.size(), 22u);
  EXPECT_TRUE(band.subpaths[0].closed);
  const std::vector<std::pair<std::size_t, Point>> fixed = {{0, {0, 2}}, {1, {10, 2}}, {11, {10, -2}}, {12, {0, -2}}};
  for (const auto& [i, p] : fixed) {
    EXPECT_NEAR(a[i].point.x, p.x, 1e-12) << i;
    EXPECT_NEAR(a[i].point.y, p.y, 1e-12) << i;
  }
  // The cap points lie strictly beyond the end of the line; the points at x = 10 itself belong to
  // the sides and must not be repeated.
  for (std::size_t i = 2; i <= 10; ++i) {
    EXPECT_NEAR(std::hypot(a[i].point.x - 10, a[i].point.y), 2, 1e-12);
    EXPECT_GT(a[i].point.x, 10);
  }
  for (std::size_t i = 13; i <= 21; ++i) {
    EXPECT_NEAR(std::hypot(a[i].point.x, a[i].point.y), 2, 1e-12);
    EXPECT_LT(a[i].point.x, 0);
  }
  EXPECT_NEAR(a[6].point.x, 12, 1e-12);  // the cap's middle lies straight ahead
  // A line has no inside to shrink, so a negative distance leaves nothing.
  EXPECT_TRUE(offset::offset_path(line, -2, 1).subpaths.empty());
}

TEST(Offset, ClosedAndOpenSubpathsAreUnited) {
  const model::VectorPath mixed = of({circle(0, 0, 5), polygon({{0, 0}, {20, 0}}, false)});
  const model::VectorPath out = offset::offset_path(mixed, 1, 0);
  ASSERT_EQ(out.subpaths.size(), 1u);
  const testpaths::Box box = testpaths::bounds(out);
  // The right edge is the cap at 20 + 1. The left edge comes from the flattened circle at -(5 +
  // 1), hence the wider tolerance.
  EXPECT_NEAR(box.x1, 21, 1e-3);
  EXPECT_NEAR(box.x0, -6, 0.06);
  // Inwards, the open line adds nothing.
  const model::VectorPath in = offset::offset_path(mixed, -1, 0);
  ASSERT_EQ(in.subpaths.size(), 1u);
  EXPECT_NEAR(testpaths::bounds(in).x1, 4, 0.06);
}

TEST(Offset, VariableWidthOutline) {
  // No outline when all widths are 0, when there is a single point, or when the number of widths
  // differs from the number of points.
  EXPECT_FALSE(offset::variable_width_outline({{0, 0}, {1, 0}}, {0, 0}, false));
  EXPECT_FALSE(offset::variable_width_outline({{0, 0}}, {2}, false));
  EXPECT_FALSE(offset::variable_width_outline({{0, 0}, {1, 0}}, {2}, false));
  // Coincident points use the normal (0, 1).
  const auto dot = offset::variable_width_outline({{3, 3}, {3, 3}}, {2, 2}, false);
  ASSERT_TRUE(dot);
  ASSERT_EQ(dot->size(), 1u);
  // Half of width 2 along the normal (0, 1) takes (3, 3) to (3, 4).
  EXPECT_EQ((*dot)[0].anchors[0].point, (Point{3, 4}));
  // Closed: the two sides, the inner one reversed.
  const auto ring = offset::variable_width_outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {2, 2, 2, 2}, true);
  ASSERT_TRUE(ring);
  ASSERT_EQ(ring->size(), 2u);
  EXPECT_EQ((*ring)[0].anchors.size(), 4u);
  EXPECT_EQ((*ring)[1].anchors.size(), 4u);
  // The corner moves by exactly half the width along its own normal. A sharp miter there would lie
  // 1.414 away.
  EXPECT_NEAR(std::hypot((*ring)[0].anchors[0].point.x, (*ring)[0].anchors[0].point.y), 1, 1e-12);
}

TEST(Offset, RoundCap) {
  std::vector<Point> out;
  // A radius this close to zero adds no points at all, so the caller's list stays as it was.
  offset::round_cap({0, 0}, {0, 1}, {1, 0}, 1e-10, out);
  EXPECT_TRUE(out.empty());
  offset::round_cap({0, 0}, {0, 1}, {1, 0}, 1, out);
  ASSERT_EQ(out.size(), 9u);
  for (std::size_t k = 0; k < 9; ++k) {
    // The half turn is cut into ten steps of 18 degrees and the two ends are left out: the points
    // run from 72 down to -72 degrees.
    const double angle = 3.141592653589793 / 2 - (k + 1) * 3.141592653589793 / 10;
    EXPECT_NEAR(out[k].x, std::cos(angle), 1e-15);
    EXPECT_NEAR(out[k].y, std::sin(angle), 1e-15);
  }
}

TEST(Offset, StrokeOutline) {
  EXPECT_TRUE(offset::stroke_outline(of({polygon({{0, 0}, {10, 0}}, false)}), 0).subpaths.empty());
  const model::VectorPath bands =
      offset::stroke_outline(of({polygon({{0, 0}, {10, 0}}, false), square(20, 0, 10), polygon({{5, 5}}, false)}), 2);
  // The single-point subpath adds nothing, so the count stays at three.
  ASSERT_EQ(bands.subpaths.size(), 3u);  // one band for the line, two sides for the square
  EXPECT_EQ(bands.subpaths[0].anchors.size(), 22u);
  EXPECT_EQ(bands.subpaths[1].anchors.size(), 4u);
}

}  // namespace offset_test
