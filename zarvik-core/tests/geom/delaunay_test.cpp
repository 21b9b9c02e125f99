#include "zarvik-core/geom/delaunay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/geom/predicates.h"

namespace delaunay_test {

using delaunay::kNoEdge;
using delaunay::Point;
using delaunay::Triangulation;

// Structure and the empty-circle property, checked with the exact predicates.
void expect_valid_delaunay(const std::vector<Point>& p, const Triangulation& t) {
  ASSERT_EQ(t.triangles.size() % 3, 0u);
  ASSERT_EQ(t.halfedges.size(), t.triangles.size());
  for (std::size_t tri = 0; tri < t.triangle_count(); ++tri) {
    const Point a = p[t.triangles[3 * tri]], b = p[t.triangles[3 * tri + 1]],
                c = p[t.triangles[3 * tri + 2]];
    ASSERT_GT(predicates::orient2d(a.x, a.y, b.x, b.y, c.x, c.y), 0.0) << "triangle " << tri;
  }
  for (std::uint32_t e = 0; e < t.halfedges.size(); ++e) {
    const std::uint32_t o = t.halfedges[e];
    if (o == kNoEdge) continue;
    ASSERT_EQ(t.halfedges[o], e);
    // Opposite half-edges run between the same points in reverse.
    ASSERT_EQ(t.triangles[e], t.triangles[delaunay::next(o)]);
    ASSERT_EQ(t.triangles[o], t.triangles[delaunay::next(e)]);
    const Point a = p[t.triangles[e]], b = p[t.triangles[delaunay::next(e)]],
                c = p[t.triangles[delaunay::prev(e)]], d = p[t.triangles[delaunay::prev(o)]];
    ASSERT_LE(predicates::incircle(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y), 0.0) << "edge " << e;
  }
}

std::set<std::uint32_t> used_points(const Triangulation& t) {
  return {t.triangles.begin(), t.triangles.end()};
}

TEST(Delaunay, RandomPointsGiveAValidTriangulationUsingEveryPoint) {
  auto g = rng::Pcg32::from_seed(3);
  for (std::size_t n : {3u, 4u, 10u, 1000u, 20000u}) {
    std::vector<Point> p(n);
    for (auto& q : p) q = {g.next_f64() * 100, g.next_f64() * 50};
    const Triangulation t = delaunay::triangulate(p);
    expect_valid_delaunay(p, t);
    EXPECT_EQ(used_points(t).size(), n);
  }
}

// Integer grids are all collinear rows and cocircular squares.
TEST(Delaunay, GridsTriangulateEveryCell) {
  for (int side : {2, 3, 10, 57}) {
    std::vector<Point> p;
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) p.push_back({double(i), double(j)});
    const Triangulation t = delaunay::triangulate(p);
    expect_valid_delaunay(p, t);
    EXPECT_EQ(t.triangle_count(), std::size_t(2 * (side - 1) * (side - 1))) << side;
    EXPECT_EQ(used_points(t).size(), p.size());
  }
}

