/*
 * Creates offset outlines with cutting::offset_object and checks the shape, paint and place in the
 * document of the new object. Most tests start from a 10 px square, whose offset can be worked out
 * by hand, and measure the result by its anchors. The source is never altered; the copy goes onto
 * a new layer. Input that can give no outline yields an empty optional and adds no layer.
 */
#include <gtest/gtest.h>

#include "cutting_fixture.h"

#include <algorithm>
#include <cmath>

#include "zarvik-editor/cutting/offset.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/edit/styles.h"

namespace offset_test {

using cutting_tests::Fixture;

constexpr const char* kSquare = "M0 0 L10 0 L10 10 L0 10 Z";

struct Box {
  double x0, y0, x1, y1;
};

// Looks at anchor points only, not at curve handles, so the box is exact just for straight-sided
// paths; the tests use it with miter joins. A path without anchors returns the inverted starting
// box.
Box anchor_box(const model::VectorPath& p) {
  Box b{1e300, 1e300, -1e300, -1e300};
  for (const auto& s : p.subpaths)
    for (const auto& a : s.anchors) {
      b.x0 = std::min(b.x0, a.point.x), b.y0 = std::min(b.y0, a.point.y);
      b.x1 = std::max(b.x1, a.point.x), b.y1 = std::max(b.y1, a.point.y);
    }
  return b;
}

std::size_t anchor_count(const model::VectorPath& p) {
  std::size_t n = 0;
  for (const auto& s : p.subpaths) n += s.anchors.size();
  return n;
}

TEST(OffsetTest, MiterOfASquareAddsOffsetWithSquareCornersAndKeepsTheSource) {
  Fixture f;
  auto src = f.path(kSquare);
  const std::string before = f.d(src);
  const std::size_t layers = f.doc.layers.size();
  // The square from 0 to 10 grows by 2 on each side, so it runs from -2 to 12, and a miter join
  // keeps it at four anchors.
  auto id = cutting::offset_object(f.doc, src, 2, "miter", false);
  ASSERT_TRUE(id.has_value());
  const model::Object* o = f.ed.find(*id);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name, "Offset");
  EXPECT_EQ(o->transform, model::kIdentity);
  // Exactly one layer is added, on top, and the new object is the last one on it.
  EXPECT_EQ(f.doc.layers.size(), layers + 1);
  EXPECT_EQ(f.doc.layers.back().objects.back().id, *id);
  const auto& p = f.vp(*id);
  ASSERT_EQ(p.subpaths.size(), 1u);
  EXPECT_EQ(p.subpaths[0].anchors.size(), 4u);
  const Box b = anchor_box(p);
  EXPECT_NEAR(b.x0, -2, 1e-3);
  EXPECT_NEAR(b.y0, -2, 1e-3);
  EXPECT_NEAR(b.x1, 12, 1e-3);
  EXPECT_NEAR(b.y1, 12, 1e-3);
  EXPECT_EQ(f.d(src), before);
}

TEST(OffsetTest, JoinTextPicksTheCornersAndUnknownTextMeansRound) {
  Fixture f;
  auto src = f.path(kSquare);
  auto round = cutting::offset_object(f.doc, src, 2, "round", false);
  ASSERT_TRUE(round.has_value());
  const model::VectorPath rounded = f.vp(*round);
  // A bevel turns each of the four corners into two anchors, 8 in all. Round corners need more
  // than that, which tells the two joins apart.
  EXPECT_GT(anchor_count(rounded), 8u);
  struct Row {
    const char* join;
    std::size_t anchors;  // 0: the same path as "round"
  };
  // Join names are matched exactly, upper and lower case included: "Miter" falls back to round
  // just as an unknown or empty text does.
  const std::vector<Row> rows = {{"miter", 4}, {"bevel", 8}, {"zigzag", 0}, {"", 0}, {"Miter", 0}};
  for (const Row& r : rows) {
    auto id = cutting::offset_object(f.doc, src, 2, r.join, false);
    ASSERT_TRUE(id.has_value()) << r.join;
    if (r.anchors == 0)
      EXPECT_EQ(f.vp(*id), rounded) << r.join;
    else
      EXPECT_EQ(anchor_count(f.vp(*id)), r.anchors) << r.join;
  }
}

