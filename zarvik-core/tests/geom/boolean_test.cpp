/*
 * Checks polygon booleans on vector paths: path_shapes snaps and nests rings into outers with
 * holes, shapes_to_path turns shapes back into subpaths, and union_paths gives the merged outline.
 * Results are compared by subpath count and signed area, which do not depend on where a ring
 * starts.
 */
#include "zarvik-core/geom/boolean.h"

#include <gtest/gtest.h>

#include <cmath>

#include "path_builders.h"

namespace {

using testpaths::circle;
using testpaths::of;
using testpaths::polygon;
using testpaths::square;

TEST(Boolean, UnionPathsTable) {
  struct Case {
    const char* name;
    std::vector<model::VectorPath> paths;
    std::size_t subpaths;
    double area;
  };
  // Two 10 by 10 squares sharing a 5 by 5 corner give 100 + 100 - 25 = 175. In the hole case the
  // outer ring, its hole and the separate unit square make three subpaths.
  const std::vector<Case> cases = {
      {"none", {}, 0, 0},
      {"overlapping squares", {of({square(0, 0, 10)}), of({square(5, 5, 10)})}, 1, 175},
      {"disjoint squares", {of({square(0, 0, 10)}), of({square(20, 0, 10)})}, 2, 200},
      {"square with a hole", {of({square(0, 0, 10), square(2, 2, 6)}), of({square(20, 0, 1)})}, 3, 100 - 36 + 1},
      {"open subpaths add nothing", {of({polygon({{0, 0}, {9, 9}}, false)}), of({square(0, 0, 1)})}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::VectorPath out = boolean::union_paths(c.paths);
    ASSERT_EQ(out.subpaths.size(), c.subpaths);
    double area = 0;
    for (const model::SubPath& s : out.subpaths) {
      EXPECT_TRUE(s.closed);
      // Holes wind against their outer ring, so the plain sum subtracts them.
      area += testpaths::signed_area(s);
    }
    EXPECT_NEAR(area, c.area, 1e-6);
    EXPECT_TRUE(testpaths::handle_free(out));
  }
}

TEST(Boolean, OnePathComesBackUntouchedTwoCopiesAreFlattened) {
  const model::VectorPath round = of({circle(3, 4, 10)});
  // A single path keeps its curves because it is returned as it is; with two, even identical ones,
  // the result is made of straight chords.
  EXPECT_EQ(boolean::union_paths({round}), round);
  const model::VectorPath twice = boolean::union_paths({round, round});
  ASSERT_EQ(twice.subpaths.size(), 1u);
  EXPECT_TRUE(testpaths::handle_free(twice));
  EXPECT_GT(twice.subpaths[0].anchors.size(), 20u);
  for (const model::Anchor& a : twice.subpaths[0].anchors) {
    // Rounding to the 1e-4 grid must give back the very same double, so this is an exact
    // comparison on purpose.
    EXPECT_EQ(a.point.x, std::round(a.point.x / 1e-4) * 1e-4);
    EXPECT_EQ(a.point.y, std::round(a.point.y / 1e-4) * 1e-4);
  }
}

TEST(Boolean, PathShapesSnapOrientAndNest) {
  // The 20-wide square is the hole of the 30-wide one, and the 10-wide square inside it is a shape
  // of its own. The unit square lies over the first path but stays separate, since shapes of
  // different paths are not merged here; that makes three.
  const auto shapes = boolean::path_shapes(
      {of({square(0, 0, 30), square(5, 5, 20), square(10, 10, 10)}), of({polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}})})});
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0].holes.size(), 1u);
  for (const overlay::Shape& s : shapes) {
    EXPECT_GT(overlay::ring_area(s.outer), 0);
    for (const overlay::Ring& h : s.holes) EXPECT_LE(overlay::ring_area(h), 0);
  }
  // 0.00001 and 0.00004 both snap to 0 and collapse; 0.00006 goes to 0.0001.
  const auto snapped = boolean::path_shapes(
      {of({polygon({{0, 0}, {0.00001, 0}, {0.00004, 0}, {0.00006, 0}, {1, 0}, {1, 1}})})});
  ASSERT_EQ(snapped.size(), 1u);
  const overlay::Ring& ring = snapped[0].outer;
  ASSERT_EQ(ring.size(), 4u);
  std::vector<double> xs;
  for (const overlay::Point& p : ring) xs.push_back(p.x);
  // Sorting makes the check independent of the ring's first vertex and direction.
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<double>{0, 0.0001, 1, 1}));
  // A ring that snaps to fewer than three points is dropped.
  EXPECT_TRUE(boolean::path_shapes({of({polygon({{0, 0}, {0.00002, 0}, {0.00002, 0.00002}})})}).empty());
}

TEST(Boolean, ShapesToPathSkipsRingsOfTwoPoints) {
  // The hole has only two points and encloses nothing, so just the triangle is left.
  const std::vector<overlay::Shape> shapes = {{{{0, 0}, {1, 0}, {1, 1}}, {{{0.2, 0.2}, {0.3, 0.3}}}}};
  const model::VectorPath out = boolean::shapes_to_path(shapes);
  ASSERT_EQ(out.subpaths.size(), 1u);
  EXPECT_EQ(out.subpaths[0].anchors.size(), 3u);
  EXPECT_TRUE(boolean::union_shapes({}).subpaths.empty());
}

}  // namespace
