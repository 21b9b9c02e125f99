/*
 * Tests joining open paths into chains and welding overlapping outlines into one. The joining
 * cases first work on bare subpaths, with a tolerance for how far apart ends may lie, then on
 * document objects, where transforms are applied before ends are compared. The welding cases start
 * from the test that decides whether outlines meet at all, then check what the merged objects look
 * like. Both kinds of call replace or rewrite their sources only on success, and report back when
 * there was nothing to do.
 */
#include <gtest/gtest.h>

#include "cutting_fixture.h"

#include "zarvik-core/geom/path.h"
#include "zarvik-editor/cutting/join.h"
#include "zarvik-editor/cutting/weld.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/edit/styles.h"

namespace {

using cutting_tests::Fixture;

// Takes just the first subpath, so each string should describe a single piece.
model::SubPath sub(std::string_view d) { return edit::read_path_data(d)->subpaths.at(0); }

TEST(JoinTest, ChainsFollowTheNearestEndAndCloseWithinTheTolerance) {
  struct Row {
    std::vector<const char*> pieces;
    double tolerance;
    const char* joined;
    std::uint32_t chains, closed;
  };
  // The first piece seeds the chain and sets its direction; others are turned round where needed,
  // as M5 10 L10 0 is. In the nearest-end row the gaps are 0.3 and 0.1, both within 1, and the
  // later piece wins. The joint stays at the chain's own point, (10, 0), not at the piece's 10.1
  // or halfway between.
  const std::vector<Row> rows = {
      // Three sides of a triangle, one reversed: one closed outline.
      {{"M0 0 L10 0", "M5 10 L10 0", "M5 10 L0 0"}, 0, "M0,0 L10,0 L5,10 L0,0 Z", 1, 1},
      // Ends 0.5 apart stay open at tolerance 0.4, sew at 0.5.
      {{"M0 0 L10 0", "M10.5 0 L20 0"}, 0.4, "M0,0 L10,0 M10.5,0 L20,0", 2, 0},
      {{"M0 0 L10 0", "M10.5 0 L20 0"}, 0.5, "M0,0 L10,0 L20,0", 1, 0},
      // Nothing fits at the end: the chain grows at its start.
      {{"M10 0 L20 0", "M0 0 L10 0"}, 0, "M0,0 L10,0 L20,0", 1, 0},
      // The nearer of two candidates wins even when it comes later.
      {{"M0 0 L10 0", "M10.3 0 L20 5", "M10.1 0 L20 0"}, 1, "M0,0 L10,0 L20,0 M10.3,0 L20,5", 2, 0},
      // A non-number tolerance counts as 0.
      {{"M0 0 L10 0", "M10 0 L20 0"}, NAN, "M0,0 L10,0 L20,0", 1, 0},
  };
  for (const Row& r : rows) {
    std::vector<model::SubPath> pieces;
    for (const char* p : r.pieces) pieces.push_back(sub(p));
    cutting::Chains c = cutting::join_pieces(pieces, r.tolerance);
    EXPECT_EQ(path::to_svg_data(model::VectorPath{c.chains}), r.joined) << r.joined;
    EXPECT_EQ(c.chains.size(), r.chains) << r.joined;
    EXPECT_EQ(c.closed, r.closed) << r.joined;
  }
}

TEST(JoinTest, TheJointKeepsTheChainsIncomingAndThePiecesOutgoingHandle) {
  cutting::Chains c = cutting::join_pieces({sub("M0 0 C0 5 10 5 10 0"), sub("M10 0 C10 -5 20 -5 20 0")}, 0);
  ASSERT_EQ(c.chains.size(), 1u);
  const model::Anchor& joint = c.chains[0].anchors.at(1);
  EXPECT_EQ(joint.handle_in, (model::Point{10, 5}));
  EXPECT_EQ(joint.handle_out, (model::Point{10, -5}));
}

TEST(JoinTest, JoinedObjectReplacesTheSourcesOnTopInArtboardCoordinates) {
  Fixture f;
  auto a = f.path("M0 0 L10 0");
  auto b = f.path("M0 0 L10 0");
  edit::set_object_transform(f.doc, b, {1, 0, 0, 1, 10, 0});
  auto closed = f.path("M50 50 L60 50 L60 60 Z");
  // A closed outline has no free ends, so on its own it gives nothing to join and stays in the
  // document.
  EXPECT_FALSE(cutting::join_paths(f.doc, {closed}, 1).has_value());
  auto j = cutting::join_paths(f.doc, {a, b, closed, 999}, 0);
  ASSERT_TRUE(j);
  // Only open pieces are counted: the closed triangle is carried into the result and its source
  // removed, but it adds to neither pieces, chains nor closed. The unknown id is skipped.
  EXPECT_EQ(cutting::joined_json(*j), "{\"id\":" + std::to_string(j->id) + ",\"pieces\":2,\"chains\":1,\"closed\":0}");
  // Both lines have the same local data; they meet only because the second is shifted by 10, so
  // the ends must be compared after the transforms.
  EXPECT_EQ(f.d(j->id), "M0,0 L10,0 L20,0 M50,50 L60,50 L60,60 L50,50 Z");
  EXPECT_EQ(f.ed.find(j->id)->name, "Joined");
  EXPECT_EQ(f.ed.find(j->id)->transform, model::kIdentity);
  EXPECT_EQ(f.doc.layers.back().objects.at(0).id, j->id);
  for (auto id : {a, b, closed}) EXPECT_EQ(f.ed.find(id), nullptr);
}

TEST(WeldTest, CrossingTestCountsProperTouchingAndCollinearContacts) {
  struct Row {
    const char* d;
    bool crosses;
  };
  // Any contact counts, even a single shared corner at (10, 10). In the last row the bounding
  // boxes share x = 10 for y 9..10, but the first triangle's slanted edge is far from (10, 9), so
  // comparing boxes alone would be wrong.
  const std::vector<Row> rows = {
      {"M0 0 L10 0 L10 10 L0 10 Z M5 5 L15 5 L15 15 L5 15 Z", true},
      {"M0 0 L10 0 L10 10 L0 10 Z M10 0 L20 0 L20 10 L10 10 Z", true},     // shared edge
      {"M0 0 L10 0 L10 10 L0 10 Z M10 10 L20 10 L20 20 L10 20 Z", true},   // corners touch
      {"M0 0 L10 0 L10 10 L0 10 Z M2 2 L2 8 L8 8 L8 2 Z", false},          // counter inside
      {"M0 0 L10 0 L10 10 L0 10 Z M20 0 L30 0 L30 10 L20 10 Z", false},
      {"M0 0 L10 0 L0 10 Z M10 9 L20 9 L20 20 Z", false},                  // boxes meet, edges miss
  };
  for (const Row& r : rows)
    EXPECT_EQ(cutting::rings_cross(cutting::subpath_rings(*edit::read_path_data(r.d))), r.crosses) << r.d;
}

TEST(WeldTest, OverlappingLettersMergeAndCountersStayHoles) {
  Fixture f;
  // Two rings, each with a counter wound the other way, overlapping.
  auto id = f.path(
      "M0 0 L0 30 L30 30 L30 0 Z M10 10 L20 10 L20 20 L10 20 Z "
      "M25 0 L25 30 L55 30 L55 0 Z M35 10 L45 10 L45 20 L35 20 Z");
  edit::set_fill(f.doc, id, "#000000");
  ASSERT_TRUE(cutting::weld_self(f.doc, id));
  EXPECT_EQ(f.vp(id).subpaths.size(), 3u);  // one outline, two counters
  // x 27 lies in the overlap of 25..30, where both outlines cover the point; it must stay solid.
  // The next two points are in the counters.
  EXPECT_TRUE(f.ed.hit_test(27, 15, 0).has_value());
  EXPECT_FALSE(f.ed.hit_test(15, 15, 0).has_value());
  EXPECT_FALSE(f.ed.hit_test(40, 15, 0).has_value());

  auto apart = f.path("M100 0 L110 0 L110 10 Z M102 1 L108 1 L108 7 Z");
  const std::string before = f.d(apart);
  // The inner triangle lies wholly inside the outer one without touching it, so there is nothing
  // to weld and the data must not be rewritten.
  EXPECT_FALSE(cutting::weld_self(f.doc, apart));
  EXPECT_EQ(f.d(apart), before);
}

TEST(WeldTest, UnionAllNeedsTwoObjectsAndTakesTheFirstsPaint) {
  Fixture f;
  auto a = edit::add_rect(f.doc, 0, 0, 10, 10);
  auto b = edit::add_rect(f.doc, 5, 5, 10, 10);
  f.ed.find(b);
  edit::set_fill(f.doc, a, "#ff0000");
  // One existing object is not enough: the unknown id does not count towards the two, and the
  // first object survives for the next call.
  EXPECT_FALSE(cutting::union_all(f.doc, {a, 999}).has_value());
  auto u = cutting::union_all(f.doc, {a, b});
  ASSERT_TRUE(u);
  const model::Object* o = f.ed.find(*u);
  EXPECT_EQ(o->name, "Union");
  EXPECT_EQ(o->style.fill->color, (model::Color{255, 0, 0, 255}));
  EXPECT_EQ(f.vp(*u).subpaths.size(), 1u);
  // The squares span 0..10 and 5..15. Three corners of each remain and the edges cross at (10, 5)
  // and (5, 10), which makes 8.
  EXPECT_EQ(f.vp(*u).subpaths[0].anchors.size(), 8u);
  EXPECT_EQ(f.ed.find(a), nullptr);
}

}  // namespace
