#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixture.h"
#include "zarvik-trace/points/points.h"

namespace {

using points::Point;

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
  const auto greedy = points::tour_route(*pts, 80, 60, 0);
  const auto improved = points::tour_route(*pts, 80, 60, 10);
  for (const auto* route : {&greedy, &improved}) {
    auto sorted = *route;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), pts->size());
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
    if (!row.expected.empty() || row.pts.empty()) EXPECT_EQ(route, row.expected) << row.name;
    else EXPECT_EQ(route.size(), row.pts.size()) << row.name;
  }
}

TEST(Tour, GridRingsAndNearest) {
  const std::vector<Point> pts{{0.5, 0.5}, {3.5, 0.5}, {1.5, 1.5}, {4, 4}, {2.5, 2.5}};
  const auto grid = points::PointGrid::build(pts, 4, 4);  // cell side sqrt(16/5)
  EXPECT_EQ(grid.columns, 3u);
  EXPECT_EQ(grid.column_of(4), 2u);  // the right edge falls into the last column
  EXPECT_EQ(grid.row_of(-3), 0u);
  EXPECT_EQ(grid.nearest(pts, 0, 2), (std::vector<std::uint32_t>{2, 4}));
  EXPECT_EQ(grid.nearest(pts, 3, 8), (std::vector<std::uint32_t>{4, 2, 1, 0}));
  std::vector<std::uint32_t> ring1;
  grid.ring(0, 0, 1, [&](const std::vector<std::uint32_t>& b) { ring1.insert(ring1.end(), b.begin(), b.end()); });
  EXPECT_EQ(ring1, (std::vector<std::uint32_t>{1, 4}));  // cells (1,0), then (0,1) and (1,1)
}

}  // namespace
