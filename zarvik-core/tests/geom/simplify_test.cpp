/*
 * Checks path simplification from the bottom up: first the point reduction and the even picking on
 * bare point lists, then simplify_path, which flattens, removes repeats, reduces and, if asked,
 * smooths. The path tests cover the cases where the normal route is left: subpaths already at
 * their minimum, outlines that would shrink below it, and a tolerance of zero. Inputs are straight
 * polylines or sampled circles, apart from a few anchors given handles to see whether these
 * survive. No state is shared between tests.
 */
#include "zarvik-core/geom/simplify.h"

#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using curve::Point;
using model::Anchor;
using model::SubPath;
using model::VectorPath;

Anchor at(double x, double y) { return Anchor{{x, y}, {}, {}}; }

// The first point is not repeated for a closed outline; the flag alone closes it.
SubPath polyline(const std::vector<Point>& pts, bool closed) {
  SubPath s;
  s.closed = closed;
  for (Point p : pts) s.anchors.push_back(at(p.x, p.y));
  return s;
}

// The last point stops one step short of the first, so a closed outline made from these has no
// repeated point.
std::vector<Point> circle_points(double r, int n) {
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * std::numbers::pi * i / n;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

TEST(Simplify, DouglasPeuckerTable) {
  // In the first row (2,-0.1) is farthest from the line between the ends, about 1.64, and splits
  // the list. On the right (3,5) is then about 1.58 away and is kept too, and everything left is
  // within 1. In the last row (4,0) is on the line through (0,0) and (1,0), but 3 from the
  // segment, so a tolerance of 2 keeps it; measuring to the endless line would drop it.
  struct Case {
    std::vector<Point> points;
    double tolerance;
    std::vector<Point> kept;
  } cases[] = {
      {{{0, 0}, {1, 0.1}, {2, -0.1}, {3, 5}, {4, 6}, {5, 7}, {6, 8.1}, {7, 9}},
       1,
       {{0, 0}, {2, -0.1}, {3, 5}, {7, 9}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.5, {{0, 0}, {3, 0}}},
      {{{0, 0}, {1, 1}, {2, 0}}, 0, {{0, 0}, {1, 1}, {2, 0}}},      // tolerance 0 keeps all
      {{{0, 0}, {1, 1}, {2, 0}}, -1, {{0, 0}, {1, 1}, {2, 0}}},
      {{{0, 0}, {5, 5}}, 10, {{0, 0}, {5, 5}}},
      // Equal distances: the first one wins, then the right part is done.
      {{{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}, 1, {{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}},
      // Coincident ends: distances to the start point.
      {{{0, 0}, {1, 0}, {3, 0}, {1, 0.5}, {0, 0}}, 1, {{0, 0}, {3, 0}, {0, 0}}},
      // Beyond the segment's end the end point is the nearest.
      {{{0, 0}, {4, 0}, {1, 0}}, 2, {{0, 0}, {4, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    auto kept = simplify::douglas_peucker(c.points, c.tolerance);
    ASSERT_EQ(kept.size(), c.kept.size()) << c.tolerance;
    // Kept points are taken from the input unchanged, so they are compared exactly.
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(kept[i] == c.kept[i]) << i;
  }
}

TEST(Simplify, EvenPoints) {
  std::vector<Point> pts;
  for (int i = 0; i < 10; ++i) pts.push_back({static_cast<double>(i), 0});
  struct Case {
    // The expected positions follow i * 9 / (k - 1), rounded down: for k = 3 that is 0, 4 and 9.
    // Both ends are included from k = 2 on, and k = 1 gives just the first point.
    std::size_t k;
    std::vector<double> xs;
  } cases[] = {{3, {0, 4, 9}}, {2, {0, 9}}, {1, {0}}, {4, {0, 3, 6, 9}}, {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
  for (const Case& c : cases) {
    auto got = simplify::even_points(pts, c.k);
    ASSERT_EQ(got.size(), c.xs.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].x, c.xs[i]);
  }
}

TEST(Simplify, SubpathsAtTheirMinimumAreCopied) {
  Anchor curvy = at(0, 0);
  curvy.handle_out = model::Point{1, 1};
  // Two anchors are the minimum for an open subpath and three for a closed one. The handle shows
  // that they come back as given, not flattened.
  VectorPath p{{SubPath{{curvy, at(5, 0)}, false}, SubPath{{curvy, at(5, 0), at(5, 5)}, true}}};
  EXPECT_EQ(simplify::simplify_path(p, 1, false), p);
  // With smoothing the closed triangle's anchors are recomputed: every turn
  // of a triangle beyond 60 degrees makes it all corners.
  auto smoothed = simplify::simplify_path(p, 1, true);
  EXPECT_EQ(smoothed.subpaths[0], p.subpaths[0]);  // open ends keep their handles
  for (const Anchor& a : smoothed.subpaths[1].anchors) EXPECT_FALSE(a.handle_in || a.handle_out);
}

TEST(Simplify, OutlinesTable) {
  // In the square with extra points, (5,0.2) is within the tolerance of 1 and goes, while (0,5)
  // ends the list and stays. In the last row removing repeats leaves two points, the open minimum,
  // so all four original anchors come back.
  struct Case {
    const char* what;
    SubPath sub;
    double tolerance;
    std::vector<Point> anchors;
  } cases[] = {
      {"collinear", polyline({{0, 0}, {1, 0}, {2, 0}, {5, 0}, {10, 0}}, false), 0.1, {{0, 0}, {10, 0}}},
      {"closed square", polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      // The last flattened point always stays, even on a straight side.
      {"square with extra points", polyline({{0, 0}, {5, 0.2}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, true), 1,
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}},
      {"repeated points", polyline({{0, 0}, {0, 0}, {5, 5}, {5, 5}, {10, 10}}, false), 1, {{0, 0}, {10, 10}}},
      // Down to the minimum once repeats go: the subpath as given.
      {"only repeats", polyline({{0, 0}, {0, 0}, {5, 5}, {5, 5}}, false), 1, {{0, 0}, {0, 0}, {5, 5}, {5, 5}}},
  };
  for (const Case& c : cases) {
    auto out = simplify::simplify_path(VectorPath{{c.sub}}, c.tolerance, false);
    ASSERT_EQ(out.subpaths.size(), 1u);
    EXPECT_EQ(out.subpaths[0].closed, c.sub.closed);
    const auto& a = out.subpaths[0].anchors;
    ASSERT_EQ(a.size(), c.anchors.size()) << c.what;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].point.x, c.anchors[i].x) << c.what;
      EXPECT_EQ(a[i].point.y, c.anchors[i].y) << c.what;
    }
  }
  // The square stays all corners when smoothed.
  auto square = simplify::simplify_path(VectorPath{{polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)}}, 1, true);
  ASSERT_EQ(square.subpaths[0].anchors.size(), 4u);
  // Each turn is 90 degrees, beyond the 60 that still counts as smooth.
  for (const Anchor& a : square.subpaths[0].anchors) EXPECT_FALSE(a.handle_in || a.handle_out);
}

TEST(Simplify, SmallRingFallsBackToEvenPoints) {
  // The whole ring is only 0.2 across, so with a tolerance of 1 the reduction would keep just its
  // two ends. A closed outline needs three anchors, which are picked evenly from the twelve points
  // instead.
  auto pts = circle_points(0.1, 12);
  auto out = simplify::simplify_path(VectorPath{{polyline(pts, true)}}, 1, false);
  const auto& a = out.subpaths[0].anchors;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].point.x, pts[0].x);
  EXPECT_EQ(a[1].point.x, pts[5].x);  // index (12 - 1) / 2
  EXPECT_EQ(a[2].point.x, pts[11].x);
}

TEST(Simplify, CurvesAndSmoothing) {
  // Tolerance 0: the flattened polyline itself, repeated points gone.
  model::Anchor a0 = at(0, 0), a1 = at(100, 0);
  a0.handle_out = model::Point{30, 60};
  a1.handle_in = model::Point{70, 60};
  VectorPath arch{{SubPath{{a0, a1, at(100, 50)}, false}, SubPath{{at(0, 0), at(1, 0), at(2, 0)}, false}}};
  auto flat = simplify::simplify_path(arch, 0, false);
  // The counts agree because simplify_path flattens with the same 0.05 when its tolerance is zero;
  // changing that value there means changing it here.
  auto polylines = curve::flatten_polylines(path::to_bezpath(VectorPath{{arch.subpaths[0]}}), 0.05);
  // Makes sure the arch was really split up, as otherwise the count comparison below would prove
  // little.
  EXPECT_GT(polylines[0].points.size(), 10u);
  EXPECT_EQ(flat.subpaths[0].anchors.size(), polylines[0].points.size());
  // The middle point is exactly on the line, yet zero tolerance keeps it.
  EXPECT_EQ(flat.subpaths[1].anchors.size(), 3u);

  // A flattened circle simplified with smoothing: handles along the chord of
  // the neighbours, a third of each distance long.
  auto pts = circle_points(50, 400);
  // At radius 50 a chord stays within 0.5 of the arc up to about 16 degrees, so some twenty or
  // more anchors remain and each turn is far below the 60 degree corner limit. That is why every
  // anchor is expected to have handles.
  auto out = simplify::simplify_path(VectorPath{{polyline(pts, true)}}, 0.5, true);
  const auto& anchors = out.subpaths[0].anchors;
  ASSERT_GT(anchors.size(), 8u);
  ASSERT_LT(anchors.size(), 60u);
  std::size_t n = anchors.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Anchor& p = anchors[i];
    // Adding n before taking 1 away keeps the unsigned index from wrapping at i = 0, where the
    // neighbour is the last anchor.
    const Anchor& prev = anchors[(i + n - 1) % n];
    const Anchor& next = anchors[(i + 1) % n];
    ASSERT_TRUE(p.handle_in && p.handle_out);
    double chord_x = next.point.x - prev.point.x, chord_y = next.point.y - prev.point.y;
    double out_x = p.handle_out->x - p.point.x, out_y = p.handle_out->y - p.point.y;
    // A cross product of zero means the handle is parallel to the chord from the previous to the
    // next anchor.
    EXPECT_NEAR(chord_x * out_y - chord_y * out_x, 0, 1e-9);
    // The chord gives only the direction; the length depends on the distance to the next anchor
    // alone, so uneven spacing gives uneven handles.
    EXPECT_NEAR(std::hypot(out_x, out_y),
                std::hypot(next.point.x - p.point.x, next.point.y - p.point.y) / 3, 1e-9);
  }
}

}  // namespace
