#include <gtest/gtest.h>

#include <cmath>

#include "zarvik-editor/cutting/span_raster.h"

namespace {

using cutting::Span;
using cutting::SpanRow;

TEST(cutting_span, RasterFillsByWindingAndCoversEveryBoundary) {
  struct Row {
    const char* what;
    std::vector<overlay::Ring> rings;
    double top;
    std::vector<SpanRow> rows;
  };
  const overlay::Ring box{{0, 0}, {6, 0}, {6, 4}, {0, 4}};
  const overlay::Ring hole_reversed{{2, 0.5}, {2, 3.5}, {4, 3.5}, {4, 0.5}};
  const overlay::Ring hole_same{{2, 0.5}, {4, 0.5}, {4, 3.5}, {2, 3.5}};
  const std::vector<Row> rows = {
      {"square", {{{0, 0}, {4, 0}, {4, 2}, {0, 2}}}, 0, {{{0, 4}}, {{0, 4}}}},
      // The counter's rows whose band holds no horizontal edge stay open.
      {"counter", {box, hole_reversed}, 0, {{{0, 6}}, {{0, 2}, {4, 6}}, {{0, 2}, {4, 6}}, {{0, 6}}}},
      {"same turn fills", {box, hole_same}, 0, {{{0, 6}}, {{0, 6}}, {{0, 6}}, {{0, 6}}}},
      // Thinner than a row: the middle line misses it, the edges still count.
      {"sliver", {{{0, 0}, {10, 0}, {10, 0.2}}}, 0, {{{0, 10}}}},
      // An edge with a non-number end is left out, its neighbours stay.
      {"non-number", {{{0, 0}, {4, 0}, {NAN, 1}, {4, 2}, {0, 2}}}, 0, {{{0, 4}}, {{0, 4}}}},
      {"offset top", {{{1, 3}, {2, 3}, {2, 4.5}, {1, 4.5}}}, 3, {{{1, 2}}, {{1, 2}}}},
  };
  for (const Row& r : rows) {
    auto raster = cutting::rasterize(r.rings, 1.0);
    ASSERT_TRUE(raster) << r.what;
    EXPECT_EQ(raster->rows, r.rows) << r.what;
    EXPECT_EQ(raster->top, r.top) << r.what;
  }
  EXPECT_FALSE(cutting::rasterize({{{NAN, 0}, {INFINITY, 1}, {0, NAN}}}, 1.0));
  EXPECT_FALSE(cutting::rasterize({}, 1.0));
}

TEST(cutting_span, GrowingIsADiscDilation) {
  cutting::SpanRaster one;
  one.rows = {{{0, 1}}};
  one.cell = 1;
  one.min_x = 0, one.max_x = 1;
  const double w2 = std::sqrt(1.5 * 1.5 - 1);
  const cutting::SpanRaster g = cutting::grow(one, 1.5);
  EXPECT_EQ(g.top, -2);
  EXPECT_EQ(g.rows, (std::vector<SpanRow>{{{-w2, 1 + w2}}, {{-1.5, 2.5}}, {{-1.5, 2.5}}, {{-1.5, 2.5}}, {{-w2, 1 + w2}}}));
  EXPECT_EQ(g.min_x, -1.5);
  EXPECT_EQ(g.max_x, 2.5);
  // Spans that meet after growing merge.
  one.rows = {{{0, 1}, {2, 3}}};
  EXPECT_EQ(cutting::grow(one, 0.5).rows[1], (SpanRow{{-0.5, 3.5}}));
  EXPECT_EQ(cutting::grow(one, 0).rows, one.rows);
  EXPECT_EQ(cutting::grow(one, NAN).rows, one.rows);
}

TEST(cutting_span, FeasibleOffsetsAndFreeSpace) {
  struct Row {
    SpanRow set, free;
    double a, b;
    SpanRow expected;
  };
  const std::vector<Row> rows = {
      // [1, 3] fits in [0, 10] at offsets -1 .. 7.
      {{{-100, 100}}, {{0, 10}}, 1, 3, {{-1, 7}}},
      // A free span shorter than the piece offers nothing.
      {{{-100, 100}}, {{0, 1}, {5, 9}}, 1, 3, {{4, 6}}},
      {{{-100, 100}}, {{0, 1.9}}, 1, 3, {}},
      // Intersected with what earlier rows left.
      {{{-2, 0}, {5, 5.5}}, {{0, 10}}, 1, 3, {{-1, 0}, {5, 5.5}}},
  };
  SpanRow out;
  for (const Row& r : rows) {
    cutting::constrain(r.set, r.free, r.a, r.b, out);
    EXPECT_EQ(out, r.expected);
  }

  cutting::FreeRows free;
  free.rows.assign(4, SpanRow{{0, 10}});
  free.cell = 1;
  cutting::SpanRaster piece;
  piece.rows = {{{2, 4}}};
  piece.cell = 1;
  // A row spanning [1, 2] reaches rows 1 and 2; one below the sheet is skipped.
  cutting::subtract(free, piece, 1, 1);
  cutting::subtract(free, piece, 0, 9);
  EXPECT_EQ(free.rows, (std::vector<SpanRow>{{{0, 10}}, {{0, 3}, {5, 10}}, {{0, 3}, {5, 10}}, {{0, 10}}}));
}

}  // namespace
