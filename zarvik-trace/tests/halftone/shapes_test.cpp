#include "zarvik-trace/halftone/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../image_files.h"
#include "zarvik-core/geom/curve_shapes.h"
#include "zarvik-trace/halftone/stamps.h"

namespace {

using halftone::DarknessField;
using halftone::HalftoneOptions;
using halftone::StampCell;
using halftone::StampLayout;
using halftone::StampShape;

DarknessField uniform(std::uint32_t w, std::uint32_t h, double d) {
  return halftone::integral_images(std::vector<double>(std::size_t{w} * h, d), w, h);
}

// Alternating black and white pixels: every square of two or more pixels
// has a spread of about 0.5.
DarknessField checkerboard(std::uint32_t w, std::uint32_t h) {
  std::vector<double> v(std::size_t{w} * h);
  for (std::uint32_t j = 0; j < h; ++j)
    for (std::uint32_t i = 0; i < w; ++i) v[std::size_t{j} * w + i] = (i + j) % 2;
  return halftone::integral_images(std::move(v), w, h);
}

// Columns of 16 pixels, one darkness each.
DarknessField columns(const std::vector<double>& darkness, std::uint32_t h = 16) {
  const auto w = static_cast<std::uint32_t>(darkness.size() * 16);
  std::vector<double> v(std::size_t{w} * h);
  for (std::uint32_t j = 0; j < h; ++j)
    for (std::uint32_t i = 0; i < w; ++i) v[std::size_t{j} * w + i] = darkness[i / 16];
  return halftone::integral_images(std::move(v), w, h);
}

kv::Result<std::vector<voronoi::Point>> no_points(const DarknessField&, const HalftoneOptions&) {
  return kv::fail("no points here");
}

TEST(BuiltinStamp, OutlinesAtScaleTenAroundAPoint) {
  struct Row {
    StampShape stamp;
    std::uint64_t nodes;
    const char* d_start;  // the first elements of the path at scale 10 around (100, 100)
  };
  const std::vector<Row> rows = {
      {StampShape::circle, 5, "M105.00 100.00C105.00 102.76 102.76 105.00 100.00 105.00C97.24 105.00"},
      {StampShape::square, 4, "M103.54 96.46L103.54 103.54L96.46 103.54L96.46 96.46Z"},
      {StampShape::diamond, 4, "M105.00 100.00L100.00 105.00L95.00 100.00L100.00 95.00Z"},
      {StampShape::triangle, 3, "M100.00 96.25L104.33 103.75L95.67 103.75Z"},
      {StampShape::hexagon, 6, "M105.00 100.00L102.50 104.33L97.50 104.33L95.00 100.00L97.50 95.67L102.50 95.67Z"},
      {StampShape::star, 10, "M100.00 95.00L101.29 98.22L104.76 98.45"},
      {StampShape::plus, 12, "M98.50 95.00L101.50 95.00L101.50 98.50L105.00 98.50L105.00 101.50L101.50 101.50"},
  };
  const curve::Affine at{10, 0, 0, 10, 100, 100};
  for (const Row& row : rows) {
    const curve::BezPath p = halftone::builtin_stamp(row.stamp);
    halftone::StrokePath out;
    out.push_path(p, at);
    EXPECT_EQ(out.strokes, 1u) << out.d;
    EXPECT_EQ(out.nodes, row.nodes) << out.d;
    EXPECT_EQ(out.d.rfind(row.d_start, 0), 0u) << out.d;
    EXPECT_EQ(out.d.back(), 'Z');
    // Every stamp spans at most one unit each way.
    const auto box = curve::bounding_box(p);
    ASSERT_TRUE(box);
    EXPECT_GE(box->x0, -0.5 - 1e-12);
    EXPECT_LE(box->x1, 0.5 + 1e-12);
    EXPECT_GE(box->y0, -0.5 - 1e-12);
    EXPECT_LE(box->y1, 0.5 + 1e-12);
  }
  EXPECT_TRUE(halftone::builtin_stamp(StampShape::text).els.empty());
}

TEST(QuadtreeCells, LeavesFollowTheDetail) {
  struct Row {
    const char* name;
    DarknessField field;
    std::size_t cells;
    std::set<double> sizes;
  };
  // 600 x 400, roots of 48 from (-12, -16): 13 x 9 of them.
  std::vector<Row> rows;
  rows.push_back({"uniform", uniform(600, 400, 0.5), 117, {48}});
  rows.push_back({"white", uniform(600, 400, 0), 117, {48}});
  // Every square splits down to 6, which is not wider than two minimum cells.
  rows.push_back({"checkerboard", checkerboard(600, 400), 100 * 66, {6}});
  for (const Row& row : rows) {
    const auto cells = halftone::quadtree_cells(row.field, 48, 4, 0.04);
    EXPECT_EQ(cells.size(), row.cells) << row.name;
    std::set<double> sizes;
    for (const auto& c : cells) {
      sizes.insert(c.size);
      EXPECT_TRUE(c.x >= 0 && c.x < 600 && c.y >= 0 && c.y < 400) << row.name;
    }
    EXPECT_EQ(sizes, row.sizes) << row.name;
  }
  // The last root pushed is processed first; roots are centred on the image.
  const auto cells = halftone::quadtree_cells(uniform(600, 400, 1), 48, 4, 0.04);
  EXPECT_DOUBLE_EQ(cells.front().x, 588);
  EXPECT_DOUBLE_EQ(cells.front().y, 392);
  EXPECT_DOUBLE_EQ(cells.back().x, 12);
  EXPECT_DOUBLE_EQ(cells.back().y, 8);
  EXPECT_DOUBLE_EQ(cells.back().darkness, 1);

  // A dark quarter on white: only the squares across its edges split.
  std::vector<double> v(64 * 64, 0.0);
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 20; ++i) v[j * 64 + i] = 1;
  const auto corner = halftone::quadtree_cells(halftone::integral_images(v, 64, 64), 64, 4, 0.04);
  std::set<double> corner_sizes;
  for (const auto& c : corner) corner_sizes.insert(c.size);
  EXPECT_EQ(corner_sizes, (std::set<double>{4, 8, 16, 32}));
}

