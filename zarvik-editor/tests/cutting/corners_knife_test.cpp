/*
 * Exercises corner finding, corner shaping and knife cuts on path objects. Corners are addressed
 * by subpath and anchor index, and the shaping calls take such pairs along with a size in artboard
 * units. The knife tests start from crossing parameters on single segments, then check how whole
 * objects split into pieces, where these land in the stacking order and which transform they
 * carry.
 */
#include <gtest/gtest.h>

#include "cutting_fixture.h"

#include <cmath>

#include "zarvik-core/geom/path.h"
#include "zarvik-editor/cutting/corners.h"
#include "zarvik-editor/cutting/knife.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/editor/editor.h"

namespace {

using cutting_tests::Fixture;

// The result is a flat list of subpath and anchor index pairs: {0, 1, 0, 2} means anchors 1 and 2
// of subpath 0. The ends of an open path have only one segment and so cannot turn. In the smooth
// row, S mirrors the handle (10, 5) about (10, 0) to (10, -5), so the direction carries on
// unchanged.
TEST(CornersTest, CornerListTakesClosedAnchorsAndInnerOpenOnesThatTurn) {
  struct Row {
    const char* d;
    std::vector<double> corners;
  };
  const std::vector<Row> rows = {
      {"M0 0 L10 0 L10 10 L0 10 Z", {0, 0, 0, 1, 0, 2, 0, 3}},
      {"M0 0 L10 0 L10 10 L20 10", {0, 1, 0, 2}},
      {"M0 0 L5 0 L10 0", {}},  // straight on: no corner
      {"M0 0 C0 5 10 5 10 0 S20 -5 20 0", {}},  // smooth join
      {"M0 0 L10 0 L10 10 Z M20 0 L30 0 L30 10", {0, 0, 0, 1, 0, 2, 1, 1}},
  };
  for (const Row& r : rows) {
    Fixture f;
    EXPECT_EQ(cutting::corner_list(f.doc, f.path(r.d)), r.corners) << r.d;
  }
  Fixture f;
  EXPECT_TRUE(cutting::corner_list(f.doc, 999).empty());
}

TEST(CornersTest, PairsDropNegativeAndFractionalMembersAndAnOddTail) {
  const corner::Selection want = {{0, 2}, {1, 0}};
  // Numbers are paired before they are checked, so a bad member drops its whole pair and the later
  // ones stay aligned: (-1, 3) and (0.5, 1) go, (1, 0) survives, and the lone 7 is ignored.
  EXPECT_EQ(cutting::corner_pairs({0, 2, -1, 3, 0.5, 1, 1, 0, 7}), want);
}

TEST(CornersTest, FilletIsMeasuredOnTheArtboardAndTheTransformStays) {
  Fixture f;
  auto id = f.path("M0 0 L10 0 L10 10 L0 10 Z");
  const model::Transform scaled{2, 0, 0, 2, 50, 50};
  edit::set_object_transform(f.doc, id, scaled);
  ASSERT_EQ(cutting::shape_corners(f.doc, id, {{0, 1}}, corner::CornerStyle::round, 4), 1u);
  EXPECT_EQ(f.ed.find(id)->transform, scaled);
  // Radius 4 on the artboard is 2 in the object's own units: the arc starts
  // 2 back along the edge.
  const auto& anchors = f.vp(id).subpaths[0].anchors;
  // One corner of four becomes the two ends of an arc, hence 5 anchors: (8, 0) and (10, 2) replace
  // (10, 0).
  ASSERT_EQ(anchors.size(), 5u);
  EXPECT_NEAR(anchors[1].point.x, 8, 1e-9);
  EXPECT_NEAR(anchors[2].point.y, 2, 1e-9);
  EXPECT_TRUE(anchors[1].handle_out.has_value());
}

TEST(CornersTest, NothingChangesForBadSizesImagesOrDegenerateTransforms) {
  Fixture f;
  auto id = f.path("M0 0 L10 0 L10 10 Z");
  const std::string before = f.d(id);
  for (double size : {0.0, -1.0, double(NAN), double(INFINITY)})
    EXPECT_EQ(cutting::shape_corners(f.doc, id, {{0, 1}}, corner::CornerStyle::chamfer, size), 0u) << size;
  EXPECT_EQ(cutting::shape_corners(f.doc, id, {}, corner::CornerStyle::chamfer, 1), 0u);
  // The determinant is 1 * 0 - 0 * 0 = 0, so there is no inverse to carry an artboard size into
  // the object's own units.
  f.doc.layers.back().objects[0].transform = {1, 0, 0, 0, 0, 0};
  EXPECT_EQ(cutting::shape_corners(f.doc, id, {{0, 1}}, corner::CornerStyle::chamfer, 1), 0u);
  EXPECT_EQ(f.d(id), before);
}

TEST(CornersTest, RoundAllTurnsAPrimitiveIntoARoundedPath) {
  Fixture f;
  auto id = edit::add_rect(f.doc, 0, 0, 20, 10);
  ASSERT_TRUE(cutting::round_all_corners(f.doc, id, 3));
  // Reading it as a path also proves the conversion, since std::get throws if the geometry is
  // still a rectangle. Each of the 4 corners became 2 anchors.
  EXPECT_EQ(f.vp(id).subpaths[0].anchors.size(), 8u);
  // The arcs meet the edges smoothly, so no corners remain and a second call has nothing to do.
  EXPECT_TRUE(cutting::corner_list(f.doc, id).empty());
  EXPECT_FALSE(cutting::round_all_corners(f.doc, id, 3));  // nothing left to round
}

TEST(KnifeTest, CrossingsOnLinesAndCubics) {
  struct Row {
    corner::CornerSeg seg;
    curve::Point a, b;
    std::vector<double> ts;
  };
  using S = corner::CornerSeg;
  // On the cubic, y = 30t(1 - t), so y = 5 gives t(1 - t) = 1/6 and t = (1 ± sqrt(1/3)) / 2, about
  // 0.211 and 0.789.
  const std::vector<Row> rows = {
      {S::line({0, 0}, {10, 0}), {5, -5}, {5, 5}, {0.5}},
      {S::line({0, 0}, {10, 0}), {5, 1}, {5, 5}, {}},             // stops short
      {S::line({0, 0}, {10, 0}), {-5, 0}, {15, 0}, {}},           // collinear: no single crossing
      {S::line({0, 0}, {10, 0}), {10.000000001, -1}, {10.000000001, 1}, {1.0}},  // snapped onto the end
      {S::curve_of({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), {-1, 5}, {11, 5}, {0.2113248654, 0.7886751346}},
  };
  for (const Row& r : rows) {
    auto ts = cutting::line_crossings(r.seg, r.a, r.b);
    // The order of the crossings is not part of what is tested, so they are sorted before the
    // comparison.
    std::sort(ts.begin(), ts.end());
    ASSERT_EQ(ts.size(), r.ts.size());
    for (std::size_t i = 0; i < ts.size(); ++i) EXPECT_NEAR(ts[i], r.ts[i], 1e-9);
  }
}

TEST(KnifeTest, CutsClosedAndOpenPathsIntoPiecesInTheSourcesPlace) {
  Fixture f;
  auto below = edit::add_rect(f.doc, 200, 200, 5, 5);
  auto square = f.path("M0 0 L10 0 L10 10 L0 10 Z");
  auto above = edit::add_rect(f.doc, 300, 300, 5, 5);
  f.ed.find(square);
  auto ids = cutting::knife_cut(f.doc, {5, -5}, {5, 15}, {square, below, above});
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(f.ed.find(square), nullptr);
  EXPECT_EQ(f.d(ids[0]), "M5,0 L10,0 L10,10 L5,10");
  // The second piece runs through the outline's original start at (0, 0), so that point does not
  // split it further. Both pieces are open: the cut edge is not drawn in.
  EXPECT_EQ(f.d(ids[1]), "M5,10 L0,10 L0,0 L5,0");
  // Stacking: below, the pieces, above.
  std::vector<std::uint64_t> order;
  for (const auto& l : f.doc.layers)
    for (const auto& o : l.objects) order.push_back(o.id);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{below, ids[0], ids[1], above}));

