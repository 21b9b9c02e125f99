/*
 * Checks the outlines built for each kind of primitive: anchor positions, whether they are closed,
 * anchor counts, and the handles on ellipses. A primitive goes through primitive_path, points_of
 * strips the result down to its anchor points, and expect_points compares them in order, so the
 * starting corner and direction are part of what is fixed. Arrow corners are also tested straight
 * from arrow_points, without a path around them. Many rows use zero, negative, oversized or
 * non-finite sizes to pin down how these are clamped.
 */
#include "zarvik-core/geom/shape.h"

#include "zarvik-core/geom/curve_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace shape_test {

using model::Point;
using model::Primitive;

// Reads the first subpath only, and at(0) throws if there is none.
std::vector<Point> points_of(const model::VectorPath& p) {
  std::vector<Point> out;
  for (const auto& a : p.subpaths.at(0).anchors) out.push_back(a.point);
  return out;
}

void expect_points(const std::vector<Point>& got, const std::vector<Point>& want, const char* what) {
  // The size check ends this helper before the loop could index past the shorter list, but the
  // caller carries on with its next case.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " #" << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " #" << i;
  }
}

TEST(Shape, PrimitiveTable) {
  // Half the side of a triangle in a circle of radius 1, so its lower corners are at (r3, 0.5) and
  // (-r3, 0.5).
  const double r3 = std::sqrt(3.0) / 2;
  // Radius 40 on a 100 by 50 rectangle is cut to 25, half the height. The straight left and right
  // sides then have no length: on the right this leaves (100,25) twice, on the left the closing
  // anchor merges into the first, giving seven anchors rather than eight. A negative width mirrors
  // the shape to the left of the origin, and a negative radius counts by its size. A head longer
  // than the arrow is cut to the arrow's length and leaves no shaft.
  struct Case {
    const char* what;
    Primitive primitive;
    std::vector<Point> anchors;
    bool closed;
  } cases[] = {
      {"rect", {Primitive::Rect{100, 50}}, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true},
      {"rect 0x0", {Primitive::Rect{0, 0}}, {{0, 0}, {0, 0}}, true},
      {"negative rect", {Primitive::Rect{-10, 5}}, {{0, 0}, {-10, 0}, {-10, 5}, {0, 5}}, true},
      {"rounded rect",
       {Primitive::RoundedRect{100, 50, 40}},
       {{0, 25}, {25, 0}, {75, 0}, {100, 25}, {100, 25}, {75, 50}, {25, 50}},
       true},
      {"rounded rect, negative radius and width",
       {Primitive::RoundedRect{-100, 50, -10}},
       {{-100, 10}, {-90, 0}, {-10, 0}, {0, 10}, {0, 40}, {-10, 50}, {-90, 50}, {-100, 40}},
       true},
      {"ellipse", {Primitive::Ellipse{10, 10}}, {{10, 0}, {0, 10}, {-10, 0}, {0, -10}}, true},
      {"tall ellipse", {Primitive::Ellipse{5, 20}}, {{0, 20}, {-5, 0}, {0, -20}, {5, 0}}, true},
      {"line", {Primitive::Line{{1, 2}, {3, 4}}}, {{1, 2}, {3, 4}}, false},
      {"polygon of 0 sides", {Primitive::Polygon{0, 1}}, {{0, -1}, {r3, 0.5}, {-r3, 0.5}}, true},
      {"polygon of 2 sides", {Primitive::Polygon{2, 1}}, {{0, -1}, {r3, 0.5}, {-r3, 0.5}}, true},
      {"square", {Primitive::Polygon{4, 2}}, {{0, -2}, {2, 0}, {0, 2}, {-2, 0}}, true},
      {"star of 1 point", {Primitive::Star{1, 10, 4}}, {{0, -10}, {4, 0}, {0, 10}, {-4, 0}}, true},
      {"flat arrow", {Primitive::Arrow{100, 10, 30, 0, 20}}, {{70, 0}, {100, 0}, {70, 0}}, true},
      {"arrow",
       {Primitive::Arrow{100, 10, 30, 40, 0}},
       {{0, -5}, {70, -5}, {70, -20}, {100, 0}, {70, 20}, {70, 5}, {0, 5}},
       true},
      {"all head", {Primitive::Arrow{100, 10, 150, 40, 0}}, {{0, -20}, {100, 0}, {0, 20}}, true},
  };
  for (const Case& c : cases) {
    auto path = shape::primitive_path(c.primitive);
    // Stops the test here, since the next line indexes the subpath.
    ASSERT_EQ(path.subpaths.size(), 1u) << c.what;
    EXPECT_EQ(path.subpaths[0].closed, c.closed) << c.what;
    expect_points(points_of(path), c.anchors, c.what);
  }
}

