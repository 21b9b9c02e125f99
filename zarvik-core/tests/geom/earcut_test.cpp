/*
 * Checks polygon triangulation by properties that hold for any correct answer, not by fixed
 * triangle lists. A case is a list of rings, the first the outline and the rest holes, and its
 * points are joined into one flat list because the returned indices run on through the rings in
 * order. The triangles must then cover the outline's area less the holes, none may be clockwise
 * beyond rounding, and a ring edge must belong to exactly one triangle.
 */
#include "zarvik-core/geom/earcut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using Rings = std::vector<std::vector<curve::Point>>;

// Adds half the cross product per triangle with its sign kept, so a clockwise triangle lowers the
// sum instead of hiding in it.
double tri_area(const std::vector<curve::Point>& pts, const std::vector<std::uint32_t>& t) {
  double sum = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const auto &a = pts[t[i]], &b = pts[t[i + 1]], &c = pts[t[i + 2]];
    sum += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
  }
  return sum;
}

std::vector<curve::Point> circle(double cx, double cy, double r, int n, bool reverse) {
  std::vector<curve::Point> out;
  for (int i = 0; i < n; ++i) {
    double a = 2 * 3.141592653589793 * i / n * (reverse ? -1 : 1);
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return out;
}

// Long thin teeth: ears that span many index cells, each with reflex
// corners of its neighbours close by.
std::vector<curve::Point> comb(int teeth) {
  std::vector<curve::Point> out;
  for (int i = 0; i < teeth; ++i) {
    out.push_back({i * 1.0, 0});
    out.push_back({i + 0.5, 1000});
  }
  out.push_back({teeth * 1.0, 0});
  out.push_back({teeth * 1.0, -10});
  out.push_back({0, -10});
  return out;
}

// A circle whose radius jumps from point to point: reflex corners everywhere.
std::vector<curve::Point> jagged(int n) {
  std::vector<curve::Point> out;
  for (int i = 0; i < n; ++i) {
    // The radius stays between 60 and 140, clear of the hole of radius 20 cut into this ring.
    const double a = 2 * 3.141592653589793 * i / n, r = 100 * (1 + 0.4 * std::sin(i * 7.3));
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

TEST(EarcutTest, AreasSumAndRingEdgesUsedOnce) {
  const std::vector<Rings> cases = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}},                         // clockwise outer
      {{{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}}},                 // concave
      {circle(0, 0, 10, 200, false), circle(0, 0, 4, 50, false)},     // a letter O
      {circle(0, 0, 50, 400, true), circle(-20, 0, 5, 30, true), circle(20, 0, 5, 30, false)},
      {comb(1500)},
      {jagged(5000), circle(0, 0, 20, 40, false)},
  };
  for (const Rings& rings : cases) {
    std::vector<curve::Point> pts;
    double expected = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
      pts.insert(pts.end(), rings[i].begin(), rings[i].end());
      // fabs drops the ring's direction, so position alone decides between outline and hole. The
      // value is twice the area, hence the halving.
      expected += std::fabs(earcut::signed_area2(rings[i])) / 2 * (i == 0 ? 1 : -1);
    }
    const auto tris = earcut::triangulate(rings);
    EXPECT_NEAR(tri_area(pts, tris), expected, 1e-6 * expected);
    // Every triangle counter-clockwise (positive area each).
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
      EXPECT_GE(tri_area(pts, {tris[i], tris[i + 1], tris[i + 2]}), -1e-12);
    // Keys put the smaller index first, so an inner edge counts 2 although its two triangles walk
    // it in opposite directions.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        auto a = tris[i + k], b = tris[i + (k + 1) % 3];
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    // Index of the ring's first point in the flat list: in the letter O the hole starts at 200.
    std::uint32_t start = 0;
    for (const auto& r : rings) {
      for (std::uint32_t k = 0; k < r.size(); ++k) {
        std::uint32_t a = start + k, b = start + (k + 1) % static_cast<std::uint32_t>(r.size());
        // A ring edge missing from the triangles is inserted here as 0 and fails too.
        EXPECT_EQ((edges[{std::min(a, b), std::max(a, b)}]), 1);
      }
      start += static_cast<std::uint32_t>(r.size());
    }
  }
}

TEST(EarcutTest, DegenerateInput) {
  EXPECT_TRUE(earcut::triangulate({}).empty());
  EXPECT_TRUE(earcut::triangulate({{{0, 0}, {1, 1}}}).empty());
  EXPECT_TRUE(earcut::triangulate({{{0, 0}, {1, 1}, {2, 2}}}).empty());
}

}  // namespace
