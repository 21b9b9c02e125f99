/*
 * Builds small stacks of overlapping shapes, runs cutting::knockout on them and measures what area
 * each object has left. Each test draws into its own Fixture, whose ids follow drawing order, and
 * reads areas, path data or whole objects back from the same document. An upper shape, grown by
 * the gap, is cut out of the one below it, so the expected areas follow from plain geometry. One
 * test compares path text with a stored golden file instead.
 */
#include "zarvik-editor/cutting/knockout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../golden.h"
#include "cutting_fixture.h"
#include "zarvik-core/geom/object_paths.h"

namespace {

using cutting_tests::Fixture;

TEST(KnockoutTest, ThreeColourStackAtGaps) {
  constexpr double kPi = std::numbers::pi;
  // With gap 1 the 20 x 20 top grows to 400 + 4 * 20 * 1 + pi = 483.14, so the middle keeps 3600 -
  // 483.14 = 3116.86. With gap -1 the cutter shrinks to 18 x 18 and a 1 px rim stays under the
  // top's edge.
  struct Row {
    double gap;
    double bottom, middle, top;
  };
  // Bottom 100 x 100, middle 60 x 60 on it, top 20 x 20 on the middle.
  const std::vector<Row> rows = {
      {0, 10000 - 3600, 3600 - 400, 400},
      {1, 10000 - (3600 + 240 + kPi), 3600 - (400 + 80 + kPi), 400},
      {-1, 10000 - 58 * 58, 3600 - 18 * 18, 400},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.gap);
    Fixture f;
    auto bottom = f.path("M0 0H100V100H0Z");
    auto middle = f.path("M20 20H80V80H20Z");
    auto top = f.path("M40 40H60V60H40Z");
    // The ids go in out of order on purpose: the result must come back from bottom to top as
    // stacked in the document.
    auto kept = cutting::knockout(f.doc, {top, bottom, middle}, r.gap);
    EXPECT_EQ(kept, (std::vector<std::uint64_t>{bottom, middle, top}));
    // Grown corners are polygon arcs, a little inside the true circle.
    EXPECT_NEAR(f.area(bottom), r.bottom, 0.2);
    EXPECT_NEAR(f.area(middle), r.middle, 0.2);
    EXPECT_NEAR(f.area(top), r.top, 0.2);
  }
}

TEST(KnockoutTest, TrimsOverhangsRemovesCoveredPiecesAndLeavesLoneOnesAlone) {
  Fixture f;
  auto base = f.path("M0 0H100V100H0Z");
  auto hidden = f.path("M200 0H210V10H200Z");
  auto over = f.path("M90 40H110V60H90Z");     // hangs off the base's right edge
  auto cover = f.path("M195 -5H215V15H195Z");  // covers `hidden` whole
  auto lone = f.path("M300 300H310V310H300Z");
  // Scaling by 2 makes any rewriting of this untouched object show up, because the whole object is
  // compared afterwards.
  f.obj(lone).transform = {2, 0, 0, 2, 5, 5};
  const model::Object lone_before = f.obj(lone);
  auto kept = cutting::knockout(f.doc, {base, hidden, over, cover, lone}, 0);
  EXPECT_EQ(kept, (std::vector<std::uint64_t>{base, over, cover, lone}));
  EXPECT_EQ(f.ed.find(hidden), nullptr);
  // Only x 90 to 100 of the 20 x 20 square lies on the base, so 10 * 20 = 200 is left, and the
  // base loses the same 200.
  EXPECT_NEAR(f.area(over), 200, 1e-6);
  EXPECT_NEAR(f.area(base), 10000 - 200, 1e-6);
  EXPECT_EQ(f.obj(over).transform, model::kIdentity);
  EXPECT_EQ(f.obj(lone), lone_before);
}

TEST(KnockoutTest, CurvesStayCurvesAndTooFewObjectsChangeNothing) {
  Fixture f;
  auto base = f.path("M0 0H100V100H0Z");
  auto disc = edit::add_ellipse(f.doc, 50, 50, 20, 20);
  const model::Document before = f.doc;
  EXPECT_TRUE(cutting::knockout(f.doc, {base}, 0).empty());
  // Id 999 names no object, so this call has one usable object and must change nothing, like the
  // call before it.
  EXPECT_TRUE(cutting::knockout(f.doc, {base, 999}, 0).empty());
  EXPECT_EQ(f.doc, before);
  // A NaN gap acts as zero: the base loses just the disc, pi * 20 * 20.
  cutting::knockout(f.doc, {base, disc}, std::nan(""));
  bool curved = false;
  for (const auto& sp : f.vp(base).subpaths)
    for (const auto& a : sp.anchors) curved = curved || a.handle_in || a.handle_out;
  EXPECT_TRUE(curved);
  EXPECT_NEAR(f.area(base), 10000 - std::numbers::pi * 400, 0.5);
}

}  // namespace

namespace {

TEST(KnockoutTest, GoldenThreeColourStackAtOneMillimetre) {
  Fixture f;
  auto bottom = edit::add_ellipse(f.doc, 100, 100, 80, 80);
  auto middle = f.path("M60 60H140V140H60Z");
  auto top = edit::add_ellipse(f.doc, 100, 100, 25, 25);
  const double mm = 96 / 25.4;
  ASSERT_EQ(cutting::knockout(f.doc, {bottom, middle, top}, mm).size(), 3u);
  golden::expect_golden(f.d(bottom) + "\n" + f.d(middle) + "\n" + f.d(top) + "\n", "knockout_stack.txt");
}

}  // namespace

namespace {

TEST(KnockoutTest, PrimitiveRectanglesInEitherDirection) {
  Fixture f;
  auto bottom = edit::add_rect(f.doc, 100, 100, 300, 300);
  auto middle = edit::add_rect(f.doc, 160, 160, 180, 180);
  auto top = f.path("M220 220V280H280V220Z");  // counter-clockwise on the page
  auto kept = cutting::knockout(f.doc, {bottom, middle, top}, 15);
  EXPECT_EQ(kept, (std::vector<std::uint64_t>{bottom, middle, top}));
  // The top grows from 60 to 90 px a side with corners of radius 15, so it removes 8100 - 193.1 =
  // 7906.9 from the middle's 32400.
  EXPECT_NEAR(f.area(middle), 180 * 180 - (90 * 90 - (4 - std::numbers::pi) * 15 * 15), 5);  // polygon arcs
  EXPECT_NEAR(f.area(top), 3600, 1e-6);
}

}  // namespace
