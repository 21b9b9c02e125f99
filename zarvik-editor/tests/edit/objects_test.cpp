/*
 * Checks creation, pasting, transforms, locks, naming, stacking, grouping and path conversion on a
 * live document. Objects and layers draw ids from one counter: a new object takes a number and its
 * own layer the next. Many expected values are therefore counted by hand and shift if a creating
 * call is added, removed or reordered. Layers are listed from the bottom of the stack to the top,
 * and edits made through the document are read back through the editor or by walking those layers.
 */
#include "zarvik-editor/edit/objects.h"

#include <gtest/gtest.h>

#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/editor/editor.h"

namespace {

using editor::Editor;

// Gives the layers in stacking order, so a test can check position and identity in one comparison.
std::vector<std::uint64_t> layer_ids(const model::Document& doc) {
  std::vector<std::uint64_t> out;
  for (const auto& l : doc.layers) out.push_back(l.id);
  return out;
}

// Flattens the stack and so hides where one layer ends; grouping tests compare layer_ids as well.
std::vector<std::uint64_t> object_order(const model::Document& doc) {
  std::vector<std::uint64_t> out;
  for (const auto& l : doc.layers)
    for (const auto& o : l.objects) out.push_back(o.id);
  return out;
}

TEST(CreateTest, IdsAndDefaults) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  EXPECT_EQ(edit::add_rect(doc, 10, 20, 50, 40), 1u);
  // The first rectangle took 1 and its layer 2, so the second gets 3 and its layer 4.
  EXPECT_EQ(edit::add_rect(doc, 0, 0, 5, 5), 3u);
  EXPECT_EQ(layer_ids(doc), (std::vector<std::uint64_t>{2, 4}));
  const model::Object& o = *ed.find(1);
  EXPECT_EQ(o.name, "Rectangle");
  EXPECT_EQ(doc.layers[0].name, "Rectangle");
  // The position is held in the last two transform entries, not in the rectangle's geometry.
  EXPECT_EQ(o.transform, (model::Transform{1, 0, 0, 1, 10, 20}));
  EXPECT_EQ(o.style.fill->color, (model::Color{0xcc, 0xcc, 0xcc, 255}));
  EXPECT_EQ(o.style.stroke->width, 0.25);
  EXPECT_EQ(o.style.stroke->color, (model::Color{0, 0, 0, 255}));
  EXPECT_EQ(std::get<model::Origin::Drawn>(o.origin->value).tool, "rectangle");

  struct Row {
    std::uint64_t id;
    std::string name, tool;
  };
  std::vector<Row> rows = {
      {edit::add_rounded_rect(doc, 0, 0, 10, 10, 2), "Rounded Rectangle", "rounded_rectangle"},
      {edit::add_ellipse(doc, 5, 5, 3, 2), "Ellipse", "ellipse"},
      {edit::add_line(doc, 0, 0, 10, 0), "Line", "line"},
      {edit::add_polygon(doc, 0, 0, 6, 10), "Polygon", "polygon"},
      {edit::add_star(doc, 0, 0, 5, 10, 4), "Star", "star"},
      {edit::add_arrow(doc, 0, 0, 0, 100, 10, 20, 30, 45), "Arrow", "arrow"},
      {edit::create_path(doc), "Path", "pen"},
  };
  for (const auto& r : rows) {
    const model::Object* made = ed.find(r.id);
    ASSERT_NE(made, nullptr) << r.name;
    EXPECT_EQ(made->name, r.name);
    EXPECT_EQ(std::get<model::Origin::Drawn>(made->origin->value).tool, r.tool);
  }
  // The last row is the pen path, which starts without a fill, unlike the rectangle above.
  EXPECT_FALSE(ed.find(rows.back().id)->style.fill);
}

TEST(CreateTest, NonFiniteSizesAreStoredAsZero) {
  Editor ed(500, 500);
  auto id = edit::add_rect(ed.document_mut(), NAN, 1, INFINITY, 4);
  const auto& o = *ed.find(id);
  EXPECT_EQ(o.transform[4], 0.0);
  EXPECT_EQ(std::get<model::primitive::Rect>(std::get<model::Primitive>(o.geometry.value).value).width, 0.0);
  // The stored zeros keep the saved text readable; JSON has no number for NaN or infinity.
  EXPECT_TRUE(ed.load_json(ed.to_json()).ok());
}

TEST(CreateTest, PenBuildsPathsAndRejectsUnknownIds) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto id = edit::create_path(doc);
  // An unknown id gives no value, which differs from 0, the valid index of a first subpath.
  EXPECT_EQ(edit::path_start_subpath(doc, 999, 0, 0), std::nullopt);
  EXPECT_EQ(edit::path_start_subpath(doc, id, 1, 2), 0u);
  edit::path_append_anchor(doc, id, 0, 3, 4);
  // Subpath 5 does not exist, so the path keeps two anchors: the starting one and the one appended
  // above.
  edit::path_append_anchor(doc, id, 5, 3, 4);  // out of range
  edit::path_close_subpath(doc, id, 0);
  auto nodes = ed.nodes(id);
  ASSERT_EQ(nodes->size(), 1u);
  EXPECT_EQ((*nodes)[0].anchors.size(), 2u);
  EXPECT_TRUE((*nodes)[0].closed);
}