TEST(Shape, CountsAndHandles) {
  // Ellipse anchors grow with the larger radius, from 4 at 183 to 5 at 200 and 6 at 700. Polygon
  // sides and star points are held to 64, and a star has two anchors for each point, hence 128.
  // Two cubics per rounded corner make three anchors, and 4 * 3 = 12.
  struct Case {
    Primitive primitive;
    std::size_t anchors;
  } cases[] = {
      {{Primitive::Ellipse{200, 10}}, 5},
      {{Primitive::Ellipse{183, 183}}, 4},
      {{Primitive::Ellipse{10, 700}}, 6},
      {{Primitive::Polygon{1000, 5}}, 64},
      {{Primitive::Star{1000, 5, 2}}, 128},
      {{Primitive::RoundedRect{1000, 1000, 200}}, 12},  // two cubics per corner
      // Radii from a file: the count is capped, non-finite takes the minimum.
      {{Primitive::Ellipse{1e300, 1}}, static_cast<std::size_t>(curve::kMaxArcCubics)},
      // (Four cubics; the closing anchor is not a number, so nothing merges.)
      {{Primitive::Ellipse{INFINITY, 1}}, 5},
      {{Primitive::Ellipse{NAN, NAN}}, 5},
  };
  for (const Case& c : cases) {
    auto path = shape::primitive_path(c.primitive);
    EXPECT_EQ(path.subpaths.at(0).anchors.size(), c.anchors);
  }

  // Every ellipse anchor has both handles; the arm is 4/3 tan(pi/8) r.
  auto circle = shape::primitive_path({Primitive::Ellipse{10, 10}});
  double arm = 4.0 / 3.0 * std::tan(std::numbers::pi / 8) * 10;
  for (const auto& a : circle.subpaths[0].anchors) {
    // Both handles are dereferenced below, so a missing one must end the test first.
    ASSERT_TRUE(a.handle_in && a.handle_out);
    EXPECT_NEAR(std::hypot(a.handle_out->x - a.point.x, a.handle_out->y - a.point.y), arm, 1e-12);
    EXPECT_NEAR(std::hypot(a.handle_in->x - a.point.x, a.handle_in->y - a.point.y), arm, 1e-12);
  }
  // Ties the formula used above to a plain number: 4/3 * 0.41421 * 10 is about 5.523.
  EXPECT_NEAR(arm, 5.523, 1e-3);
  // The first anchor's incoming handle is the last cubic's, merged in.
  EXPECT_NEAR(circle.subpaths[0].anchors[0].handle_in->y, -arm, 1e-12);

  // r = 0 corners: two coincident anchors each, joined by zero-length cubics.
  auto sharp = shape::primitive_path({Primitive::RoundedRect{10, 10, 0}});
  EXPECT_EQ(sharp.subpaths[0].anchors.size(), 8u);
}

TEST(Shape, ArrowPoints) {
  struct Case {
    // Half widths decide the notch. With head 40 and shaft 10, hh - hs = 20 - 5 = 15, so at 45
    // degrees the notch is at 70 + 15 = 85. At 75 degrees it would be at about 70 + 56 = 126, and
    // is held to 100. A shaft of 80 is cut to the head's 40, where shaft and head corners coincide
    // and five points remain. Zero or negative sizes shrink to the single point (0,0).
    double length, shaft, head_length, head_width, angle;
    std::vector<Point> points;
  } cases[] = {
      {100, 0, 30, 0, 0, {{70, 0}, {100, 0}, {70, 0}}},
      // A swept-back head: m = c + (hh - hs) tan(45 deg).
      {100, 10, 30, 40, 45, {{0, -5}, {85, -5}, {70, -20}, {100, 0}, {70, 20}, {85, 5}, {0, 5}}},
      // 90 degrees is treated as 75; m stays within the length.
      {100, 10, 30, 40, 90, {{0, -5}, {100, -5}, {70, -20}, {100, 0}, {70, 20}, {100, 5}, {0, 5}}},
      // The shaft is never wider than the head: a plain rectangle with a point.
      {100, 80, 30, 40, 0, {{0, -20}, {70, -20}, {100, 0}, {70, 20}, {0, 20}}},
      {0, 0, 0, 0, 0, {{0, 0}}},
      {-5, -1, -1, -1, 0, {{0, 0}}},
  };
  for (const Case& c : cases) {
    auto pts = shape::arrow_points(c.length, c.shaft, c.head_length, c.head_width, c.angle);
    expect_points(pts, c.points, "arrow");
  }
}

}  // namespace shape_test
