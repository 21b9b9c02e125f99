/*
 * Walks small paths by distance and checks the total length, the point at a distance and the
 * heading there in radians. A PathWalker is built once from a path and then queried, so the tests
 * vary the path's form first and the distance second, including distances off either end.
 */
#include "zarvik-core/geom/along.h"

#include "zarvik-core/geom/curve_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using along::PathWalker;
using curve::BezPath;
using curve::Point;

BezPath square(bool explicit_return) {
  BezPath p;
  p.move_to({0, 0});
  p.line_to({10, 0});
  p.line_to({10, 10});
  p.line_to({0, 10});
  if (explicit_return) p.line_to({0, 0});
  p.close_path();
  return p;
}

TEST(Along, SquareWalk) {
  // With the explicit line back to the start, the close has no gap left to bridge, so both forms
  // must give four segments and a length of 40.
  for (bool explicit_return : {false, true}) {
    PathWalker w(square(explicit_return));
    EXPECT_EQ(w.segments.size(), 4u);
    EXPECT_EQ(w.total, 40);
    // 15 is the 10 of the first edge plus 5 up the second, hence (10, 5). Distances clamp to
    // 0..40: -3 gives the start, and 100 gives the end, which on a closed square is the start
    // again.
    struct Case {
      double s;
      Point p;
    } cases[] = {{15, {10, 5}}, {35, {0, 5}}, {-3, {0, 0}}, {10, {10, 0}}, {100, {0, 0}}, {NAN, {0, 0}}};
    for (const Case& c : cases) {
      Point p = w.point_at(c.s);
      EXPECT_NEAR(p.x, c.p.x, 1e-12) << c.s;
      EXPECT_NEAR(p.y, c.p.y, 1e-12) << c.s;
    }
    EXPECT_NEAR(w.angle_at(15), std::numbers::pi / 2, 1e-12);
  }
}

TEST(Along, AnglesOnLines) {
  BezPath line;
  line.move_to({0, 0});
  line.line_to({100, 0});
  BezPath back;
  back.move_to({100, 0});
  back.line_to({0, 0});
  PathWalker w(line), r(back);
  for (double s : {0.0, 50.0, 100.0}) {
    EXPECT_EQ(w.angle_at(s), 0) << s;
    EXPECT_EQ(r.angle_at(s), std::numbers::pi) << s;
  }
}

TEST(Along, EmptyAndDegeneratePaths) {
  BezPath lone;
  lone.move_to({5, 5});
  BezPath leading_close;  // nothing before the first move-to is drawn
  leading_close.close_path();
  leading_close.line_to({3, 3});
  for (const BezPath& p : {BezPath{}, lone, leading_close}) {
    PathWalker w(p);
    EXPECT_EQ(w.total, 0);
    EXPECT_TRUE(w.point_at(3) == (Point{0, 0}));
    EXPECT_EQ(w.angle_at(3), 0);
  }
  // The move-to makes later elements count, while the earlier line to (3, 3) still adds nothing to
  // the length.
  leading_close.move_to({0, 0});
  leading_close.line_to({4, 0});
  PathWalker w(leading_close);
  EXPECT_EQ(w.total, 4);
  // Coordinates that are not finite: answers stay at the start, no hang.
  BezPath bad;
  bad.move_to({1, 2});
  bad.curve_to({NAN, 0}, {1, INFINITY}, {3, 3});
  PathWalker b(bad);
  EXPECT_TRUE(b.point_at(1) == (Point{1, 2}));
}

TEST(Along, CurvesByArcLength) {
  BezPath circle = curve::ellipse_path({0, 0}, {100, 100}, 0, 0.01);
  PathWalker w(circle);
  EXPECT_NEAR(w.total, 2 * std::numbers::pi * 100, 0.2);
  for (double s : {10.0, 100.0, 300.0, 600.0}) {
    Point p = w.point_at(s);
    double angle = s / w.total * 2 * std::numbers::pi;
    EXPECT_NEAR(p.x, 100 * std::cos(angle), 0.2) << s;
    EXPECT_NEAR(p.y, 100 * std::sin(angle), 0.2) << s;
    // The remainder folds the difference into -pi..pi, so headings a whole turn apart compare as
    // equal.
    double heading = std::remainder(w.angle_at(s) - (angle + std::numbers::pi / 2), 2 * std::numbers::pi);
    EXPECT_NEAR(heading, 0, 1e-2) << s;
  }
  // Quadratic segments are measured too.
  BezPath q;
  q.move_to({0, 0});
  q.quad_to({50, 0}, {100, 0});
  PathWalker wq(q);
  // The control point is the midpoint of the ends, so this quadratic is a straight line run at
  // constant speed.
  EXPECT_NEAR(wq.total, 100, 1e-9);
  EXPECT_NEAR(wq.point_at(25).x, 25, 0.05);
}

}  // namespace
