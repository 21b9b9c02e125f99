// The per-object queries panels and tools ask, the hit test's box
// rejection, and the reused-text snapshot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/editor/editor_records.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"

namespace {

using editor::Editor;

// Puts the object on a new layer above the others, so the first added is layers[0] and the second
// layers[1]. The id comes from the document's counter, which moves on at once, and is copied out
// before the object is moved away.
std::uint64_t add(Editor& ed, model::Object o) {
  auto& doc = ed.document_mut();
  o.id = doc.next_id++;
  auto id = o.id;
  model::Layer::from_object(doc, std::move(o));
  return id;
}

// Sets geometry and transform only. The id comes from add(), and a test that wants a hit sets the
// fill or stroke itself.
model::Object shaped(model::Primitive p, model::Transform t = model::kIdentity) {
  model::Object o;
  o.geometry.value = std::move(p);
  o.transform = t;
  return o;
}

model::Object path_object(model::VectorPath path, model::Transform t = model::kIdentity) {
  model::Object o;
  o.geometry.value = std::move(path);
  o.transform = t;
  return o;
}

TEST(EditorQueriesTest, NodesOfPathsAndPrimitives) {
  Editor ed(100, 100);
  model::SubPath sub;
  // An anchor lists its point, then the incoming handle, then the outgoing one. A handle that is
  // not set is left out of the JSON.
  sub.anchors = {{{0, 0}, std::nullopt, model::Point{1, 2}}, {{10, 0}, model::Point{9, 3}, std::nullopt}};
  // With the transform applied, the anchor (10,0) would be at 2*10+50 = 70 and 2*0+50 = 50. The
  // text expected below still has 10 and 0.
  auto curve = add(ed, path_object({{sub}}, {2, 0, 0, 2, 50, 50}));
  auto rect = add(ed, shaped(model::Primitive{model::Primitive::Rect{4, 3}}));
  auto line = add(ed, shaped(model::Primitive{model::Primitive::Line{{1, 1}, {5, 5}}}));

  // Anchors are in the object's own frame, the transform is not applied.
  EXPECT_EQ(editor::nodes_json(*ed.nodes(curve)),
            R"([{"anchors":[{"point":[0.0,0.0],"handleOut":[1.0,2.0]},{"point":[10.0,0.0],"handleIn":[9.0,3.0]}],"closed":false}])");
  struct Row {
    std::uint64_t id;
    std::size_t anchors;
    bool closed;
  };
  // A primitive is answered as one sub-path. The rectangle has four anchors and is closed by its
  // flag, not by repeating the first anchor; the line has two and stays open. node_count must
  // agree with the list.
  for (auto r : std::vector<Row>{{rect, 4, true}, {line, 2, false}}) {
    auto subs = ed.nodes(r.id);
    ASSERT_TRUE(subs.has_value()) << r.id;
    ASSERT_EQ(subs->size(), 1u) << r.id;
    EXPECT_EQ((*subs)[0].anchors.size(), r.anchors) << r.id;
    EXPECT_EQ((*subs)[0].closed, r.closed) << r.id;
    EXPECT_EQ(ed.node_count(r.id), r.anchors) << r.id;
  }
  // A missing id gives no value at all, which keeps it apart from an object whose list is empty.
  EXPECT_FALSE(ed.nodes(999).has_value());
  EXPECT_EQ(editor::nodes_json({}), "[]");
}

TEST(EditorQueriesTest, PackedNodesHoldWhatTheRecordsHold) {
  model::SubPath open;
  open.anchors = {{{0, 0}, std::nullopt, model::Point{1, 2}}, {{10, 0}, model::Point{9, 3}, std::nullopt},
                  {{-4.5, 1e9}, std::nullopt, std::nullopt}};
  model::SubPath closed;
  closed.closed = true;
  closed.anchors = {{{5, 6}, model::Point{4, 7}, model::Point{6, 5}}};
  model::SubPath empty;
  // Each sub-path starts with its anchor count and closed flag, then takes seven numbers per
  // anchor: x, y, handle bits, incoming x and y, outgoing x and y. Bit 1 marks an incoming handle
  // and bit 2 an outgoing one, so 3 means both. Missing handles still fill their slots with zeros,
  // which keeps the stride fixed. The empty sub-path writes its header 0, 0, so later sub-paths
  // keep their index.
  EXPECT_EQ(editor::nodes_packed({open, empty, closed}),
            (std::vector<double>{3, 0,  0, 0, 2, 0, 0, 1, 2,  10, 0, 1, 9, 3, 0, 0,  -4.5, 1e9, 0, 0, 0, 0, 0,
                                 0, 0,
                                 1, 1,  5, 6, 3, 4, 7, 6, 5}));
  EXPECT_TRUE(editor::nodes_packed({}).empty());
}

TEST(EditorQueriesTest, TextMetaAndOriginRecords) {
  Editor ed(100, 100);
  auto o = shaped(model::Primitive{model::Primitive::Rect{4, 3}});
  model::TextMeta meta;
  meta.content = "Hi";
  meta.family = "Sans";
  meta.size = 12;
  meta.layout.value = model::TextLayout::Arc{50, 90, "center", false, 0};
  o.text = meta;
  // The source is unset and the hash is set, so the record written below must leave out one key
  // and keep the other.
  o.origin = model::Origin{model::Origin::Imported{"svg", std::nullopt, std::string("ab")}};
  auto text = add(ed, std::move(o));
  auto plain = add(ed, shaped(model::Primitive{model::Primitive::Rect{4, 3}}));

  // A null pointer answers both an object without text and an id that is not there, so a caller
  // cannot tell the two apart from it.
  ASSERT_NE(ed.text_meta(text), nullptr);
  EXPECT_EQ(ed.text_meta(text)->content, "Hi");
  EXPECT_EQ(ed.text_meta(plain), nullptr);
  EXPECT_EQ(ed.text_meta(999), nullptr);
  EXPECT_EQ(ed.object_origin(plain), nullptr);
  ASSERT_NE(ed.object_origin(text), nullptr);

  // The leading is unset: the key is left out, not written as null; the
  // layout keeps its file keys.
  auto meta_json = editor::text_meta_json(*ed.text_meta(text));
  EXPECT_EQ(meta_json.find("leading"), std::string::npos) << meta_json;
  EXPECT_NE(meta_json.find(R"("layout":{"type":"arc","radius":50.0,"sweep_deg":90.0,"align":"center")"),
            std::string::npos)
      << meta_json;
  // The model's own reader must turn the record back into an equal value, so a key renamed on one
  // side alone would fail here.
  auto read_back = json::from_json<model::TextMeta>(meta_json);
  ASSERT_TRUE(read_back.ok());
  EXPECT_EQ(*read_back, meta);

  auto origin_json = editor::origin_json(*ed.object_origin(text));
  EXPECT_NE(origin_json.find(R"("kind":"imported")"), std::string::npos) << origin_json;
  EXPECT_NE(origin_json.find(R"("hash":"ab")"), std::string::npos) << origin_json;
  EXPECT_EQ(origin_json.find("source"), std::string::npos) << origin_json;
}

TEST(EditorQueriesTest, PathDataInAnotherObjectsFrame) {
  Editor ed(100, 100);
  auto square = add(ed, shaped(model::Primitive{model::Primitive::Rect{10, 10}}, {1, 0, 0, 1, 20, 30}));
  auto frame = add(ed, shaped(model::Primitive{model::Primitive::Rect{1, 1}}, {2, 0, 0, 2, 10, 10}));
  // The determinant is 1*4 - 2*2 = 0: this transform flattens the plane onto a line and has no
  // inverse, so nothing can be expressed in its frame.
  auto flat = add(ed, shaped(model::Primitive{model::Primitive::Rect{1, 1}}, {1, 2, 2, 4, 0, 0}));
  model::Object empty = path_object({});
  auto nothing = add(ed, std::move(empty));

  // World (20,30)-(30,40) seen from a frame scaled by 2 about (10,10).
  EXPECT_EQ(ed.object_path_d_in_local_of(square, frame), "M5,10 L10,10 L10,15 L5,15 L5,10 Z");
  // Seen from itself, the object's transform cancels out and its own coordinates from 0 to 10
  // remain.
  EXPECT_EQ(ed.object_path_d_in_local_of(square, square), "M0,0 L10,0 L10,10 L0,10 L0,0 Z");
  struct Row {
    std::uint64_t id, frame;
  };
  // No value is given for a missing frame, a missing object, a path without anchors and a frame
  // that cannot be inverted.
  for (auto r : std::vector<Row>{{square, 999}, {999, frame}, {nothing, frame}, {square, flat}})
    EXPECT_FALSE(ed.object_path_d_in_local_of(r.id, r.frame).has_value()) << r.id << " in " << r.frame;
}

// Box rejection must never drop a real hit: points just inside every kind
// of outline, under rotation and scaling, are still found.
TEST(EditorQueriesTest, HitTestFindsEveryKindUnderTransforms) {
  const double c = std::cos(0.6), s = std::sin(0.6);
  // Stretches x by 2 and y by 0.5, turns by 0.6 radians and moves by 300. The uneven scaling makes
  // a box taken from the wrong corners, or a tolerance scaled by one axis, more likely to lose a
  // hit.
  const model::Transform turned{c * 2, s * 2, -s * 0.5, c * 0.5, 300, 300};
  model::SubPath tri;
  tri.closed = true;
  // The two handles bend the long side outward. The test point (40,10) is outside the straight
  // triangle, as 40 + 10 is more than 40, and is inside only because of the curve.
  tri.anchors = {{{0, 0}, {}, {}}, {{40, 0}, {}, model::Point{60, 40}}, {{0, 40}, model::Point{-30, 60}, {}}};
  struct Row {
    const char* name;
    model::Object object;
    model::Point local;  // a point inside, in the object's frame
  };
  // The rectangles start at their own origin, while the ellipse, polygon and star are centred on
  // it. Most points sit close to the outline, such as 19.8 on a radius of 20, where a box that is
  // slightly too small would reject them.
  std::vector<Row> rows = {
      {"rect", shaped(model::Primitive{model::Primitive::Rect{30, 20}}), {29.5, 19.5}},
      {"rounded", shaped(model::Primitive{model::Primitive::RoundedRect{30, 20, 5}}), {15, 19.5}},
      {"ellipse", shaped(model::Primitive{model::Primitive::Ellipse{20, 10}}), {19.8, 0}},
      {"polygon", shaped(model::Primitive{model::Primitive::Polygon{6, 20}}), {0, -19.5}},
      {"star", shaped(model::Primitive{model::Primitive::Star{5, 20, 8}}), {0, -19}},
      {"arrow", shaped(model::Primitive{model::Primitive::Arrow{50, 10, 15, 20, 0}}), {49, 0}},
      {"curved path", path_object({{tri}}), {40, 10}},
  };
  for (auto& r : rows) {
    for (const auto& t : {model::kIdentity, turned}) {
      Editor ed(1000, 1000);
      // A copy is taken because each row is used again for the second transform.
      model::Object o = r.object;
      o.transform = t;
      o.style.fill = model::Fill{{1, 2, 3, 255}};
      auto id = add(ed, std::move(o));
      // Applies the transform by hand: x' = a*x + c*y + e and y' = b*x + d*y + f. The tolerance of
      // 0.01 is less than the distance to the outline, so the hit has to come from the fill.
      curve::Point p{t[0] * r.local.x + t[2] * r.local.y + t[4], t[1] * r.local.x + t[3] * r.local.y + t[5]};
      EXPECT_EQ(ed.hit_test(p.x, p.y, 0.01), id) << r.name;
    }
  }
  // An unfilled line is hit along its length, within the band only.
  Editor ed(100, 100);
  auto o = shaped(model::Primitive{model::Primitive::Line{{10, 10}, {90, 10}}});
  o.style.stroke = model::Stroke{{0, 0, 0, 255}, 4};
  auto line = add(ed, std::move(o));
  // The band reaches the tolerance plus half the stroke width to either side: 3 + 2 = 5. The line
  // is at y = 10, so 14.9 is a hit and 15.1 is not.
  EXPECT_EQ(ed.hit_test(50, 14.9, 3), line);
  EXPECT_FALSE(ed.hit_test(50, 15.1, 3).has_value());

  // A stroke width or tolerance that is no number leaves the inside test.
  for (double width : {NAN, INFINITY}) {
    Editor e(100, 100);
    auto r = shaped(model::Primitive{model::Primitive::Rect{10, 10}});
    r.style.fill = model::Fill{{1, 2, 3, 255}};
    r.style.stroke = model::Stroke{{0, 0, 0, 255}, width};
    auto id = add(e, std::move(r));
    EXPECT_EQ(e.hit_test(5, 5, NAN), id) << width;
    // (50,50) is outside the 10 by 10 rectangle, so a NaN width must not turn into a band that
    // covers everything. For the infinite width no miss is expected here.
    if (std::isnan(width)) EXPECT_FALSE(e.hit_test(50, 50, 1).has_value());
  }
}

TEST(EditorQueriesTest, HitTestSkipsHiddenAndLockedAtBothLevels) {
  Editor ed(100, 100);
  auto fill = [](model::Object o) {
    o.style.fill = model::Fill{{0, 0, 0, 255}};
    return o;
  };
  // Both squares cover the same area, so a hit can reach the lower one only when the upper one is
  // passed over.
  auto below = add(ed, fill(shaped(model::Primitive{model::Primitive::Rect{50, 50}})));
  add(ed, fill(shaped(model::Primitive{model::Primitive::Rect{50, 50}})));
  struct Row {
    bool layer;
    bool hidden;
  };
  for (auto r : std::vector<Row>{{false, true}, {false, false}, {true, true}, {true, false}}) {
    // Each row changes a fresh copy, so a flag set for one row cannot be what makes the next one
    // pass.
    Editor e = ed;
    // The second object added is on the second layer, which is the upper one.
    auto& top = e.document_mut().layers[1];
    bool& visible = r.layer ? top.visible : top.objects[0].visible;
    bool& locked = r.layer ? top.locked : top.objects[0].locked;
    (r.hidden ? visible : locked) = !r.hidden;
    EXPECT_EQ(e.hit_test(10, 10, 1), below) << r.layer << r.hidden;
  }
}

// The facts of a few objects are what the whole lists (centres, loose ends)
// give for them, through hidden objects and layers, objects without a box
// and ids that are not there.
TEST(EditorQueriesTest, ObjectFactsAgreeWithTheWholeLists) {
  Editor ed(100, 100);
  auto& doc = ed.document_mut();
  const auto rect = edit::add_rect(doc, 10, 10, 20, 5);
  const auto line = edit::add_line(doc, 1, 2, 30, 40);
  const auto hidden = edit::add_line(doc, 5, 5, 9, 9);
  const auto in_hidden_layer = edit::add_line(doc, 50, 5, 60, 9);
  // A path without anchors has no box, which gives the facts their state 0.
  const auto empty = edit::create_path(doc);
  const auto open = edit::create_path(doc);
  // Starting the sub-path gives back its index, which the appends need. With three anchors and no
  // closing, its loose ends are the first and the last.
  const auto sub = edit::path_start_subpath(doc, open, 3, 3);
  ASSERT_TRUE(sub);
  edit::path_append_anchor(doc, open, *sub, 7, 1);
  edit::path_append_anchor(doc, open, *sub, 9, 8);
  edit::set_visible(doc, hidden, false);
  // Layers lie next to each other in one vector, so subtracting the address of the first turns the
  // pointer into an index for the writable document.
  ed.document_mut().layers[ed.layer_of(in_hidden_layer) - &ed.document().layers[0]].visible = false;
  const std::vector<double> centers = ed.object_centers();
  const std::vector<double> ends = edit::open_endpoints(ed.document(), 1000);
  // The order differs from the stack order and holds an id that does not exist: the facts must
  // follow the order in which they were asked for.
  const std::vector<std::uint64_t> ids{open, 424242, rect, line, hidden, in_hidden_layer, empty};
  // Each record is the id, a state, four box numbers, the count n of loose ends, then n pairs of x
  // and y, so it is 7 + 2n long. The state is -1 for an unknown id, 0 for no box and 1 for a box.
  // Records differ in length and can only be read from front to back.
  const std::vector<double> facts = ed.object_facts(ids);
  std::size_t at = 0;
  for (const std::uint64_t id : ids) {
    ASSERT_LT(at + 6, facts.size());
    EXPECT_EQ(facts[at], static_cast<double>(id));
    std::vector<double> box;
    // The centres come in groups of five, the id first. The box stays empty when the object is not
    // listed.
    for (std::size_t k = 0; k + 4 < centers.size(); k += 5)
      if (centers[k] == static_cast<double>(id)) box.assign(centers.begin() + k + 1, centers.begin() + k + 5);
    if (id == 424242) {
      EXPECT_EQ(facts[at + 1], -1);
    } else if (box.empty()) {
      EXPECT_EQ(facts[at + 1], 0) << id;
    } else {
      EXPECT_EQ(facts[at + 1], 1) << id;
      EXPECT_EQ(std::vector<double>(facts.begin() + at + 2, facts.begin() + at + 6), box) << id;
    }
    std::vector<double> listed;
    // Loose ends come in threes: id, x, y. An object can appear more than once, so its points are
    // collected in list order.
    for (std::size_t k = 0; k + 2 < ends.size(); k += 3)
      if (ends[k] == static_cast<double>(id)) listed.insert(listed.end(), {ends[k + 1], ends[k + 2]});
    const auto n = static_cast<std::size_t>(facts[at + 6]);
    ASSERT_LE(at + 7 + 2 * n, facts.size());
    EXPECT_EQ(std::vector<double>(facts.begin() + at + 7, facts.begin() + at + 7 + 2 * n), listed) << id;
    at += 7 + 2 * n;
  }
  // The walk must end exactly at the last number, which shows that no record is too long and
  // nothing follows the last one.
  EXPECT_EQ(at, facts.size());
  // The line and the open path have loose ends; the hidden ones do not.
  EXPECT_EQ(facts[6], 2);
}

// Fills optional fields with values that are awkward in text, such as quotes, a line break and
// image data, so that a wrongly reused text would differ.
model::Object rich_object() {
  model::Object o = shaped(model::Primitive{model::Primitive::Ellipse{5, 3}}, {1, 0, 0, 1, 2, 2});
  o.name = "e \"quoted\"\n";
  o.style.fill = model::Fill{{1, 2, 3, 4}};
  o.image = model::ImageRef{"data:image/png;base64,QUJD", 10, 10};
  o.opacity = 0.5;
  o.origin = model::Origin{model::Origin::Drawn{"ellipse"}};
  return o;
}

// Lookups in a stack too large to walk for each of them keep answering the
// object that now has the id, and its layer, through every kind of change.
TEST(EditorQueriesTest, LookupsFollowEveryChangeOfALargeStack) {
  Editor ed(1000, 1000);
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 300; ++i) ids.push_back(edit::add_rect(ed.document_mut(), i, i, 5, 5));
  // The plain walk is the measure for the lookups. It returns addresses, so a lookup that still
  // points into storage the document has given up fails even when the values look right.
  auto walked = [&](std::uint64_t id) -> std::pair<const model::Layer*, const model::Object*> {
    for (const auto& layer : ed.document().layers)
      for (const auto& o : layer.objects)
        if (o.id == id) return {&layer, &o};
    return {nullptr, nullptr};
  };
  // Asks for every id ever handed out, including removed ones, for which the walk and the lookups
  // must both give null.
  auto agree = [&](const char* step) {
    for (auto id : ids) {
      auto [layer, object] = walked(id);
      EXPECT_EQ(ed.find(id), object) << step << ", object " << id;
      EXPECT_EQ(ed.layer_of(id), layer) << step << ", object " << id;
    }
  };
  agree("built");
  agree("again, from the index");
  // Records the full stack, so that the undo step further down has this state to return to.
  ed.commit();
  struct Step {
    const char* name;
    std::function<void()> edit;
  };
  // The steps run in order on one editor, each on top of the last. The undo step first commits the
  // changes so far; the first undo then brings back the full stack and the second the empty
  // document, where no id may be found.
  std::vector<Step> steps = {
      {"removed near the bottom", [&] { edit::remove_object(ed.document_mut(), ids[3]); }},
      {"removed near the top", [&] { edit::remove_object(ed.document_mut(), ids[290]); }},
      {"a layer moved to the bottom",
       [&] { edit::move_layer(ed.document_mut(), ed.layer_of(ids[250])->id, ed.document().layers[0].id); }},
      {"grouped", [&] { edit::group_objects(ed.document_mut(), {ids[10], ids[200], ids[100]}); }},
      {"an object's id changed in place", [&] { ed.document_mut().layers[5].objects[0].id = 99999; }},
      {"undone", [&] { ed.commit(), ed.undo(), ed.undo(); }},
      {"another project loaded", [&] {
         // A new document counts its ids from the start again, so early ids of the old stack now
         // name objects of the loaded project. The lookups must give those and nothing for the
         // rest.
         Editor other(10, 10);
         for (int i = 0; i < 120; ++i) edit::add_rect(other.document_mut(), 0, 0, 1, 1);
         ASSERT_TRUE(ed.load_json(other.to_json()).ok());
       }},
  };
  for (const auto& step : steps) {
    step.edit();
    agree(step.name);
  }
}