TEST(CreateTest, PasteGivesFreshIdsEachTime) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto a = edit::add_rect(doc, 0, 0, 10, 10);
  auto b = edit::add_ellipse(doc, 50, 50, 5, 5);
  // The ids are given top first and with an unknown one. The copy skips 77 and follows stacking
  // order, not the order of the list.
  std::string clip = edit::copy_objects(doc, {b, a, 77});
  auto first = edit::paste_objects(doc, clip, 10, 0);
  auto second = edit::paste_objects(doc, clip, 20, 0);
  // Ids 1 to 4 are in use, so the first paste takes objects 5 and 7 with layers 6 and 8, and the
  // second starts at 9.
  EXPECT_EQ(first, (std::vector<std::uint64_t>{5, 7}));
  EXPECT_EQ(second, (std::vector<std::uint64_t>{9, 11}));
  EXPECT_EQ(ed.find(5)->name, "Rectangle");  // bottom first, as copied
  // Object 11 is the second copy of the ellipse: 50 plus the paste offset of 20.
  EXPECT_EQ(ed.find(11)->transform[4], 70.0);
  for (std::string_view foreign : {"", "{}", "[1,2]", "not json", R"({"id":1})"})
    EXPECT_TRUE(edit::paste_objects(doc, foreign, 0, 0).empty()) << foreign;
  // Two originals and two pastes of two objects make six layers; the unreadable clips added none.
  EXPECT_EQ(doc.layers.size(), 6u);
}

TEST(ObjectsTest, TransformTranslateAndLocks) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto id = edit::add_rect(doc, 0, 0, 10, 10);
  edit::translate_object(doc, id, 5, 6);
  EXPECT_EQ(ed.find(id)->transform[4], 5.0);
  edit::set_object_locked(doc, id, true);
  edit::translate_object(doc, id, 5, 6);
  EXPECT_EQ(ed.find(id)->transform[4], 5.0);
  // The object is still locked here and the transform is replaced all the same: the lock holds
  // back translate_object but not this setter. A transform containing NaN is refused whole.
  edit::set_object_transform(doc, id, {2, 0, 0, 2, 1, 1});
  EXPECT_EQ(ed.find(id)->transform, (model::Transform{2, 0, 0, 2, 1, 1}));
  edit::set_object_transform(doc, id, {NAN, 0, 0, 1, 0, 0});
  EXPECT_EQ(ed.find(id)->transform, (model::Transform{2, 0, 0, 2, 1, 1}));
  edit::set_object_locked(doc, id, false);
  // With the object's own lock off, the lock on its layer is enough to stop the move, so x stays
  // at 1.
  edit::set_layer_locked(doc, doc.layers[0].id, true);
  edit::translate_object(doc, id, 5, 6);
  EXPECT_EQ(ed.find(id)->transform[4], 1.0);
}

TEST(ObjectsTest, NamesOpacityAndFlags) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto id = edit::add_rect(doc, 0, 0, 10, 10);
  edit::set_object_name(doc, id, "  Box \n");
  // Names are trimmed, and one that is blank after trimming leaves the old name in place.
  edit::set_object_name(doc, id, "   ");
  edit::set_layer_name(doc, doc.layers[0].id, " Lid ");
  // Opacity is clamped to the range 0 to 1, so 3 becomes 1 and -1 becomes 0, while NaN changes
  // nothing.
  edit::set_object_opacity(doc, id, 3);
  edit::set_visible(doc, id, false);
  edit::set_layer_visible(doc, doc.layers[0].id, false);
  EXPECT_EQ(ed.find(id)->name, "Box");
  EXPECT_EQ(doc.layers[0].name, "Lid");
  EXPECT_EQ(ed.find(id)->opacity, 1.0);
  edit::set_object_opacity(doc, id, NAN);
  EXPECT_EQ(ed.find(id)->opacity, 1.0);
  edit::set_object_opacity(doc, id, -1);
  EXPECT_EQ(ed.find(id)->opacity, 0.0);
  EXPECT_FALSE(ed.find(id)->visible);
  EXPECT_FALSE(doc.layers[0].visible);
}