TEST(GridCells, LatticeCountsAndDraws) {
  struct Row {
    double angle;
    bool interleave;
    double jitter;
    std::size_t cells;
  };
  // 600 x 400, cell 16: n = 23, 47 x 47 lattice points.
  const std::vector<Row> rows = {
      {0, false, 0, 37 * 25},
      {90, false, 0, 25 * 37},
      {0, true, 0, 13 * 37 + 12 * 38},  // odd rows shifted by half a cell hold one more
      {0, false, 0.5, 0},               // jittered: count not fixed, draws are
  };
  const auto f = uniform(600, 400, 0.5);
  for (const Row& row : rows) {
    HalftoneOptions o;
    o.angle = row.angle;
    o.interleave = row.interleave;
    o.jitter = row.jitter;
    auto gen = rng::Pcg32::from_seed(7);
    const auto cells = halftone::grid_cells(f, o, 16, gen);
    if (row.cells) EXPECT_EQ(cells.size(), row.cells) << row.angle;
    auto expect = rng::Pcg32::from_seed(7);
    for (int k = 0; k < 2 * 47 * 47; ++k) expect.next_u32();
    EXPECT_EQ(gen.state, expect.state) << "two draws per lattice point, kept or not";
    for (const auto& c : cells) {
      EXPECT_EQ(c.size, 16);
      EXPECT_DOUBLE_EQ(c.darkness, 0.5);
    }
  }
  // Interleaved at 45 degrees: odd rows move half a cell along the turned rows.
  HalftoneOptions o;
  o.angle = 45;
  o.interleave = true;
  auto gen = rng::Pcg32::from_seed(1);
  const auto cells = halftone::grid_cells(uniform(600, 400, 1), o, 16, gen);
  const double c = std::cos(45 * 0.017453292519943295), s = std::sin(45 * 0.017453292519943295);
  auto has = [&](double lx, double ly) {
    const double x = c * lx - s * ly + 300, y = s * lx + c * ly + 200;
    for (const auto& cell : cells)
      if (std::abs(cell.x - x) < 1e-9 && std::abs(cell.y - y) < 1e-9) return true;
    return false;
  };
  EXPECT_TRUE(has(0, 0));
  EXPECT_TRUE(has(8, 16));
  EXPECT_TRUE(has(8, -16));
  EXPECT_FALSE(has(0, 16));
}

TEST(SortCells, BandsTopToBottomThenLeftToRight) {
  std::vector<StampCell> cells = {
      {5, 9, 1, 0.1},   // band 2
      {3, 4.5, 1, 0.2}, // band 1
      {0.0, 1, 1, 0.3}, // band 0
      {1, 3.9, 1, 0.4}, // band 0, right of the others
      {-0.0, 2, 1, 0.5},// band 0: -0 sorts before +0
      {3, 5, 1, 0.6},   // band 1, ties with the cell above: keeps its place
  };
  halftone::sort_cells(cells, 4);
  std::vector<double> order;
  for (const auto& c : cells) order.push_back(c.darkness);
  EXPECT_EQ(order, (std::vector<double>{0.5, 0.3, 0.4, 0.2, 0.6, 0.1}));
}

TEST(ScatterCells, OneCellPerSiteInside) {
  const auto f = columns({1, 0});  // 32 x 16, left half black
  const std::vector<voronoi::Point> pts = {{8, 4}, {24, 4}, {8, 12}, {24, 12}};
  const auto cells = halftone::scatter_cells(f, pts);
  ASSERT_EQ(cells.size(), 4u);
  const std::vector<double> darkness = {1, 0, 1, 0};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_DOUBLE_EQ(cells[i].x, pts[i].x);
    EXPECT_DOUBLE_EQ(cells[i].y, pts[i].y);
    EXPECT_NEAR(cells[i].size, std::sqrt(128.0), 1e-9);  // a quarter of 32 x 16
    EXPECT_NEAR(cells[i].darkness, darkness[i], 1e-9);
  }
}

HalftoneOptions quadtree_blocks() {
  HalftoneOptions o;
  o.max_cell = 16;  // roots of 16 on the 16-pixel columns: one cell each
  o.min_cell = 4;
  o.coverage = 1;
  o.rings = 1;
  return o;
}

