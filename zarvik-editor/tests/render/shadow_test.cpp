#include "zarvik-editor/render/shadow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "path_builders.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"

namespace shadow_test {

using model::ShadowKind;
using model::ShadowMeta;

ShadowMeta meta(ShadowKind kind, double expand = 0, double round = 0) {
  ShadowMeta m;
  m.kind = kind;
  m.expand = expand;
  m.round = round;
  return m;
}

curve::Rect box(const model::VectorPath& p) { return curve::bounding_box(path::to_bezpath(p)).value(); }

void expect_box(const model::VectorPath& p, curve::Rect want, double tol = 1e-9) {
  auto b = box(p);
  EXPECT_NEAR(b.x0, want.x0, tol);
  EXPECT_NEAR(b.y0, want.y0, tol);
  EXPECT_NEAR(b.x1, want.x1, tol);
  EXPECT_NEAR(b.y1, want.y1, tol);
}

double polygon_area(const model::VectorPath& p) {
  double a = 0;
  for (const auto& sub : p.subpaths) a += testpaths::signed_area(sub);
  return std::fabs(a);
}

const model::VectorPath kSquare = testpaths::of({testpaths::square(0, 0, 10)});

TEST(ShadowTest, WhichSettingsDraw) {
  struct Row {
    ShadowMeta m;
    bool draws;
  };
  const double nan = std::nan("");
  const std::vector<Row> rows = {
      {meta(ShadowKind{ShadowKind::Drop{0, 0}}), false},
      {meta(ShadowKind{ShadowKind::Drop{0, 0}}, 2), true},
      {meta(ShadowKind{ShadowKind::Drop{1e-7, 0}}), false},
      {meta(ShadowKind{ShadowKind::Drop{nan, 5}}), false},
      {meta(ShadowKind{ShadowKind::Drop{nan, 5}}, nan), false},
      {meta(ShadowKind{ShadowKind::Block{0, 3}}), true},
      {meta(ShadowKind{ShadowKind::Cast{30, 0}}), false},
      {meta(ShadowKind{ShadowKind::Cast{30, -0.5}}), true},
      {meta(ShadowKind{ShadowKind::Cast{nan, 1}}), false},
      {meta(ShadowKind{ShadowKind::Cast{0, 0}}, 1e-6), false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(shadow::draws(rows[i].m), rows[i].draws) << "row " << i;
    EXPECT_EQ(!shadow::shadow_pieces(kSquare, rows[i].m).empty(), rows[i].draws) << "row " << i;
  }
}

TEST(ShadowTest, DropMovesAndGrows) {
  auto moved = shadow::shadow_pieces(kSquare, meta(ShadowKind{ShadowKind::Drop{6, -4}}));
  ASSERT_EQ(moved.size(), 1u);
  expect_box(moved[0], {6, -4, 16, 6});
  // No move, expand 2: one piece 2 px larger on every side.
  auto grown = shadow::shadow_pieces(kSquare, meta(ShadowKind{ShadowKind::Drop{0, 0}}, 2));
  ASSERT_EQ(grown.size(), 1u);
  expect_box(grown[0], {-2, -2, 12, 12}, 1e-3);
  // Round 3 turns the corners into arcs before the move.
  auto rounded = shadow::shadow_pieces(kSquare, meta(ShadowKind{ShadowKind::Drop{1, 1}}, 0, 3));
  ASSERT_EQ(rounded.size(), 1u);
  EXPECT_NE(path::to_svg_data(rounded[0]).find('C'), std::string::npos);
  expect_box(rounded[0], {1, 1, 11, 11}, 1e-6);
}

TEST(ShadowTest, BlockSweepsTheOutlineAlongTheMove) {
  struct Row {
    ShadowKind::Block move;
    double expand;
    curve::Rect box;
    double area;
    double area_tol;
  };
  constexpr double pi = 3.141592653589793;
  const std::vector<Row> rows = {
      // Sharp corners: the hexagon (or rectangle) around both copies.
      {{10, 0}, 0, {0, 0, 20, 10}, 200, 1e-9},
      {{8, 6}, 0, {0, 0, 18, 16}, 100 + 8 * 10 + 6 * 10, 1e-9},
      {{-3, -4}, 0, {-3, -4, 10, 10}, 100 + 3 * 10 + 4 * 10, 1e-9},
      // Grown by 2: a 14 px square with quarter circles, swept 10 px (the
      // corner polygons lie inside their circles by up to 0.05 px).
      {{10, 0}, 2, {-2, -2, 22, 12}, 14 * 14 - (4 - pi) * 4 + 10 * 14, 0.4},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    auto pieces = shadow::shadow_pieces(kSquare, meta(ShadowKind{r.move}, r.expand));
    ASSERT_EQ(pieces.size(), 1u) << "row " << i;
    expect_box(pieces[0], r.box, 1e-3);
    EXPECT_NEAR(polygon_area(pieces[0]), r.area, r.area_tol) << "row " << i;
    ASSERT_EQ(pieces[0].subpaths.size(), 1u);
    EXPECT_TRUE(pieces[0].subpaths[0].closed);
  }
}

TEST(ShadowTest, BlockWallsAreStraightAlongTheMove) {
  // Moving diagonally, the corners (0, 10) and (10, 0) each appear once
  // unmoved and once moved: the two walls of the slab.
  auto pieces = shadow::shadow_pieces(kSquare, meta(ShadowKind{ShadowKind::Block{5, 5}}));
  ASSERT_EQ(pieces.size(), 1u);
  const auto& anchors = pieces[0].subpaths[0].anchors;
  auto count = [&](model::Point p) {
    return std::count_if(anchors.begin(), anchors.end(), [&](const model::Anchor& a) { return a.point == p; });
  };
  EXPECT_EQ(anchors.size(), 6u);
  for (model::Point p : {model::Point{0, 0}, {10, 0}, {0, 10}, {15, 5}, {5, 15}, {15, 15}}) EXPECT_EQ(count(p), 1);
}

TEST(ShadowTest, BlockGivesAPiecePerRing) {
  auto ring = testpaths::of({testpaths::square(0, 0, 40), testpaths::square(10, 10, 20)});
  auto pieces = shadow::shadow_pieces(ring, meta(ShadowKind{ShadowKind::Block{8, 6}}));
  EXPECT_EQ(pieces.size(), 2u);
  // A sliver below the flattening floor makes no ring and no piece.
  auto thin = testpaths::of({testpaths::polygon({{0, 0}, {1e-6, 0}, {0, 1e-6}})});
  EXPECT_TRUE(shadow::shadow_pieces(thin, meta(ShadowKind{ShadowKind::Block{8, 6}})).empty());
}

TEST(ShadowTest, CornerStepFollowsTheArcTolerance) {
  for (double e : {0.01, 0.05, 0.5, 2.0, 100.0, 1e6}) {
    EXPECT_NEAR(shadow::corner_step(e), 2 * std::acos(1 - std::min(0.05 / e, 1.0)), 1e-12) << e;
  }
  EXPECT_DOUBLE_EQ(shadow::corner_step(0), 3.141592653589793);
}

TEST(ShadowTest, CastLeansFromTheFoot) {
  struct Row {
    ShadowKind::Cast cast;
    curve::Rect box;
  };
  const std::vector<Row> rows = {
      {{0, 0.5, false}, {0, 5, 10, 10}},    // half height, standing on the foot
      {{0, 0.5, true}, {0, 10, 10, 15}},    // mirrored: falls below the foot
      {{45, 1, false}, {0, 0, 20, 10}},     // the top moves by tan(45) x height
      {{-45, 2, false}, {-10, -10, 10, 10}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto pieces = shadow::shadow_pieces(kSquare, meta(ShadowKind{rows[i].cast}));
    ASSERT_EQ(pieces.size(), 1u) << "row " << i;
    expect_box(pieces[0], rows[i].box, 1e-9);
  }
  // A flat base has no foot to lean from.
  auto flat = testpaths::of({testpaths::polygon({{0, 0}, {10, 0}}, false)});
  EXPECT_TRUE(shadow::shadow_pieces(flat, meta(ShadowKind{ShadowKind::Cast{30, 1}})).empty());
}

TEST(ShadowTest, ObjectWithoutShadowHasNoPieces) {
  model::Object o;
  o.geometry.value = kSquare;
  EXPECT_TRUE(shadow::shadow_pieces(o).empty());
  o.shadow = ShadowMeta{};  // a drop shadow of (6, 6)
  auto pieces = shadow::shadow_pieces(o);
  ASSERT_EQ(pieces.size(), 1u);
  expect_box(pieces[0], {6, 6, 16, 16});
}

// A spiky star (64 points, radii 100 and 1) grown far past its own size:
// the grown outline lies between the star's hull grown and that less the
// hull edges' sag, and it takes about the points of one circle, not one
// arc for every spike.
TEST(ShadowTest, FarGrownOutlineIsItsHullGrown) {
  model::Geometry star;
  star.value = model::Primitive{model::Primitive::Star{64, 100, 1}};
  const model::VectorPath outline = object_paths::geometry_vector_path(star);
  const double hull_inner = 100 * std::cos(std::acos(-1.0) / 64);
  struct Row {
    ShadowKind kind;
    double expand, round;
  };
  const Row rows[] = {
      {ShadowKind{ShadowKind::Drop{0, 0}}, 1e6, 0},
      {ShadowKind{ShadowKind::Drop{0, 0}}, 1e9, 1e9},
      {ShadowKind{ShadowKind::Drop{0, 0}}, 5e4, 0},
  };
  for (const Row& r : rows) {
    const auto pieces = shadow::shadow_pieces(outline, meta(r.kind, r.expand, r.round));
    ASSERT_EQ(pieces.size(), 1u) << r.expand;
    std::size_t anchors = 0;
    for (const auto& sub : pieces[0].subpaths) {
      anchors += sub.anchors.size();
      for (const auto& a : sub.anchors) {
        const double d = std::hypot(a.point.x, a.point.y) - r.expand;
        EXPECT_GT(d, hull_inner - 0.05) << r.expand << ": " << a.point.x << "," << a.point.y;
        EXPECT_LT(d, 100.05) << r.expand << ": " << a.point.x << "," << a.point.y;
      }
    }
    EXPECT_LE(anchors, 600u) << r.expand;
  }
}

// An object's pieces are those of its outline and shadow, whatever was asked
// for before: shapes and shadows that differ in one field, in turn and again.
TEST(ShadowTest, ObjectPiecesFollowTheirOwnShapeAndShadow) {
  auto object = [](double side, ShadowMeta m, model::Color color) {
    model::Object o;
    o.geometry.value = testpaths::of({testpaths::square(0, 0, side)});
    m.color = color;
    o.shadow = m;
    return o;
  };
  const ShadowMeta drop = meta(ShadowKind{ShadowKind::Drop{6, 6}}), grown = meta(ShadowKind{ShadowKind::Drop{6, 6}}, 2);
  const ShadowMeta block = meta(ShadowKind{ShadowKind::Block{6, 6}});
  const model::Object objects[] = {object(10, drop, {1, 2, 3, 4}), object(10, drop, {9, 9, 9, 9}),
                                   object(12, drop, {1, 2, 3, 4}), object(10, grown, {1, 2, 3, 4}),
                                   object(10, block, {1, 2, 3, 4}), object(10, meta(ShadowKind{ShadowKind::Drop{-0.0, 6}}), {})};
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < std::size(objects); ++i)
      EXPECT_EQ(shadow::shadow_pieces(objects[i]),
                shadow::shadow_pieces(object_paths::geometry_vector_path(objects[i].geometry), *objects[i].shadow))
          << "round " << round << ", object " << i;
}

// A block shadow's corner arcs share one budget of steps per ring: a spiky
// star grown far is drawn with about that many points, not a full budget
// for every corner, while a small square's corners keep their own steps.
TEST(ShadowTest, BlockCornersShareOneBudgetPerRing) {
  model::Geometry star;
  star.value = model::Primitive{model::Primitive::Star{64, 100, 1}};
  const model::VectorPath outline = object_paths::geometry_vector_path(star);
  struct Row {
    const model::VectorPath* outline;
    double expand;
    std::size_t most, least;
  };
  const Row rows[] = {
      {&outline, 1e9, shadow::kMaxRingSteps + 4 * 128, 128},
      {&outline, 1e6, shadow::kMaxRingSteps + 4 * 128, 128},
      {&kSquare, 2, 64, 16},
  };
  for (const Row& r : rows) {
    const auto pieces = shadow::shadow_pieces(*r.outline, meta(ShadowKind{ShadowKind::Block{3, 3}}, r.expand));
    ASSERT_FALSE(pieces.empty()) << r.expand;
    std::size_t anchors = 0;
    for (const auto& piece : pieces)
      for (const auto& sub : piece.subpaths) anchors += sub.anchors.size();
    EXPECT_LE(anchors, r.most) << r.expand;
    EXPECT_GE(anchors, r.least) << r.expand;
  }
}

}  // namespace shadow_test
