#include "zarvik-core/geom/fit.h"

#include "zarvik-core/svg/svgpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using curve::BezPath;
using curve::ElKind;
using curve::Point;
using fit::FitParams;

std::vector<Point> dense_square(double side, double step) {
  std::vector<Point> pts;
  const Point corners[] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  for (int c = 0; c < 4; ++c) {
    Point a = corners[c], b = corners[(c + 1) % 4];
    int n = static_cast<int>(side / step);
    for (int i = 0; i < n; ++i) pts.push_back(curve::lerp(a, b, static_cast<double>(i) / n));
  }
  return pts;
}

std::vector<Point> circle(double r, int n) {
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * std::numbers::pi * i / n;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

int count(const BezPath& p, ElKind kind) {
  int n = 0;
  for (const auto& el : p.els) n += el.kind == kind;
  return n;
}

// Largest distance from an input point to the fitted path.
double worst_distance(const std::vector<Point>& pts, const BezPath& p) {
  auto segs = curve::segments(p);
  double worst = 0;
  for (Point q : pts) {
    double best = INFINITY;
    for (const auto& s : segs) best = std::min(best, curve::nearest(s, q).distance_sq);
    worst = std::max(worst, std::sqrt(best));
  }
  return worst;
}

TEST(Fit, ShortChains) {
  FitParams params;
  struct Case {
    std::vector<Point> points;
    bool closed;
    const char* text;
  } cases[] = {
      {{}, false, ""},
      {{{1, 1}}, true, "M1,1 Z"},
      {{{1, 1}}, false, "M1,1"},
      {{{1, 1}, {2, 2}}, false, "M1,1 L2,2"},
      {{{1, 1}, {1, 1.0000000001}, {2, 2}}, true, "M1,1 L2,2 Z"},  // points within 1e-9 are one
      {{{1, 1}, {2, 2}, {1, 1}}, true, "M1,1 L2,2 Z"},              // the closing repeat goes
      {{{0, 0}, {1, 0}, {2, 0}, {5, 0}, {10, 0}}, false, "M0,0 L10,0"},  // collinear: a line
  };
  for (const Case& c : cases) EXPECT_EQ(svgpath::write(fit::fit_curves(c.points, c.closed, params)), c.text);
}

TEST(Fit, DenseSquareFitsToFourLines) {
  for (std::uint64_t smoothing : {0u, 1u, 2u}) {
    FitParams params{0.35, 1.3, 3, smoothing};
    BezPath p = fit::fit_curves(dense_square(40, 0.5), true, params);
    EXPECT_EQ(svgpath::write(p), "M0,0 L40,0 L40,40 L0,40 L0,0 Z") << smoothing;
  }
}

TEST(Fit, CircleHasNoCornersAndStaysWithinTolerance) {
  auto pts = circle(50, 360);
  FitParams params{0.1, 1, 3, 0};
  BezPath p = fit::fit_curves(pts, true, params);
  EXPECT_EQ(p.els.front().kind, ElKind::move_to);
  EXPECT_EQ(p.els.back().kind, ElKind::close);
  EXPECT_EQ(count(p, ElKind::line_to), 0);
  EXPECT_GE(count(p, ElKind::curve_to), 4);
  EXPECT_LE(count(p, ElKind::curve_to), 16);
  // Split once, at the point of largest angle, and fitted round to it.
  auto angles = fit::corner_angles(pts, true, 3);
  std::size_t best = 0;
  for (std::size_t k = 1; k < angles.size(); ++k)
    if (angles[k] >= angles[best]) best = k;
  EXPECT_TRUE(p.els.front().p[0] == pts[best]);
  EXPECT_TRUE(p.els[p.size() - 2].end() == pts[best]);
  EXPECT_LE(worst_distance(pts, p), 0.1 + 1e-9);
}

TEST(Fit, WavyChainWithinTolerance) {
  std::vector<Point> pts;
  for (int i = 0; i <= 2000; ++i) {
    double x = i * 0.1;
    pts.push_back({x, 20 * std::sin(x / 7) + 3 * std::sin(x / 1.3)});
  }
  for (double tolerance : {0.05, 0.5, 2.0}) {
    BezPath p = fit::fit_curves(pts, false, FitParams{tolerance, 2.5, 3, 0});
    EXPECT_LE(worst_distance(pts, p), tolerance + 1e-9) << tolerance;
    EXPECT_TRUE(p.els.back().end() == pts.back());
  }
  // Tolerance 0 cannot be met; the recursion still ends at the last point.
  BezPath exact = fit::fit_curves(pts, false, FitParams{0, 2.5, 3, 0});
  EXPECT_TRUE(exact.els.back().end() == pts.back());
}

TEST(Fit, CornersAreKeptAtTheStrongestPoint) {
  // An L with a rounded-off elbow: one corner, at the elbow point.
  std::vector<Point> pts;
  for (int i = 0; i <= 20; ++i) pts.push_back({static_cast<double>(i), 0});
  for (int i = 1; i <= 20; ++i) pts.push_back({20, static_cast<double>(i)});
  BezPath p = fit::fit_curves(pts, false, FitParams{0.1, 1.0, 3, 0});
  EXPECT_EQ(svgpath::write(p), "M0,0 L20,0 L20,20");
  // Ties go to the smaller index: a square ring's four corners still split.
  auto angles = fit::corner_angles(pts, false, 3);
  EXPECT_NEAR(angles[20], std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(angles[0], 0);  // an open end has no neighbour behind it
  EXPECT_EQ(angles[10], 0);
}

TEST(Fit, NeighbourAtDistance) {
  std::vector<Point> pts{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  struct Case {
    std::size_t index;
    int direction;
    bool closed;
    double radius;
    std::optional<Point> expected;
  } cases[] = {
      {0, 1, false, 2, Point{2, 0}},   {0, 1, false, 1.5, Point{2, 0}}, {2, -1, false, 2, Point{0, 0}},
      {2, -1, false, 3, std::nullopt}, {0, -1, false, 1, std::nullopt}, {0, -1, true, 1, Point{4, 0}},
      {0, 1, true, 100, Point{0, 0}},  // a whole lap: as many steps as points
      {3, 1, false, 0, Point{3, 0}},
  };
  for (const Case& c : cases) {
    auto got = fit::neighbour_at_distance(pts, c.index, c.direction, c.closed, c.radius);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.index << " " << c.radius;
    if (got) EXPECT_TRUE(*got == *c.expected) << c.index << " " << c.radius;
  }
}

TEST(Fit, Smoothing) {
  // Smoothing with w = 2 needs 7 points; 6 are fitted as they are.
  std::vector<Point> six{{0, 0}, {1, 1}, {2, -1}, {3, 1}, {4, -1}, {5, 0}};
  std::vector<Point> seven{{0, 0}, {1, 1}, {2, -1}, {3, 1}, {4, -1}, {5, 1}, {6, 0}};
  auto fitted = [](const std::vector<Point>& pts, std::uint64_t w) {
    return svgpath::write(fit::fit_curves(pts, false, FitParams{0.01, 3.2, 3, w}));
  };
  EXPECT_EQ(fitted(six, 2), fitted(six, 0));
  EXPECT_NE(fitted(seven, 2), fitted(seven, 0));
  // A huge width cannot overflow into smoothing a short section.
  EXPECT_EQ(fitted(seven, std::uint64_t{1} << 63), fitted(seven, 0));
}

TEST(Fit, Steps) {
  FitParams params;
  // emit_cubic: controls on the chord make a line, off it or beyond it a curve.
  struct Case {
    curve::CubicBez bez;
    ElKind kind;
  } cases[] = {
      {{{0, 0}, {3, 0.05}, {7, -0.05}, {10, 0}}, ElKind::line_to},
      {{{0, 0}, {3, 1}, {7, 0}, {10, 0}}, ElKind::curve_to},
      {{{0, 0}, {-1, 0}, {7, 0}, {10, 0}}, ElKind::curve_to},
      {{{0, 0}, {3, 0}, {11, 0}, {10, 0}}, ElKind::curve_to},
      {{{0, 0}, {3, 0}, {7, 0}, {0, 0}}, ElKind::curve_to},  // no chord
  };
  for (const Case& c : cases) {
    BezPath out;
    fit::emit_cubic(c.bez, 0.35, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.els[0].kind, c.kind);
  }
  // generate_bezier falls back to a third of the chord when the system is
  // degenerate (every point on the end points).
  std::vector<Point> pts{{0, 0}, {0, 0}, {9, 0}};
  std::vector<double> u{0, 0, 1};
  auto bez = fit::generate_bezier(pts, u, {1, 0}, {-1, 0});
  EXPECT_DOUBLE_EQ(bez.p1.x, 3);
  EXPECT_DOUBLE_EQ(bez.p2.x, 6);
  // max_error: the first worst point; all exact gives the middle index.
  std::vector<Point> zeros(5);
  std::vector<double> zu{0, 0.25, 0.5, 0.75, 1};
  auto exact = fit::max_error(zeros, curve::CubicBez{}, zu);
  EXPECT_EQ(exact.first, 2u);
  EXPECT_EQ(exact.second, 0);
  std::vector<Point> bumps{{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}};
  auto worst = fit::max_error(bumps, curve::CubicBez{{0, 0}, {1, 0}, {3, 0}, {4, 0}}, zu);
  EXPECT_EQ(worst.first, 1u);
  // reparameterize moves a parameter towards the nearest point.
  curve::CubicBez straight{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  auto moved = fit::reparameterize(std::vector<Point>{{1.5, 1}}, straight, std::vector<double>{0.2});
  EXPECT_NEAR(moved[0], 0.5, 1e-12);
}

}  // namespace
