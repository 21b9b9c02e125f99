/*
 * Bends a small bar along a guide path and checks where its corners land. Distance along the bar
 * becomes distance along the guide, and distance from the bar's horizontal centre line becomes
 * distance to the side of the guide. warp_to_path changes the bar in place and returns whether it
 * did, so the tests read the same id again afterwards. The braced options are, in order, the
 * amount, whether to stretch over the full guide, the position, reverse and flip.
 */
#include <gtest/gtest.h>

#include "cutting_fixture.h"

#include <algorithm>
#include <cmath>

#include "zarvik-editor/cutting/warp.h"
#include "zarvik-editor/edit/objects.h"

namespace {

using cutting_tests::Fixture;

// 10 wide, 4 high, centred on y = 2.
constexpr const char* kBar = "M0 0 L10 0 L10 4 L0 4 Z";
constexpr const char* kStraightGuide = "M100 50 L200 50";

void expect_point(const model::Anchor& a, double x, double y, const std::string& what) {
  EXPECT_NEAR(a.point.x, x, 1e-6) << what;
  EXPECT_NEAR(a.point.y, y, 1e-6) << what;
}

TEST(WarpTest, AlongAStraightGuideWithoutFitItIsAPlacement) {
  struct Row {
    const char* position;
    double dx;  // the bar's left edge lands here
  };
  // The bar is 10 long on a guide of 100, so 90 is left over: none of it goes before the bar at
  // the start, half at the center (100 + 45) and all of it at the end. Unknown and empty names
  // count as the center.
  const std::vector<Row> rows = {{"start", 100}, {"center", 145}, {"end", 190}, {"middle", 145}, {"", 145}};
  for (const Row& r : rows) {
    Fixture f;
    auto bar = f.path(kBar);
    auto guide = f.path(kStraightGuide);
    ASSERT_TRUE(cutting::warp_to_path(f.doc, bar, guide, {1, false, r.position, false, false})) << r.position;
    const auto& sub = f.vp(bar).subpaths[0];
    // The guide's length of 100 gives steps of 0.5, so sides of 10 and 4 become 20 and 8 pieces,
    // and 2 * (20 + 8) = 56 anchors.
    EXPECT_TRUE(sub.closed);
    // Edges are resampled in steps of at most 0.005 of the guide's length.
    EXPECT_EQ(sub.anchors.size(), 56u) << r.position;
    for (const auto& a : sub.anchors) {
      const bool on_side = std::fabs(a.point.x - r.dx) < 1e-6 || std::fabs(a.point.x - r.dx - 10) < 1e-6;
      const bool on_top = std::fabs(a.point.y - 48) < 1e-6 || std::fabs(a.point.y - 52) < 1e-6;
      EXPECT_TRUE(on_side || on_top) << r.position << " " << a.point.x << "," << a.point.y;
    }
    expect_point(sub.anchors[0], r.dx, 48, r.position);
  }
}

TEST(WarpTest, FlipAndReverseEachTurnTheBarOverAndTogetherCancel) {
  struct Row {
    bool reverse, flip;
    double x, y;  // where the bar's first corner (0, 0) lands
  };
  // Flipping mirrors across the guide, so y goes from 48 to 52. Reversing is a half turn about the
  // bar's middle (105, 50), which moves both coordinates. With both, y is back at 48 but x stays
  // at 110.
  const std::vector<Row> rows = {
      {false, false, 100, 48}, {false, true, 100, 52}, {true, false, 110, 52}, {true, true, 110, 48}};
  for (const Row& r : rows) {
    Fixture f;
    auto bar = f.path(kBar);
    auto guide = f.path(kStraightGuide);
    ASSERT_TRUE(cutting::warp_to_path(f.doc, bar, guide, {1, false, "start", r.reverse, r.flip}));
    expect_point(f.vp(bar).subpaths[0].anchors[0], r.x, r.y,
                 std::string(r.reverse ? "reversed" : "") + (r.flip ? " flipped" : ""));
  }
}

TEST(WarpTest, AClosedGuideWrapsAndItsTangentRunsAcrossTheSeam) {
  // The bar straddles the guide (centred on y = 0) and is stretched over the
  // square's 400 px: both left corners and both right corners meet at its start.
  struct Row {
    const char* guide;
    double x0, y0;  // the top-left corner
    double x5, y5;  // the top-right corner (after five resampled steps)
  };
  const double h = std::sqrt(0.5);
  // At the seam the closed guide arrives heading up and leaves heading right, and the averaged
  // direction puts a point 1 to the side at (h, h) for both ends. The second guide returns to its
  // start without a Z and so counts as open: its start keeps the direction right, giving (0, 1),
  // and its end the direction up, giving (1, 0).
  const std::vector<Row> rows = {
      {"M0 0 L100 0 L100 100 L0 100 Z", h, h, h, h},
      {"M0 0 L100 0 L100 100 L0 100 L0 0", 0, 1, 1, 0},
  };
  for (const Row& r : rows) {
    Fixture f;
    auto bar = f.path("M0 1 L10 1 L10 -1 L0 -1 Z");
    auto guide = f.path(r.guide);
    ASSERT_TRUE(cutting::warp_to_path(f.doc, bar, guide, {1, true, "center", false, false})) << r.guide;
    const auto& anchors = f.vp(bar).subpaths[0].anchors;
    ASSERT_GT(anchors.size(), 5u);
    expect_point(anchors[0], r.x0, r.y0, r.guide);
    expect_point(anchors[5], r.x5, r.y5, r.guide);
  }
}

TEST(WarpTest, AmountZeroResamplesInPlaceAndDropsTheTransform) {
  Fixture f;
  auto bar = f.path(kBar);
  edit::set_object_transform(f.doc, bar, model::Transform{2, 0, 0, 2, 30, 40});
  auto guide = f.path(kStraightGuide);
  ASSERT_TRUE(cutting::warp_to_path(f.doc, bar, guide, {0, true, "center", false, false}));
  // The scale of 2 and the shift by (30, 40) now sit in the points themselves, which span 30 to 50
  // in x; keeping the transform as well would apply it twice.
  EXPECT_EQ(f.ed.find(bar)->transform, model::kIdentity);
  const auto& anchors = f.vp(bar).subpaths[0].anchors;
  EXPECT_GT(anchors.size(), 4u);
  expect_point(anchors[0], 30, 40, "amount 0");
  for (const auto& a : anchors) {
    EXPECT_GE(a.point.x, 30 - 1e-9);
    EXPECT_LE(a.point.x, 50 + 1e-9);
  }
}

TEST(WarpTest, NothingChangesForMissingObjectsBadAmountsOrDegenerateShapes) {
  Fixture f;
  auto bar = f.path(kBar);
  auto guide = f.path(kStraightGuide);
  auto dot = f.path("M5 5 L5 5");
  auto upright = f.path("M0 0 L0 10");
  const std::string before = f.d(bar);
  // In turn: no such guide, no such object, a guide without length, and a shape without width to
  // spread along the guide.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs = {{bar, 9999}, {9999, guide}, {bar, dot}, {upright, guide}};
  for (auto [id, g] : pairs) EXPECT_FALSE(cutting::warp_to_path(f.doc, id, g, {})) << id << " " << g;
  EXPECT_FALSE(cutting::warp_to_path(f.doc, bar, guide, {-0.5, true, "center", false, false}));
  EXPECT_EQ(f.d(bar), before);
  // A non-number counts as all the way, and more than all the way is clamped.
  Fixture g1, g2;
  auto b1 = g1.path(kBar), b2 = g2.path(kBar);
  ASSERT_TRUE(cutting::warp_to_path(g1.doc, b1, g1.path(kStraightGuide), {std::nan(""), true, "center", false, false}));
  ASSERT_TRUE(cutting::warp_to_path(g2.doc, b2, g2.path(kStraightGuide), {7, true, "center", false, false}));
  EXPECT_EQ(g1.d(b1), g2.d(b2));
  // The stretched bar takes up the whole guide, so "center" has nothing left to shift and the
  // corner lands at the guide's start.
  expect_point(g1.vp(b1).subpaths[0].anchors[0], 100, 48, "stretched");
}

}  // namespace
