#include <gtest/gtest.h>

#include "zarvik-trace/vexel/vexel.h"

namespace {

using curve::Point;

std::vector<double> grid_of(std::uint32_t w, std::uint32_t h, std::initializer_list<std::pair<int, int>> on) {
  std::vector<double> g(std::size_t{w} * h, 0.0);
  for (auto [x, y] : on) g[std::size_t(y) * w + x] = 1;
  return g;
}

TEST(Contours, LoopsOfMasks) {
  struct Row {
    const char* name;
    std::uint32_t w, h;
    std::vector<double> grid;
    std::vector<std::vector<Point>> expected;
  };
  const std::vector<Row> rows = {
      {"single pixel", 5, 4, grid_of(5, 4, {{2, 1}}), {{{2, 1.5}, {2.5, 1}, {3, 1.5}, {2.5, 2}}}},
      {"nothing inside", 3, 3, grid_of(3, 3, {}), {}},
      // On the border the crossing lies on the image edge.
      {"whole image", 2, 1, grid_of(2, 1, {{0, 0}, {1, 0}}), {{{0, 0.5}, {0.5, 0}, {1.5, 0}, {2, 0.5}, {1.5, 1}, {0.5, 1}}}},
      // Diagonal neighbours average exactly 0.5 at their corner: joined.
      {"diagonal pair", 4, 4, grid_of(4, 4, {{1, 1}, {2, 2}}),
       {{{1, 1.5}, {1.5, 1}, {2, 1.5}, {2.5, 2}, {3, 2.5}, {2.5, 3}, {2, 2.5}, {1.5, 2}}}},
  };
  for (const Row& row : rows) EXPECT_EQ(vexel::trace_contours(row.grid, row.w, row.h, 0.5), row.expected) << row.name;

  // Above the level of the average the diagonal pair splits in two loops.
  EXPECT_EQ(vexel::trace_contours(grid_of(4, 4, {{1, 1}, {2, 2}}), 4, 4, 0.6).size(), 2u);
}

double signed_area(const std::vector<Point>& loop) {
  double a = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Point p = loop[i], q = loop[(i + 1) % loop.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;  // positive: clockwise on screen (y down)
}

TEST(Contours, HolesWindTheOtherWay) {
  std::vector<double> ring(7 * 7, 0.0);
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x) ring[y * 7 + x] = (x == 3 && y == 3) ? 0 : 1;
  const auto loops = vexel::trace_contours(ring, 7, 7, 0.5);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_GT(signed_area(loops[0]), 0);
  EXPECT_LT(signed_area(loops[1]), 0);

  halftone::StrokePath rec;
  vexel::append_contours(rec, loops);
  EXPECT_EQ(rec.strokes, 2u);
  EXPECT_EQ(std::count(rec.d.begin(), rec.d.end(), 'Z'), 2);
  // Loops of two points or fewer are dropped.
  halftone::StrokePath tiny;
  vexel::append_contours(tiny, {{{0, 0}, {1, 1}}});
  EXPECT_TRUE(tiny.d.empty());
}

TEST(Contours, EdgePointsInterpolate) {
  const std::vector<double> g{0.2, 0.2, 0.8, 0.2};  // 2 x 2
  using K = vexel::EdgeKind;
  EXPECT_EQ(vexel::edge_point(g, 2, 2, 0.5, {1, 1, K::horizontal}), (Point{1.0, 0.5}));  // equal values: middle
  EXPECT_NEAR(vexel::edge_point(g, 2, 2, 0.5, {1, 1, K::vertical}).y, 1.0, 1e-12);
  EXPECT_EQ(vexel::edge_point(g, 2, 2, 0.5, {1, 0, K::vertical}), (Point{0.5, 0.5}));  // beyond the far end: held to it
}

TEST(DistanceField, ExactDistancesToOutside) {
  // A 5 x 1 band inside a 7 x 3 image: the middle pixel is 1 from the rows
  // above and below; the nearest outside pixel of the left end lies to its
  // left, of the right end to its right (where an unsigned subtraction in the
  // transform would wrap).
  vexel::Mask band(7 * 3, 0);
  for (int x = 1; x < 6; ++x) band[7 + x] = 1;
  const auto d = vexel::distance_field(band, 7, 3);
  for (int x = 1; x < 6; ++x) EXPECT_DOUBLE_EQ(d[7 + x], 1.0) << x;
  EXPECT_EQ(d[0], 0);

  std::vector<double> out;
  vexel::distance_transform_1d({1e20, 1e20, 0, 1e20, 1e20, 1e20, 0}, out);
  EXPECT_EQ(out, (std::vector<double>{4, 1, 0, 1, 4, 1, 0}));

  struct Row {
    std::uint32_t band;
    double largest;
  };
  for (const Row& r : std::vector<Row>{{16, 8}, {17, 9}, {1, 1}}) {
    const std::uint32_t w = r.band + 40, h = 40;
    vexel::Mask m(std::size_t{w} * h, 0);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 20; x < 20 + r.band; ++x) m[y * w + x] = 1;
    const auto df = vexel::distance_field(m, w, h);
    EXPECT_DOUBLE_EQ(df[20 * w + 20 + (r.band - 1) / 2], r.largest) << r.band;
  }
}

}  // namespace
