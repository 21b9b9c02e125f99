/*
 * Checks the JSON that an editor's objects are turned into for drawing, one object at a time and
 * as the whole list of the active sheet. The tests place objects directly in the editor's
 * document, one layer for each, then compare exact text or search it for fragments. A last test
 * runs a longer session with two sheets, undo and redo, and pins the result by length and digest.
 */
#include "zarvik-core/render_items.h"

#include <gtest/gtest.h>

#include "zarvik-core/sha256.h"

namespace {

model::Object rect(double w, double h) {
  model::Object o;
  o.geometry.value = model::Primitive{model::Primitive::Rect{w, h}};
  return o;
}

std::uint64_t place(editor::Editor& ed, model::Object o, double layer_opacity = 1.0) {
  auto& doc = ed.document_mut();
  o.id = doc.next_id++;
  // Kept apart because the object is moved into its layer on the next line, and callers look items
  // up by this id.
  auto id = o.id;
  model::Layer::from_object(doc, std::move(o)).opacity = layer_opacity;
  return id;
}

TEST(RenderItemsTest, RgbaAlphaIsShortestDecimal) {
  struct Row { model::Color c; const char* text; };
  // 204 / 255 is exactly 0.8, so more digits in the text would mean the shortest form was not
  // used.
  for (auto r : std::vector<Row>{{{1, 2, 3, 255}, "rgba(1, 2, 3, 1)"},
                                 {{0, 0, 0, 204}, "rgba(0, 0, 0, 0.8)"},
                                 {{9, 9, 9, 0}, "rgba(9, 9, 9, 0)"}})
    EXPECT_EQ(render_items::css_rgba(r.c), r.text);
}

TEST(RenderItemsTest, PaintOpacityAndDash) {
  editor::Editor ed(100, 100);
  auto o = rect(10, 5);
  o.name = "box";
  o.opacity = 0.8;
  o.style.fill = model::Fill{{255, 0, 0, 255}};
  // The single dash length 5 is expected as [5,5], the repeated form of an odd list.
  o.style.stroke = model::Stroke{{0, 0, 0, 204}, 2, model::StrokeCap::Round, model::StrokeJoin::Bevel, {5}};
  auto id = place(ed, o, 0.5);
  // A single item carries the object's own opacity, 0.8; with the layer's 0.5 the list gives 0.4.
  auto item = render_items::object_render_item_json(ed, id);
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(*item,
            R"j({"id":1,"name":"box","transform":[1,0,0,1,0,0],"fill":"rgba(255, 0, 0, 1)",)j"
            R"j("stroke":{"color":"rgba(0, 0, 0, 0.8)","width":2,"cap":"round","join":"bevel","dash":[5,5],"align":"center"},)j"
            R"j("d":"M0,0 L10,0 L10,5 L0,5 L0,0 Z","opacity":0.8})j");
  // The whole list multiplies in the layer's opacity.
  EXPECT_NE(render_items::render_items_json(ed).find("\"opacity\":0.4}"), std::string::npos);
  EXPECT_FALSE(render_items::object_render_item_json(ed, 99).has_value());
}

TEST(RenderItemsTest, HiddenLayersSkippedImagesUnfilledOpenPathsClosed) {
  editor::Editor ed(100, 100);
  auto hidden = rect(1, 1);
  place(ed, hidden);
  ed.document_mut().layers[0].visible = false;
  auto img = rect(4, 3);
  // The fill is set on purpose: only then does its absence from the image's item show that images
  // are written without one.
  img.style.fill = model::Fill{};
  img.image = model::ImageRef{"data:image/png;base64,AA", 4, 3};
  auto img_id = place(ed, img);
  model::Object open;
  open.style.fill = model::Fill{};
  // Three anchors left open; the fill outline must still return to 0,0 and end in Z.
  open.geometry.value = model::VectorPath{{model::SubPath{{{{0, 0}}, {{10, 0}}, {{10, 10}}}, false}}};
  place(ed, open);
  auto items = render_items::render_items_json(ed);
  EXPECT_EQ(items.find("\"id\":1,"), std::string::npos);
  // An image is listed under the digest of its href, and the href is fetched back by that key.
  auto key = sha256::hex_digest("data:image/png;base64,AA");
  EXPECT_NE(items.find(R"j("image":{"key":")j" + key + R"j(","width":4,"height":3})j"), std::string::npos);
  auto img_item = *render_items::object_render_item_json(ed, img_id);
  EXPECT_EQ(img_item.find("\"fill\""), std::string::npos);
  EXPECT_NE(items.find(R"j("fill_d":"M0,0 L10,0 L10,10 L0,0 Z")j"), std::string::npos);
  EXPECT_EQ(render_items::image_href(ed, key), "data:image/png;base64,AA");
  EXPECT_FALSE(render_items::image_href(ed, "00").has_value());
}

}  // namespace

namespace {

// A scripted session whose project text and render items must come out byte
// for byte the same in every build (the suite also runs as WebAssembly).
TEST(RenderItemsTest, ScriptedSessionOutputIsStable) {
  editor::Editor ed(1152, 1152);
  auto a = rect(100.25, 33.3);
  a.transform = {0.8, 0.6, -0.6, 0.8, 12.5, 7.125};
  a.opacity = 0.7;
  a.style.fill = model::Fill{{10, 20, 30, 77}};
  a.style.stroke = model::Stroke{{1, 2, 3, 255}, 1.5, model::StrokeCap::Square, model::StrokeJoin::Round, {4, 0.5, 1}};
  place(ed, a, 0.9);
  model::Object e;
  e.geometry.value = model::Primitive{model::Primitive::Ellipse{20.5, 7.75}};
  e.style.stroke = model::Stroke{{0, 0, 0, 255}, 2, {}, {}, {}, model::StrokeAlign::Outside};
  place(ed, e);
  ed.commit();
  ed.add_sheet(300, 200);
  auto img = rect(64, 48);
  img.image = model::ImageRef{"data:image/png;base64,iVBORw0KGgo=", 64, 48};
  place(ed, img);
  ed.commit();
  // The undo and redo come before any output is taken, so the digest also covers the state they
  // leave behind.
  ed.set_active_sheet(0);
  ed.undo();
  ed.redo();
  std::string out = ed.to_json() + render_items::render_items_json(ed);
  ed.set_active_sheet(1);
  out += render_items::render_items_json(ed);
  // The length is compared first, as a plain number; a digest mismatch prints the whole text,
  // since a digest alone would not show what changed.
  EXPECT_EQ(out.size(), 7895u);
  EXPECT_EQ(sha256::hex_digest(out), "a4968cef9235ea9c8fcc46193c9704c9d35d904bd48b1917235d30280dc030a6") << out;
}

}  // namespace