TEST(Delaunay, DegenerateInputGivesNoTriangles) {
  const double nan = std::nan("");
  const std::vector<std::vector<Point>> cases = {
      {},
      {{0, 0}, {1, 1}},
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-5, -5}},
      {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
      {{0, 0}, {0, 0}, {4, 0}},
      {{0, 0}, {1, 0}, {nan, 5}},
      {{0, 0}, {0, 1}, {0, 2}, {0, 1e-300}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(delaunay::triangulate(cases[i]).triangle_count(), 0u) << "case " << i;
}

TEST(Delaunay, DuplicatesAndNonFinitePointsAreLeftOut) {
  const std::vector<Point> p = {{0, 0}, {4, 0}, {0, 0}, {4, 3}, {std::nan(""), 1},
                                {0, 3}, {4, 3}, {2, 1.5}, {INFINITY, 0}};
  const Triangulation t = delaunay::triangulate(p);
  expect_valid_delaunay(p, t);
  EXPECT_EQ(t.triangle_count(), 4u);  // the rectangle's corners and its centre
  const auto used = used_points(t);
  EXPECT_EQ(used.size(), 5u);
  EXPECT_FALSE(used.count(4) || used.count(8));
}

// Many points on one line plus one off it: a fan whose bases are the line.
TEST(Delaunay, CollinearRunWithOneApex) {
  std::vector<Point> p;
  for (int i = 0; i < 50; ++i) p.push_back({i * 0.125, i * 0.375});  // exactly on one line
  p.push_back({10, 0});
  const Triangulation t = delaunay::triangulate(p);
  expect_valid_delaunay(p, t);
  EXPECT_EQ(t.triangle_count(), 49u);
}

// Small sets full of ties: lattice points, rings of cocircular points, far
// offsets, near-collinear rows. Every distinct point must end up in a
// triangle whenever any triangle is made.
TEST(Delaunay, TieHeavySetsUseEveryDistinctPoint) {
  auto g = rng::Pcg32::from_seed(99);
  const double pi = 3.14159265358979323846;
  for (int trial = 0; trial < 600; ++trial) {
    const int kind = trial % 5;
    const int n = 3 + static_cast<int>(g.next_u32() % 120);
    std::vector<Point> p;
    for (int i = 0; i < n; ++i) {
      const double a = (g.next_u32() % 16) * pi / 8;
      switch (kind) {
        case 0: p.push_back({double(g.next_u32() % 5), double(g.next_u32() % 5)}); break;
        case 1: p.push_back({(1 + g.next_u32() % 3) * std::cos(a), (1 + g.next_u32() % 3) * std::sin(a)}); break;
        case 2: p.push_back({1e9 + g.next_u32() % 7, 1e9 + g.next_u32() % 7}); break;
        case 3: p.push_back({std::cos(a), std::sin(a)}); break;
        default: p.push_back({(g.next_u32() % 1000) * 1e-3, double(g.next_u32() % 3)}); break;
      }
    }
    const Triangulation t = delaunay::triangulate(p);
    expect_valid_delaunay(p, t);
    std::set<std::pair<double, double>> distinct, used;
    for (const Point& q : p) distinct.insert({q.x, q.y});
    for (auto v : t.triangles) used.insert({p[v].x, p[v].y});
    if (t.triangle_count() > 0) EXPECT_EQ(used.size(), distinct.size()) << "trial " << trial;
  }
}

// The kept sweep order only speeds the sort up: the triangles and their
// corner order are the plain call's for orders from slightly moved points,
// from other point sets, with repeats or out-of-range entries, and for
// points moved so far that the insertion pass gives up.
TEST(Delaunay, KeptOrderGivesTheSameTriangulation) {
  auto g = rng::Pcg32::from_seed(17);
  std::vector<Point> p(3000);
  for (auto& q : p) q = {g.next_f64() * 100, g.next_f64() * 100};
  std::vector<Point> grid;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) grid.push_back({double(i), double(j)});
  std::vector<std::uint32_t> order;
  auto expect_same = [&order](const std::vector<Point>& pts, const char* what) {
    const Triangulation plain = delaunay::triangulate(pts), kept = delaunay::triangulate(pts, order);
    EXPECT_EQ(kept.triangles, plain.triangles) << what;
    EXPECT_EQ(kept.halfedges, plain.halfedges) << what;
  };
  expect_same(p, "no order yet");
  for (int round = 0; round < 3; ++round) {
    for (auto& q : p) q = {q.x + (g.next_f64() - 0.5) * 1e-3, q.y + (g.next_f64() - 0.5) * 1e-3};
    expect_same(p, "moved a little");
  }
  for (auto& q : p) q = {g.next_f64() * 100, g.next_f64() * 100};
  expect_same(p, "moved everywhere");
  expect_same(grid, "another point set");
  order.assign(grid.size(), 0);
  expect_same(grid, "repeats");
  order.assign(grid.size(), 999999);
  expect_same(grid, "out of range");
  grid.push_back({std::nan(""), 1});
  expect_same(grid, "a point left out");
}

}  // namespace delaunay_test