TEST(ShapesPattern, RingsDarknessAndStampCycle) {
  // A 10 x 10 field of 0.5 with roots of 10: one cell of base scale 5; the
  // gap of a 1-pixel line is 1.5, so rings 4 draw scales 5 and 2 only.
  HalftoneOptions o;
  o.max_cell = 10;
  o.min_cell = 5;
  o.coverage = 1;
  o.rings = 4;
  const auto f = uniform(10, 10, 0.5);
  auto two = halftone::shapes({f, o, 1}, {}, no_points);
  ASSERT_TRUE(two.ok()) << two.message();
  EXPECT_EQ(two->strokes, 2u);
  EXPECT_EQ(two->nodes, 10u);
  EXPECT_EQ(two->d.rfind("M7.50 5.00C", 0), 0u) << two->d;
  EXPECT_NE(two->d.find("ZM6.00 5.00C"), std::string::npos) << two->d;

  // Three custom outlines over four cells, the first too light to draw: the
  // cycle still counts it, so the fourth cell takes the first stamp again.
  const std::vector<curve::BezPath> outlines = {curve::rect_path({0, 0, 16, 16}), curve::rect_path({0, 0, 32, 16}),
                                                curve::rect_path({0, 0, 16, 32})};
  HalftoneOptions c = quadtree_blocks();
  c.stamp = StampShape::custom;
  auto drawn = halftone::shapes({columns({0.03125, 1, 1, 1}), c, 1}, outlines, no_points);
  ASSERT_TRUE(drawn.ok()) << drawn.message();
  EXPECT_EQ(drawn->strokes, 3u);
  EXPECT_EQ(drawn->d,
            "M16.00 4.00L32.00 4.00L32.00 12.00L16.00 12.00Z"  // second stamp (wide) at (24, 8)
            "M36.00 0.00L44.00 0.00L44.00 16.00L36.00 16.00Z"  // third (tall) at (40, 8)
            "M48.00 0.00L64.00 0.00L64.00 16.00L48.00 16.00Z"); // first again at (56, 8)
}

TEST(ShapesPattern, SentencesAndLayouts) {
  struct Row {
    StampShape stamp;
    StampLayout layout;
    std::vector<curve::BezPath> outlines;
    const char* err;
  };
  curve::BezPath dot;
  dot.move_to({1, 1});
  const std::vector<Row> rows = {
      {StampShape::text, StampLayout::quadtree, {}, "type some text to use as the stamp"},
      {StampShape::text, StampLayout::grid, {dot}, "type some text to use as the stamp"},
      {StampShape::custom, StampLayout::quadtree, {}, "select one or more objects to use as the stamp"},
      // The stamp set is checked before the points are placed.
      {StampShape::custom, StampLayout::scatter, {dot}, "select one or more objects to use as the stamp"},
      {StampShape::circle, StampLayout::scatter, {}, "no points here"},
  };
  const auto f = uniform(64, 48, 0.7);
  for (const Row& row : rows) {
    HalftoneOptions o;
    o.stamp = row.stamp;
    o.layout = row.layout;
    auto r = halftone::shapes({f, o, 1}, row.outlines, no_points);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), row.err);
  }
  // A white field draws nothing under every layout.
  for (StampLayout layout : {StampLayout::quadtree, StampLayout::grid}) {
    HalftoneOptions o;
    o.layout = layout;
    auto r = halftone::shapes({uniform(64, 48, 0), o, 1}, {}, no_points);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->nodes, 0u);
    EXPECT_TRUE(r->d.empty());
  }
}

TEST(ShapesPattern, SameSeedSameDrawing) {
  const auto f = checkerboard(96, 64);
  HalftoneOptions o;
  o.layout = StampLayout::grid;
  o.cell = 8;
  o.jitter = 0.6;
  o.random_angle = 30;
  o.stamp = StampShape::star;
  auto a = halftone::shapes({f, o, 1}, {}, no_points);
  auto b = halftone::shapes({f, o, 1}, {}, no_points);
  o.rng_seed = 2;
  auto other = halftone::shapes({f, o, 1}, {}, no_points);
  ASSERT_TRUE(a.ok() && b.ok() && other.ok());
  EXPECT_FALSE(a->d.empty());
  EXPECT_EQ(a->d, b->d);
  EXPECT_NE(a->d, other->d);
}

TEST(ShapesPattern, ThroughTheRenderer) {
  HalftoneOptions o;  // shapes, quadtree, circle
  auto white = halftone::render_halftone(testimg::png(testimg::solid(40, 30, 255, 255, 255)), o, {});
  ASSERT_FALSE(white.ok());
  EXPECT_EQ(white.message(), halftone::nothing_to_draw);
  auto grey = halftone::render_halftone(testimg::png(testimg::solid(40, 30, 100, 100, 100)), o, {});
  ASSERT_TRUE(grey.ok()) << grey.message();
  EXPECT_GT(grey->strokes, 0u);
  EXPECT_EQ(grey->nodes, 5 * grey->strokes);  // circles only
}

}  // namespace
