/*
 * Checks how a path becomes contours with signed areas, and how those contours are grouped into
 * outer rings with holes. Paths are built with the shared test helpers, converted to Bézier form
 * and then either flattened into contours or nested by depth. Open, collinear and two-point
 * subpaths must drop out on the way, and curves must stay close to their true shape.
 */
#include "zarvik-core/geom/extrude.h"

#include <gtest/gtest.h>

#include "path_builders.h"
#include "zarvik-core/geom/path.h"

namespace {

using testpaths::circle;
using testpaths::of;
using testpaths::polygon;
using testpaths::square;

std::vector<extrude::Contour> contours_of(const model::VectorPath& p) {
  return extrude::path_contours(path::to_bezpath(p));
}

TEST(Extrude, PathContoursTable) {
  struct Case {
    const char* name;
    model::VectorPath path;
    std::size_t count;
    // Signed: the counter-clockwise square gives 100 and the clockwise one -100, so contours keep
    // the direction they were drawn in.
    double area;  // of the first contour
  };
  const std::vector<Case> cases = {
      {"square", of({square(0, 0, 10)}), 1, 100},
      {"clockwise square", of({polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}})}), 1, -100},
      {"open subpath", of({polygon({{0, 0}, {10, 0}, {10, 10}}, false)}), 0, 0},
      {"collinear ring", of({polygon({{0, 0}, {5, 0}, {10, 0}})}), 0, 0},
      {"near repeats merge", of({polygon({{0, 0}, {1e-10, 0}, {4, 0}, {4, 4}, {1e-10, 1e-10}})}), 1, 8},
      {"two points", of({polygon({{0, 0}, {4, 4}})}), 0, 0},
      {"square then open line", of({square(0, 0, 2), polygon({{5, 5}, {6, 6}}, false)}), 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = contours_of(c.path);
    ASSERT_EQ(out.size(), c.count);
    // With a count of 0 there is no first contour to read.
    if (c.count) EXPECT_NEAR(out[0].area, c.area, 1e-12);
  }
  // Near repeats collapse to their first point.
  EXPECT_EQ(contours_of(of({polygon({{0, 0}, {1e-10, 0}, {4, 0}, {4, 4}, {1e-10, 1e-10}})}))[0].points.size(), 3u);
}

TEST(Extrude, CurvesAreFlattenedWithinTheAccuracy) {
  const auto out = contours_of(of({circle(0, 0, 50)}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_GT(out[0].points.size(), 40u);
  for (const overlay::Point& p : out[0].points) EXPECT_NEAR(std::hypot(p.x, p.y), 50, 0.06);
  // The allowance is the circumference, pi * 100, times a 0.05 wide band, doubled: about 31.
  EXPECT_NEAR(out[0].area, 3.141592653589793 * 2500, 3.141592653589793 * 100 * 0.05 * 2);
}

TEST(Extrude, NestingByDepth) {
  // Rings at depths 0, 1, 2: the outer with the middle as its hole, and the
  // innermost as an outer of its own.
  const auto rings = extrude::nest_contours(path::to_bezpath(of({square(0, 0, 30), square(5, 5, 20), square(10, 10, 10)})));
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].holes.size(), 1u);
  EXPECT_EQ(rings[1].holes.size(), 0u);
  // Nesting sets the directions itself: outers come out negative and holes positive, whatever the
  // input squares had.
  EXPECT_LT(overlay::ring_area(rings[0].outer), 0);
  EXPECT_GT(overlay::ring_area(rings[0].holes[0]), 0);
  EXPECT_NEAR(overlay::ring_area(rings[1].outer), -100, 1e-9);

  // A hole goes to the smallest outer around it: depths 0, 1, 2, 3.
  const auto deep = extrude::nest_contours(
      path::to_bezpath(of({square(0, 0, 100), square(10, 10, 50), square(20, 20, 30), square(25, 25, 5)})));
  // Depths 0 and 2 become outers. The side-5 square lies in both, and goes to the side-30 one.
  ASSERT_EQ(deep.size(), 2u);
  ASSERT_EQ(deep[0].holes.size(), 1u);
  ASSERT_EQ(deep[1].holes.size(), 1u);
  EXPECT_NEAR(overlay::ring_area(deep[1].holes[0]), 25, 1e-9);

  // An odd-depth contour whose only container is itself a hole disappears.
  const auto orphan = extrude::nest_contours(
      path::to_bezpath(of({square(0, 0, 10), square(5, 5, 15), square(15, 15, 1)})));
  // The square from 5 to 20 counts as the hole of the first. The unit square at 15 lies in that
  // hole alone, so it is also at depth 1 but has no outer to join.
  ASSERT_EQ(orphan.size(), 1u);
  EXPECT_EQ(orphan[0].holes.size(), 1u);
}

}  // namespace