  auto line = f.path("M0 50 L100 50");
  auto open = cutting::knife_cut(f.doc, {30, 0}, {30, 100}, {line});
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(f.d(open[0]), "M0,50 L30,50");
  EXPECT_EQ(f.d(open[1]), "M30,50 L100,50");
}

TEST(KnifeTest, CurvesStayCurvesAndTheTransformIsRespected) {
  Fixture f;
  auto id = edit::add_ellipse(f.doc, 0, 0, 10, 10);
  edit::set_object_transform(f.doc, id, {1, 0, 0, 1, 100, 0});
  // The knife is given in artboard units: x = 100 there is x = 0 in the ellipse's own units, so
  // the pieces start at (0, ±10) locally and keep the shift of 100.
  auto ids = cutting::knife_cut(f.doc, {100, -20}, {100, 20}, {id});
  ASSERT_EQ(ids.size(), 2u);
  for (auto piece : ids) {
    EXPECT_EQ(f.ed.find(piece)->transform, (model::Transform{1, 0, 0, 1, 100, 0}));
    const auto& sp = f.vp(piece).subpaths.at(0);
    EXPECT_FALSE(sp.closed);
    EXPECT_TRUE(sp.anchors.front().handle_out.has_value());
    EXPECT_NEAR(std::fabs(sp.anchors.front().point.x), 0, 1e-9);
    EXPECT_NEAR(std::fabs(sp.anchors.front().point.y), 10, 1e-9);
  }
}

TEST(KnifeTest, MissesZeroLengthAndUnselectedLockedObjectsCutNothing) {
  Fixture f;
  auto square = f.path("M0 0 L10 0 L10 10 L0 10 Z");
  const std::string before = f.d(square);
  EXPECT_TRUE(cutting::knife_cut(f.doc, {50, 0}, {50, 10}, {square}).empty());
  EXPECT_TRUE(cutting::knife_cut(f.doc, {5, 5}, {5, 5}, {square}).empty());
  edit::set_object_locked(f.doc, square, true);
  // An empty id list means the whole document, and there a locked object is passed over. The same
  // call cuts it once it is unlocked.
  EXPECT_TRUE(cutting::knife_cut(f.doc, {5, -5}, {5, 15}, {}).empty());
  EXPECT_EQ(f.d(square), before);
  edit::set_object_locked(f.doc, square, false);
  EXPECT_EQ(cutting::knife_cut(f.doc, {5, -5}, {5, 15}, {}).size(), 2u);
}

TEST(KnifeTest, AnUncutSubpathStaysTogetherAsOnePiece) {
  Fixture f;
  auto id = f.path("M0 0 L10 0 L10 10 L0 10 Z M50 0 L60 0 L60 10 Z");
  auto ids = cutting::knife_cut(f.doc, {5, -5}, {5, 15}, {id});
  // The square gives two open pieces and the untouched triangle follows as a third, still closed.
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(f.d(ids[2]), "M50,0 L60,0 L60,10 L50,0 Z");
}

}  // namespace
