/*
 * Drives the node edits on paths built from path text: moving, smoothing, inserting, deleting,
 * breaking, joining, reversing and closing. Every test starts with its own fixture, applies edits
 * through the document reference and reads the outcome back by object id through the editor.
 * Subpath and anchor arguments are positions, not ids, so an insert, delete, break or join changes
 * what later indices in the same test refer to.
 */
#include "zarvik-editor/edit/nodes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/editor/editor.h"

namespace {

using editor::Editor;
using model::Point;

// The document reference points into the editor beside it, so the editor must be declared first,
// and a copied fixture would still edit the original's document.
struct Fixture {
  Editor ed{500, 500};
  model::Document& doc = ed.document_mut();
  // A path object from data, returning its id.
  std::uint64_t path(std::string_view d) {
    auto id = edit::create_path(doc);
    // The parse result is dereferenced unchecked, so callers must pass path text that reads
    // without error.
    edit::set_path(doc, id, *edit::read_path_data(d));
    return id;
  }
  // Returns a reference into the live object, so look it up again after an edit. It throws if the
  // geometry is still a primitive or the index is too large.
  const model::SubPath& sub(std::uint64_t id, std::size_t i = 0) {
    return std::get<model::VectorPath>(ed.find(id)->geometry.value).subpaths.at(i);
  }
  std::size_t subpaths(std::uint64_t id) { return std::get<model::VectorPath>(ed.find(id)->geometry.value).subpaths.size(); }
};

TEST(NodesTest, MoveAnchorCarriesHandlesAndMoveHandleMirrors) {
  Fixture f;
  auto id = f.path("M0 0 L2 0 L4 0");
  // Straight segments bring no handles of their own, so the test writes them directly into the
  // only object.
  auto& a = std::get<model::VectorPath>(f.doc.layers[0].objects[0].geometry.value).subpaths[0].anchors[1];
  a.handle_in = Point{1, 0};
  a.handle_out = Point{3, 0};
  // The anchor goes from (2, 0) to (2, 5), a shift of (0, 5), and both handles must shift by the
  // same amount.
  edit::move_anchor(f.doc, id, 0, 1, 2, 5);
  EXPECT_EQ(f.sub(id).anchors[1].handle_in, (Point{1, 5}));
  EXPECT_EQ(f.sub(id).anchors[1].handle_out, (Point{3, 5}));
  // The false picks the outgoing handle and the final true mirrors the other one through the
  // anchor. With the anchor at (0, 0), (4, 2) gives (-4, -2).
  edit::move_handle(f.doc, id, 0, 0, false, 4, 2, true);
  EXPECT_EQ(f.sub(id).anchors[0].handle_out, (Point{4, 2}));
  EXPECT_EQ(f.sub(id).anchors[0].handle_in, (Point{-4, -2}));
  edit::move_handle(f.doc, id, 0, 9, true, 4, 2, true);  // out of range
  edit::move_anchor(f.doc, id, 0, 0, NAN, 1);
  EXPECT_EQ(f.sub(id).anchors[0].point, (Point{0, 0}));
}

TEST(NodesTest, SmoothAnchorFollowsNeighbours) {
  Fixture f;
  auto id = f.path("M0 0 L3 0 L3 6");
  edit::set_anchor_smooth(f.doc, id, 0, 1, true);
  const auto& a = f.sub(id).anchors[1];
  // The handles lie along the line between the neighbours (0, 0) and (3, 6), whose length is
  // sqrt(45). Each is a third as long as the distance to its own neighbour: 3 / 3 = 1 coming in
  // and 6 / 3 = 2 going out.
  double ux = 3 / std::sqrt(45.0), uy = 6 / std::sqrt(45.0);
  EXPECT_NEAR(a.handle_in->x, 3 - ux * 1, 1e-12);
  EXPECT_NEAR(a.handle_in->y, 0 - uy * 1, 1e-12);
  EXPECT_NEAR(a.handle_out->x, 3 + ux * 2, 1e-12);
  EXPECT_NEAR(a.handle_out->y, 0 + uy * 2, 1e-12);
  edit::set_anchor_smooth(f.doc, id, 0, 1, false);
  EXPECT_FALSE(f.sub(id).anchors[1].handle_in);
  EXPECT_FALSE(f.sub(id).anchors[1].handle_out);
}

TEST(NodesTest, InsertDeleteAndBreak) {
  Fixture f;
  auto id = f.path("M0 0 L10 0");
  EXPECT_EQ(edit::insert_anchor(f.doc, id, 0, 0), 1u);
  EXPECT_EQ(f.sub(id).anchors[1].point, (Point{5, 0}));
  EXPECT_FALSE(f.sub(id).anchors[1].handle_in);
  EXPECT_EQ(edit::insert_anchor(f.doc, id, 0, 2), std::nullopt);  // open: no closing segment

  auto curve = f.path("M0 0 C0 10 10 10 10 0");
  EXPECT_EQ(edit::insert_anchor(f.doc, curve, 0, 0), 1u);
  // The curve at its halfway parameter: y = (3 * 10 + 3 * 10) / 8 = 7.5. Splitting there also
  // halves the first handle from (0, 10) to (0, 5), which keeps the drawn shape.
  EXPECT_EQ(f.sub(curve).anchors[1].point, (Point{5, 7.5}));
  EXPECT_EQ(f.sub(curve).anchors[0].handle_out, (Point{0, 5}));

  auto square = f.path("M0 0 L10 0 L10 10 L0 10 Z");
  EXPECT_EQ(edit::insert_anchor(f.doc, square, 0, 3), 4u);  // the closing segment
  EXPECT_EQ(f.sub(square).anchors[4].point, (Point{0, 5}));
  edit::delete_anchor(f.doc, square, 0, 4);

  // Anchor 0 is an end of an open subpath, so there is nothing to split. Anchor 1 is the inserted
  // midpoint, and both halves keep a copy of it.
  edit::break_at(f.doc, id, 0, 0);
  EXPECT_EQ(f.subpaths(id), 1u);
  edit::break_at(f.doc, id, 0, 1);
  ASSERT_EQ(f.subpaths(id), 2u);
  EXPECT_EQ(f.sub(id, 0).anchors.back().point, (Point{5, 0}));
  EXPECT_EQ(f.sub(id, 1).anchors.front().point, (Point{5, 0}));

  // A closed subpath is opened rather than split: it now starts at anchor 2 and repeats that point
  // at the end, so four anchors become five.
  edit::break_at(f.doc, square, 0, 2);
  EXPECT_FALSE(f.sub(square).closed);
  ASSERT_EQ(f.sub(square).anchors.size(), 5u);
  EXPECT_EQ(f.sub(square).anchors.front().point, (Point{10, 10}));
  EXPECT_EQ(f.sub(square).anchors.back().point, (Point{10, 10}));

  // The two deletions use up the first subpath, which is then dropped instead of staying behind
  // empty.
  auto dot = f.path("M1 1 L1 1 M5 5 L6 6");
  edit::delete_anchor(f.doc, dot, 0, 0);
  edit::delete_anchor(f.doc, dot, 0, 0);
  EXPECT_EQ(f.subpaths(dot), 1u);
}

TEST(NodesTest, JoinReverseAndClose) {
  Fixture f;
  auto id = f.path("M0 0 L1 0 M5 0 L4 0");
  // Joining last to last means the second subpath has to run backwards, so (5, 0), (4, 0) is
  // appended as (4, 0), (5, 0).
  edit::join_endpoints(f.doc, id, 0, edit::End::Last, 1, edit::end_from_text("last"));
  ASSERT_EQ(f.subpaths(id), 1u);
  std::vector<Point> points;
  for (const auto& a : f.sub(id).anchors) points.push_back(a.point);
  EXPECT_EQ(points, (std::vector<Point>{{0, 0}, {1, 0}, {4, 0}, {5, 0}}));
  // Joining the two ends of one subpath closes it.
  edit::join_endpoints(f.doc, id, 0, edit::End::Last, 0, edit::End::First);
  EXPECT_TRUE(f.sub(id).closed);
  edit::toggle_closed(f.doc, id, 0);
  EXPECT_FALSE(f.sub(id).closed);
  edit::reverse_path(f.doc, id);
  EXPECT_EQ(f.sub(id).anchors.front().point, (Point{5, 0}));
}

TEST(NodesTest, AlignAndEqualizeHandles) {
  Fixture f;
  auto id = f.path("M0 0 L10 0");
  edit::move_handle(f.doc, id, 0, 0, true, -1, 0, false);
  edit::move_handle(f.doc, id, 0, 0, false, 0, 3, false);
  edit::align_handles(f.doc, id, 0, 0, true);
  const auto& a = f.sub(id).anchors[0];
  // The handles start with lengths 1 and 3 and both end at the mean, 2. The zero cross product
  // below shows that they lie on one line.
  EXPECT_NEAR(std::hypot(a.handle_in->x, a.handle_in->y), 2, 1e-12);
  EXPECT_NEAR(std::hypot(a.handle_out->x, a.handle_out->y), 2, 1e-12);
  EXPECT_NEAR(a.handle_in->x * a.handle_out->y - a.handle_in->y * a.handle_out->x, 0, 1e-12);
}

TEST(NodesTest, PrimitiveBecomesItsPath) {
  Fixture f;
  auto id = edit::add_rect(f.doc, 0, 0, 10, 10);
  // A node edit with valid indices first turns the rectangle into a path, one anchor for each
  // corner.
  edit::move_anchor(f.doc, id, 0, 0, 0, 0);
  ASSERT_TRUE(std::holds_alternative<model::VectorPath>(f.ed.find(id)->geometry.value));
  EXPECT_EQ(f.sub(id).anchors.size(), 4u);
  EXPECT_TRUE(f.sub(id).closed);
}

}  // namespace