// The snapshot that reuses object texts equals the plain one after every
// kind of change, including edits made through document_mut() references.
TEST(EditorSnapshotTest, ReusedTextsNeverGoStale) {
  Editor ed(100, 100);
  // The plain snapshot is written anew on each call and serves as the measure for the text that
  // reuses pieces.
  auto same = [&](const char* step) {
    EXPECT_EQ(ed.snapshot_text(), editor::snapshot(ed.document())) << step;
  };
  same("empty");
  add(ed, rich_object());
  add(ed, rich_object());
  same("two objects");
  same("again, from the cache");
  // The change goes through a plain reference, so nothing reports which object was touched. The id
  // stays the same and only the image text grows.
  ed.document_mut().layers[0].objects[0].image->href += "QQ";
  same("image data changed in place");
  ed.document_mut().layers[1].objects[0].transform[4] = 7;
  same("moved");
  // These fields belong to the layer and the document, not to an object. The text around the
  // reused object texts has to follow them too.
  ed.document_mut().layers[0].opacity = NAN;
  ed.document_mut().background.reset();
  same("layer and document fields");
  // The two objects differ in image data and position while sharing the id 77, so a text found by
  // id alone would be wrong for one of them.
  ed.document_mut().layers[0].objects[0].id = 77;
  ed.document_mut().layers[1].objects[0].id = 77;
  same("two objects sharing an id");
  ed.document_mut().layers.erase(ed.document_mut().layers.begin());
  same("a layer removed");
  // This is the first commit, so the undo goes back to the empty opening document and drops all
  // the changes above at once.
  ed.commit();
  ASSERT_TRUE(ed.undo());
  same("after undo");
}

}  // namespace
