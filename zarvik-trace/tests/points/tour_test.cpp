/*
 * Checks the route building behind the tour pattern, from the neighbour grid up to the finished
 * record. Routes are compared as lists of point indices: first as permutations, then by open
 * length, then by exact order on small sets, and last by digest on larger sets. The pinned digests
 * depend on one pseudo-random sequence shared by the four point sets, so the order and number of
 * draws are part of the expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixture.h"
#include "zarvik-core/base/sha256.h"
#include "zarvik-trace/points/points.h"

namespace {

using points::Point;

// Sums the links between consecutive stops and leaves out the one from the last stop back to the
// first, since the route is drawn open. Routes of zero or one stop give 0.
double open_length(const std::vector<Point>& pts, const std::vector<std::uint32_t>& route) {
  double len = 0;
  for (std::size_t j = 1; j < route.size(); ++j)
    len += std::hypot(pts[route[j]].x - pts[route[j - 1]].x, pts[route[j]].y - pts[route[j - 1]].y);
  return len;
}

TEST(Tour, VisitsEveryPointOnceAndNeverLengthensTheGreedyRoute) {
  const auto field = pointsfix::disc_field();
  halftone::HalftoneOptions o;
  o.count = 500;
  auto pts = points::stipple_points(field, o);
  ASSERT_TRUE(pts);
  // Zero passes leave the greedy route as it was built, which gives the baseline that the ten-pass
  // route has to beat.
  const auto greedy = points::tour_route(*pts, 80, 60, 0);
  const auto improved = points::tour_route(*pts, 80, 60, 10);
  for (const auto* route : {&greedy, &improved}) {
    auto sorted = *route;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), pts->size());
    // A sorted route that reads 0, 1, 2, ... has no index missing or repeated.
    for (std::uint32_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i);
  }
  EXPECT_LT(open_length(*pts, improved), open_length(*pts, greedy));

  o.passes = 10;
  auto rec = points::tour(field, o);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->strokes, 1u);
  EXPECT_EQ(rec->nodes, pts->size());
}

TEST(Tour, SmallRoutes) {
  struct Row {
    const char* name;
    std::vector<Point> pts;
    std::vector<std::uint32_t> expected;
  };
  const std::vector<Row> rows = {
      {"empty", {}, {}},
      {"one", {{1, 1}}, {0}},
      // Both links equally long: the later one is left out.
      {"two", {{1, 1}, {5, 1}}, {0, 1}},
      // Greedy 0, 1, 2; the longest link 2 -> 0 is dropped.
      {"three", {{0, 0}, {1, 0}, {3, 0}}, {0, 1, 2}},
      // Expected left empty: any order of all five.
      {"five", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 30}}, {}},
  };
  for (const Row& row : rows) {
    const auto route = points::tour_route(row.pts, 40, 40, 3);
    // An empty expectation means "check the size only", except in the row without points, where
    // the empty route itself is the exact answer.
    if (!row.expected.empty() || row.pts.empty()) EXPECT_EQ(route, row.expected) << row.name;
    else EXPECT_EQ(route.size(), row.pts.size()) << row.name;
  }
}

TEST(Tour, GridRingsAndNearest) {
  const std::vector<Point> pts{{0.5, 0.5}, {3.5, 0.5}, {1.5, 1.5}, {4, 4}, {2.5, 2.5}};
  // The side is about 1.79, so a width of 4 needs 3 columns. Points 0 and 2 share cell (0,0), 1 is
  // in (1,0), 4 in (1,1) and 3 in (2,2).
  const auto grid = points::PointGrid::build(pts, 4, 4);  // cell side sqrt(16/5)
  EXPECT_EQ(grid.columns, 3u);
  EXPECT_EQ(grid.column_of(4), 2u);  // the right edge falls into the last column
  EXPECT_EQ(grid.row_of(-3), 0u);
  EXPECT_EQ(grid.nearest(pts, 0, 2), (std::vector<std::uint32_t>{2, 4}));
  // Asking for 8 of the 4 other points returns just those 4. Points 2 and 1 are both at squared
  // distance 12.5 from point 3, so this also fixes the order of a tie.
  EXPECT_EQ(grid.nearest(pts, 3, 8), (std::vector<std::uint32_t>{4, 2, 1, 0}));
  std::vector<std::uint32_t> ring1;
  grid.ring(0, 0, 1, [&](const std::vector<std::uint32_t>& b) { ring1.insert(ring1.end(), b.begin(), b.end()); });
  EXPECT_EQ(ring1, (std::vector<std::uint32_t>{1, 4}));  // cells (1,0), then (0,1) and (1,1)
}

// Routes pinned by digest on point sets that stress the grid: many points
// in one cell, exact duplicates and equal distances, far clusters that only
// the fallback reaches, and an even spread. However the search is sped up,
// the route stays the same.
TEST(Tour, RoutesKeepTheirOrder) {
  struct Case {
    const char* name;
    std::vector<Point> pts;
    double w, h;
    const char* greedy;    // digest of the route without 2-opt
    const char* improved;  // with up to 10 passes
  };
  std::uint64_t s = 99;
  // The state wraps modulo 2^64, and its top 53 bits divided by 2^53 give a double in [0, 1).
  // Spelling the generator out keeps the sets identical across standard libraries, which the
  // digests need.
  auto next = [&] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return double(s >> 11) / 9007199254740992.0;
  };
  std::vector<Point> packed, ties, clusters, spread;
  // Braced initialisers run left to right, so x takes the first draw and y the second. Changing a
  // count here shifts the draws of the sets built after it.
  for (int i = 0; i < 1500; ++i) packed.push_back({500 + 8 * next(), 300 + 8 * next()});
  for (int i = 0; i < 900; ++i) ties.push_back({double(int(next() * 12)), double(int(next() * 12))});
  for (int i = 0; i < 600; ++i) {
    const double cx = i % 3 == 0 ? 20 : i % 3 == 1 ? 980 : 500, cy = i % 3 == 2 ? 960 : 30;
    clusters.push_back({cx + 5 * next(), cy + 5 * next()});
  }
  for (int i = 0; i < 3000; ++i) spread.push_back({1000 * next(), 700 * next()});
  const std::vector<Case> cases = {
      {"1,500 points in one cell", packed, 1000, 1000,
       "4f4dd5134aa6a0830c6ac5d2a04c9c2c835debb3f8328dec6918b3b0d701bc05",
       "e3273d51b6f6dc0fb41434ef89dcf654de5a761e2bb38ec25c22fc8909bb0d15"},
      {"duplicates on a 12 x 12 lattice, all in one cell", ties, 400, 400,
       "97587ea2df26f7608f0e8ac0995d266d83b3613aed8ce7669b027dcaec51e25f",
       "5404552fde63aea70eab0cb4b2a12ba6eb40386ec554e764b406f84cbe7fde9b"},
      {"three far clusters", clusters, 1000, 1000,
       "193ea6e9a5a42e5a4023e2c3bbbe907f0caa014b2c3e6badc564db546c99e38e",
       "344f20f04cc29fd3b5388096dce92f33222654809ca299f995b093f205f88525"},
      {"an even spread", spread, 1000, 700,
       "b5628c6ea84b4fd1d5b5b72aad80a88fddf1972fab2227d201e1d383f22532dd",
       "be2d298e7a5c0f0ef83210198750bb2eb47d65169dd441b1d0a9658711989b60"},
  };
  for (const auto& c : cases) {
    const auto grid = points::PointGrid::build(c.pts, c.w, c.h);
    const auto all = grid.nearest_all(c.pts, 8);
    // The bulk search must give the same neighbours in the same order as the single one, ties
    // included, or the routes could differ.
    for (std::uint32_t i = 0; i < c.pts.size(); ++i) ASSERT_EQ(all[i], grid.nearest(c.pts, i, 8)) << c.name << ", point " << i;
    for (std::uint32_t passes : {0u, 10u}) {
      const auto route = points::tour_route(c.pts, c.w, c.h, passes);
      std::string text;
      // The comma after each index keeps neighbours apart: 1, 12 and 11, 2 would otherwise give
      // the same text.
      for (auto i : route) text += std::to_string(i) + ",";
      EXPECT_EQ(sha256::hex_digest(text), passes == 0 ? c.greedy : c.improved) << c.name << ", passes " << passes;
    }
  }
}

}  // namespace
