#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "../path_text.h"
#include "fixture.h"
#include "zarvik-trace/points/points.h"

namespace {

using halftone::HalftoneOptions;

HalftoneOptions point_opts(std::uint32_t count = 300, std::uint64_t seed = 1) {
  HalftoneOptions o;
  o.count = count;
  o.rng_seed = seed;
  return o;
}

TEST(StipplePoints, FollowTheDarknessAndTheSeed) {
  const auto field = pointsfix::disc_field();
  auto a = points::stipple_points(field, point_opts());
  ASSERT_TRUE(a);
  EXPECT_GE(a->size(), 290u);
  EXPECT_LE(a->size(), 300u);
  std::size_t in_disc = 0;
  for (const auto& p : *a) {
    EXPECT_TRUE(p.x >= 0 && p.x <= 80 && p.y >= 0 && p.y <= 60);
    const double dx = p.x - 32, dy = p.y - 30;
    in_disc += dx * dx + dy * dy < 18 * 18;
  }
  EXPECT_GT(in_disc, a->size() / 2);  // the disc is a fifth of the area and most of the ink
  EXPECT_EQ(*points::stipple_points(field, point_opts()), *a);
  EXPECT_NE(*points::stipple_points(field, point_opts(300, 2)), *a);

  const auto white = halftone::integral_images(std::vector<double>(100, 0.0), 10, 10);
  for (auto* pattern : {&points::tree, &points::tour, &halftone::triangles}) {
    auto r = (*pattern)(white, point_opts());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, points::too_uniform);
  }
}

TEST(StipplePattern, OneClosedCircleOfFiveNodesPerDot) {
  const auto field = pointsfix::disc_field();
  HalftoneOptions o = point_opts(50);
  auto pts = points::stipple_points(field, o);
  auto rec = points::stipple({field, o, 1.0});
  ASSERT_TRUE(pts && rec);
  EXPECT_EQ(rec->strokes, pts->size());
  EXPECT_EQ(rec->nodes, 5 * pts->size());
  EXPECT_EQ(std::count(rec->d.begin(), rec->d.end(), 'Z'), static_cast<long>(pts->size()));

  // Enough ink for every dot asked for: the count is reached exactly.
  const auto dark = halftone::integral_images(std::vector<double>(200 * 150, 0.9), 200, 150);
  HalftoneOptions many = point_opts(3000);
  many.relax = 2;
  auto full = points::stipple({dark, many, 1.0});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->strokes, 3000u);
  EXPECT_EQ(full->nodes, 15000u);
}

// Union-find over the point indices: every accepted edge must join two
// components, so n - 1 edges span n points without a cycle.
TEST(Tree, SpansEveryPointWithoutCycle) {
  const auto field = pointsfix::disc_field();
  const HalftoneOptions o = point_opts(400);
  auto pts = points::stipple_points(field, o);
  ASSERT_TRUE(pts);
  const auto diagram = voronoi::voronoi_cells(*pts, {0, 0, 80, 60});
  const auto edges = points::spanning_edges(diagram.sites, diagram.delaunay_edges);
  ASSERT_EQ(edges.size(), diagram.sites.size() - 1);
  std::map<std::pair<double, double>, std::size_t> id;
  for (std::size_t i = 0; i < diagram.sites.size(); ++i) id[{diagram.sites[i].x, diagram.sites[i].y}] = i;
  std::vector<std::size_t> parent(diagram.sites.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](std::size_t v) {
    while (parent[v] != v) v = parent[v];
    return v;
  };
  for (const auto& e : edges) {
    const std::size_t a = root(id.at({e.x1, e.y1})), b = root(id.at({e.x2, e.y2}));
    ASSERT_NE(a, b) << "cycle";
    parent[a] = b;
  }
  // The shortest candidate is always taken.
  double shortest = 1e300;
  for (const auto& e : diagram.delaunay_edges) shortest = std::min(shortest, std::hypot(e.x2 - e.x1, e.y2 - e.y1));
  EXPECT_EQ(std::hypot(edges[0].x2 - edges[0].x1, edges[0].y2 - edges[0].y1), shortest);

  auto rec = points::tree(field, o);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->nodes, edges.size() + rec->strokes);
}

TEST(Tree, EqualCandidatesKeepTheirOrderAndStrangersAreSkipped) {
  // A square: four sides of length 1 and a diagonal; the first three sides
  // in input order span it, the fourth closes a cycle.
  const std::vector<points::Point> pts{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<voronoi::Segment> cand{
      {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 0}, {7, 7, 0, 0}, {0, 1, 0, 0}, {1, 0, 1, 1}};
  const std::vector<voronoi::Segment> expected{{1, 1, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}};
  EXPECT_EQ(points::spanning_edges(pts, cand), expected);
}

TEST(CellsAndTriangles, ChainedNetworksThroughThePoints) {
  const auto field = pointsfix::disc_field();
  const HalftoneOptions o = point_opts(200);
  auto cells = points::cells({field, o, 1.0});
  auto tri = halftone::triangles(field, o);
  ASSERT_TRUE(cells && tri);
  EXPECT_GT(cells->strokes, 0u);
  EXPECT_LT(cells->strokes, cells->nodes);  // runs longer than one segment
  EXPECT_EQ(cells->d[0], 'M');
  EXPECT_EQ(cells->d.find_first_not_of("ML0123456789. "), std::string::npos);
  EXPECT_EQ(points::cells({field, o, 1.0})->d, cells->d);

  // Triangles drop every join whose midpoint is lighter than 0.04: on a
  // disc on white, no join crosses the white ground.
  std::vector<double> v(80 * 60, 0.0);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) v[y * 80 + x] = (x - 20) * (x - 20) + (y - 30) * (y - 30) < 100 || x > 60 ? 0.9 : 0;
  const auto split = halftone::integral_images(std::move(v), 80, 60);
  auto far = halftone::triangles(split, o);
  ASSERT_TRUE(far);
  ASSERT_GT(far->strokes, 0u);
  for (const auto& line : testpath::subpaths(far->d))
    for (std::size_t i = 1; i < line.size(); ++i) {
      const double lo = std::min(line[i - 1].x, line[i].x), hi = std::max(line[i - 1].x, line[i].x);
      EXPECT_FALSE(lo < 31 && hi > 59) << "a join crosses the white ground";
    }
}

}  // namespace