TEST(OffsetTest, PaintIsTheSourceStrokeUnfilledOrAThinBlackLine) {
  Fixture f;
  auto dashed = f.path(kSquare);
  edit::set_fill(f.doc, dashed, "#00ff00");
  edit::set_stroke(f.doc, dashed, "#ff0000", 3);
  edit::set_stroke_dash(f.doc, dashed, {4, 2});
  // Dash and alignment are set so that the comparison covers the whole stroke and not only its
  // colour and width.
  edit::set_stroke_align(f.doc, dashed, "inside");
  auto bare = f.path(kSquare);
  edit::clear_stroke(f.doc, bare);
  for (auto src : {dashed, bare}) {
    auto id = cutting::offset_object(f.doc, src, 1, "miter", false);
    ASSERT_TRUE(id.has_value());
    const model::Object* o = f.ed.find(*id);
    const model::Object* s = f.ed.find(src);
    EXPECT_FALSE(o->style.fill.has_value());
    ASSERT_TRUE(o->style.stroke.has_value());
    // A stroke on the source is taken over unchanged. Without one the offset would be invisible,
    // as it never has a fill, so it gets a black line of 0.25.
    if (s->style.stroke) {
      EXPECT_EQ(*o->style.stroke, *s->style.stroke);
    } else {
      EXPECT_EQ(o->style.stroke->width, 0.25);
      EXPECT_EQ(o->style.stroke->color, (model::Color{0, 0, 0, 255}));
    }
    EXPECT_EQ(o->origin, s->origin);
  }
}

TEST(OffsetTest, WorksOnTheArtboardOutlineBlackoutFillsHolesAndCollapseGivesNothing) {
  Fixture f;
  auto moved = f.path(kSquare);
  // The square covers 50 to 70 on the page, and an offset of 2 gives 48 to 72. Were it applied
  // before the scaling, the result would be 46 to 74.
  edit::set_object_transform(f.doc, moved, model::Transform{2, 0, 0, 2, 50, 50});
  auto grown = cutting::offset_object(f.doc, moved, 2, "miter", false);
  ASSERT_TRUE(grown.has_value());
  const Box b = anchor_box(f.vp(*grown));
  EXPECT_NEAR(b.x0, 48, 1e-3);
  EXPECT_NEAR(b.x1, 72, 1e-3);

  // The hole runs from 5 to 15 and an offset of 1 narrows it to 6 to 14, so it survives as a
  // second subpath unless blackout drops it.
  auto ring = f.path("M0 0 L20 0 L20 20 L0 20 Z M5 5 L5 15 L15 15 L15 5 Z");
  auto open = cutting::offset_object(f.doc, ring, 1, "miter", false);
  auto filled = cutting::offset_object(f.doc, ring, 1, "miter", true);
  ASSERT_TRUE(open && filled);
  EXPECT_EQ(f.vp(*open).subpaths.size(), 2u);
  EXPECT_EQ(f.vp(*filled).subpaths.size(), 1u);

  auto thin = f.path("M0 0 L40 0 L40 4 L0 4 Z");
  // Counted after the thin bar is added, so that the final check sees only layers left behind by
  // the failed calls.
  const std::size_t with_thin = f.doc.layers.size();
  // Shrinking by 3 from both sides needs more than 6 px, but the bar is 4 px high, so nothing
  // remains. Zero, NaN and an unknown id are turned down in the same way.
  EXPECT_FALSE(cutting::offset_object(f.doc, thin, -3, "round", false).has_value());
  EXPECT_FALSE(cutting::offset_object(f.doc, thin, 0, "round", false).has_value());
  EXPECT_FALSE(cutting::offset_object(f.doc, thin, std::nan(""), "round", false).has_value());
  EXPECT_FALSE(cutting::offset_object(f.doc, 9999, 2, "round", false).has_value());
  EXPECT_EQ(f.doc.layers.size(), with_thin);
}

}  // namespace offset_test