TEST(ObjectsTest, StackingAndGroups) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto a = edit::add_rect(doc, 0, 0, 10, 10);    // layer 2
  auto b = edit::add_rect(doc, 0, 0, 10, 10);    // layer 4
  auto c = edit::add_rect(doc, 0, 0, 10, 10);    // layer 6
  auto d = edit::add_rect(doc, 0, 0, 10, 10);    // layer 8
  // The second id names the layer to go directly below. Zero is no layer's id and means the top of
  // the stack.
  edit::move_layer(doc, 8, 2);
  EXPECT_EQ(layer_ids(doc), (std::vector<std::uint64_t>{8, 2, 4, 6}));
  edit::move_layer(doc, 8, 0);
  EXPECT_EQ(layer_ids(doc), (std::vector<std::uint64_t>{2, 4, 6, 8}));

  // Only one of these ids exists, so no group is made and no id is used up: the next group still
  // gets 9.
  EXPECT_EQ(edit::group_objects(doc, {a, 999}), std::nullopt);
  EXPECT_EQ(layer_ids(doc), (std::vector<std::uint64_t>{2, 4, 6, 8}));
  // The group takes the place of the topmost member's layer: d stays above.
  auto g = edit::group_objects(doc, {c, a});
  // A group takes one new id, for its layer; the members keep theirs and stay in stacking order
  // even though c is listed first.
  EXPECT_EQ(g, 9u);
  EXPECT_EQ(layer_ids(doc), (std::vector<std::uint64_t>{4, 9, 8}));
  EXPECT_EQ(object_order(doc), (std::vector<std::uint64_t>{b, a, c, d}));
  EXPECT_EQ(ed.group_layer_of(a), 9u);

  // Puts d into group 9 just below a. Its old layer 8 is left empty and disappears.
  edit::move_object(doc, d, 9, a);
  EXPECT_EQ(object_order(doc), (std::vector<std::uint64_t>{b, d, a, c}));
  EXPECT_EQ(layer_ids(doc), (std::vector<std::uint64_t>{4, 9}));

  // The object gets a new layer, 10, directly below the layer named last.
  edit::extract_to_top_level(doc, d, 9);
  EXPECT_EQ(layer_ids(doc), (std::vector<std::uint64_t>{4, 10, 9}));
  // Each member gets a fresh layer in the group's place, so the drawing order does not change.
  edit::ungroup_layer(doc, 9);
  EXPECT_EQ(layer_ids(doc), (std::vector<std::uint64_t>{4, 10, 11, 12}));
  EXPECT_EQ(object_order(doc), (std::vector<std::uint64_t>{b, d, a, c}));
  EXPECT_FALSE(doc.layers[2].is_group);

  edit::group_objects(doc, {a, c});
  // Removing the last member takes the group's layer away too.
  edit::remove_object(doc, a);
  edit::remove_object(doc, c);
  EXPECT_EQ(layer_ids(doc), (std::vector<std::uint64_t>{4, 10}));
}

TEST(ObjectsTest, OpenEndpointsOfVisibleOpenPaths) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  edit::add_rect(doc, 0, 0, 10, 10);
  auto line = edit::add_line(doc, 1, 2, 3, 4);
  auto hidden = edit::add_line(doc, 0, 0, 9, 9);
  edit::set_visible(doc, hidden, false);
  auto pen = edit::create_path(doc);
  edit::path_start_subpath(doc, pen, 0, 0);
  edit::set_object_transform(doc, pen, {1, 0, 0, 1, 100, 0});
  auto d = static_cast<double>(line), p = static_cast<double>(pen);
  // The result is a flat list of id, x and y triples in document coordinates, which is why the ids
  // are doubles. The closed rectangle and the hidden line are left out. The pen path has a single
  // anchor, so its start and end are the same point, moved by the transform to (100, 0) and listed
  // twice.
  EXPECT_EQ(edit::open_endpoints(doc, 400), (std::vector<double>{d, 1, 2, d, 3, 4, p, 100, 0, p, 100, 0}));
  // The limit counts endpoints, not objects, so it can cut a line's pair in half.
  EXPECT_EQ(edit::open_endpoints(doc, 1), (std::vector<double>{d, 1, 2}));
}

TEST(ObjectsTest, SetPathAndConversions) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto id = edit::add_rect(doc, 0, 0, 10, 10);
  edit::convert_to_path(doc, id);
  ASSERT_TRUE(std::holds_alternative<model::VectorPath>(ed.find(id)->geometry.value));
  EXPECT_EQ(path::anchor_count(std::get<model::VectorPath>(ed.find(id)->geometry.value)), 4u);
  auto bad = edit::read_path_data("M 0 0 L");
  EXPECT_FALSE(bad.ok());
  auto good = edit::read_path_data("M0 0 L5 0 L5 5 Z");
  ASSERT_TRUE(good.ok());
  edit::set_path(doc, id, *good);
  // Closing with Z adds no anchor, so three points stay three.
  EXPECT_EQ(path::anchor_count(std::get<model::VectorPath>(ed.find(id)->geometry.value)), 3u);
}

}  // namespace
