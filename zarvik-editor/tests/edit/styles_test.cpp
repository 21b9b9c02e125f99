/*
 * Tests strokes and their width profiles, arrows, plot settings, shadows, hatches and extrusions,
 * then the undo history of many edits. The style tests set a value and read it back from the
 * object; several compare the written record text too, which pins key order and number format.
 * Baking a shadow or hatch moves the effect from its source into a new object, while baking an
 * extrusion leaves it on the source. The history test relies on the fixed ids 1 and 3.
 */
#include "zarvik-editor/edit/styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "zarvik-editor/edit/arrays.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/effect_records.h"
#include "zarvik-editor/edit/nodes.h"
#include "zarvik-editor/edit/objects.h"

namespace {

using editor::Editor;

TEST(StylesTest, StrokeSettersAndProfileStops) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto id = edit::add_rect(doc, 0, 0, 10, 10);
  edit::clear_stroke(doc, id);
  // Setting a width does not bring back a cleared stroke, but setting a colour does, at the
  // default width of 0.25.
  edit::set_stroke_width(doc, id, 3);
  EXPECT_FALSE(ed.find(id)->style.stroke);
  edit::set_stroke_color(doc, id, "#123");
  EXPECT_EQ(ed.find(id)->style.stroke->width, 0.25);
  edit::set_stroke_align(doc, id, "inside");
  // A dash entry that is not a finite number is dropped and the others keep their order.
  edit::set_stroke_dash(doc, id, {4, NAN, 2});
  EXPECT_EQ(edit::stroke_dash(doc, id), (std::vector<double>{4, 2}));
  edit::set_stroke(doc, id, "#ff0000", 2);
  // The expected stroke has only colour and width, so set_stroke must have discarded the alignment
  // and dashes set above.
  EXPECT_EQ(*ed.find(id)->style.stroke, (model::Stroke{{255, 0, 0, 255}, 2}));
  // Text that is not a colour leaves the fill at its default grey.
  edit::set_fill(doc, id, "bad");
  EXPECT_EQ(ed.find(id)->style.fill->color, (model::Color{0xcc, 0xcc, 0xcc, 255}));

  edit::set_stroke_profile_stop(doc, id, 0, 0.50, 4);
  // A stop this close to the one at 0.50 replaces it, position and width both, so only two stops
  // exist after the next call.
  edit::set_stroke_profile_stop(doc, id, 0, 0.51, 6);
  edit::set_stroke_profile_stop(doc, id, 0, 7, 1);  // t clamped to 1
  ASSERT_EQ(edit::stroke_profile(doc, id)->stops.size(), 2u);
  EXPECT_EQ(edit::stroke_profile(doc, id)->stops[0].width, 6.0);
  EXPECT_EQ(edit::stroke_profile(doc, id)->stops[1].t, 1.0);
  EXPECT_EQ(edit::write_profile(*edit::stroke_profile(doc, id)),
            R"({"stops":[{"subpath":0,"t":0.51,"width":6.0},{"subpath":0,"t":1.0,"width":1.0}]})");
  edit::remove_stroke_profile_stop(doc, id, 0);
  EXPECT_EQ(edit::stroke_profile(doc, id)->stops.size(), 1u);

  // The point is 3 above the top side, so the nearest spot is (5, 0). Each side covers a quarter
  // of the range of t, which puts its middle at 0.125.
  auto hit = edit::stroke_profile_nearest(doc, id, 5, -3);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->t, 0.125, 1e-9);  // the middle of the first of four sides
  EXPECT_NEAR(hit->dist, 3, 1e-9);
  // The inverse lookup: 0.375 is halfway through the second quarter, the middle of the right side
  // at (10, 5).
  auto p = edit::stroke_profile_point(doc, id, 0, 0.375);
  EXPECT_NEAR(p->x, 10, 1e-9);
  EXPECT_NEAR(p->y, 5, 1e-9);
}

TEST(StylesTest, ArrowAndPlot) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto arrow = edit::add_arrow(doc, 0, 0, 0, 100, 10, 20, 30, 0);
  auto rect = edit::add_rect(doc, 0, 0, 1, 1);
  // Sizes that are not finite are refused, and so is an object that is not an arrow; both return
  // false.
  EXPECT_FALSE(edit::set_object_arrow(doc, arrow, {NAN, 1, 1, 1, 0}));
  EXPECT_FALSE(edit::set_object_arrow(doc, rect, {1, 1, 1, 1, 0}));
  EXPECT_TRUE(edit::set_object_arrow(doc, arrow, {50, 5, 10, 20, 30}));
  EXPECT_EQ(edit::write_arrow(*edit::object_arrow(doc, arrow)),
            R"({"length":50.0,"shaftWidth":5.0,"headLength":10.0,"headWidth":20.0,"headAngle":30.0})");
  // Bad plot values are repaired, not refused. The unknown role becomes cut, the NaN is left out
  // of the text, 2.7 passes become 2 and a head of 1e9 is held at 255.
  edit::set_object_plot(doc, rect, "engrave", 120, NAN, 2.7, 1e9);
  EXPECT_EQ(edit::write_plot(*ed.find(rect)->plot), R"({"role":"cut","head":255,"force":120.0,"passes":2})");
}

TEST(StylesTest, ShadowKindsAndHandle) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto id = edit::add_rect(doc, 100, 100, 40, 20);
  EXPECT_TRUE(edit::shadow_handle(doc, id) == std::nullopt);
  EXPECT_TRUE(edit::set_shadow_kind(doc, id, "drop"));
  auto h = edit::shadow_handle(doc, id);
  // The handle sits at the rectangle's centre plus the offset: (120, 110) plus the default (6, 6).
  EXPECT_EQ(*h, (curve::Point{126, 116}));
  EXPECT_TRUE(edit::set_shadow_kind(doc, id, "cast"));
  EXPECT_EQ(std::get<model::ShadowKind::Cast>(ed.find(id)->shadow->kind.value), (model::ShadowKind::Cast{30, 1, false}));
  EXPECT_TRUE(edit::set_shadow_kind(doc, id, "drop"));
  EXPECT_EQ(std::get<model::ShadowKind::Drop>(ed.find(id)->shadow->kind.value), (model::ShadowKind::Drop{6, 6}));
  EXPECT_FALSE(edit::set_shadow_kind(doc, id, "glow"));

  EXPECT_TRUE(edit::set_shadow_from_handle(doc, id, 130, 125));
  // The offset is worked back from the same centre: (130, 125) minus (120, 110) is (10, 15).
  // Setting the same position again changes nothing and returns false.
  EXPECT_EQ(std::get<model::ShadowKind::Drop>(ed.find(id)->shadow->kind.value), (model::ShadowKind::Drop{10, 15}));
  EXPECT_FALSE(edit::set_shadow_from_handle(doc, id, 130, 125));
  edit::set_shadow_kind(doc, id, "cast");
  // The cast handle is read rather than written out by hand, then moved by 5. A cast shadow stores
  // skew and length instead of a position, so reading it back is compared with a tolerance.
  auto cast = edit::shadow_handle(doc, id);
  ASSERT_TRUE(cast);
  EXPECT_TRUE(edit::set_shadow_from_handle(doc, id, cast->x + 5, cast->y));
  EXPECT_FALSE(edit::set_shadow_from_handle(doc, id, cast->x + 5, cast->y));
  auto back = edit::shadow_handle(doc, id);
  EXPECT_NEAR(back->x, cast->x + 5, 1e-9);
  EXPECT_NEAR(back->y, cast->y, 1e-9);

  // Baking makes the shadow an object of its own and clears it from the source, so a second bake
  // finds nothing.
  auto baked = edit::bake_shadow(doc, id);
  ASSERT_TRUE(baked);
  EXPECT_EQ(ed.find(*baked)->name, "Rectangle shadow");
  EXPECT_FALSE(ed.find(id)->shadow);
  EXPECT_EQ(edit::bake_shadow(doc, id), std::nullopt);
}

TEST(StylesTest, RecordsReadAndRefuse) {
  // Keys may be missing, in which case they are written with their defaults, and a null length
  // reads as 0.
  auto shadow = edit::read_shadow(R"({"kind":"cast","skewDeg":10,"length":null,"color":"#11223380"})");
  ASSERT_TRUE(shadow.ok());
  EXPECT_EQ(edit::write_shadow(*shadow),
            R"({"kind":"cast","skewDeg":10.0,"length":0.0,"mirror":false,"color":"#11223380","expand":0.0,"round":0.0})");
  struct Row {
    std::string text, message;
  };
  // The messages are compared word for word. Each starts with the key at fault, except where the
  // text as a whole is not a record.
  std::vector<Row> refused = {
      {R"({"kind":5})", "kind: invalid type: integer `5`, expected a string"},
      {R"({"dx":"far"})", "dx: invalid type: string \"far\", expected a number"},
      {R"({"color":"#12"})", "color: invalid value: string \"#12\", expected a colour text"},
      {R"([])", "invalid type: sequence, expected a record"},
  };
  for (const auto& r : refused) {
    auto read = edit::read_shadow(r.text);
    ASSERT_FALSE(read.ok()) << r.text;
    EXPECT_EQ(read.message(), r.message);
  }
  auto hatch = edit::read_hatch(R"({"pattern":"voronoi","spacing":4,"voronoi":{"seeds":20,"draw":"centres"}})");
  ASSERT_TRUE(hatch.ok());
  EXPECT_EQ(hatch->voronoi.seeds, 20u);
  EXPECT_EQ(hatch->voronoi.draw, model::VoronoiDraw::Centres);
  EXPECT_EQ(edit::read_hatch(edit::write_hatch(*hatch)).value(), *hatch);
  // A number does not pass for true or false, and an error in a nested record fails the whole
  // read.
  EXPECT_FALSE(edit::read_hatch(R"({"voronoi":{"clipToShape":1}})").ok());
  EXPECT_EQ(edit::read_extrude(R"({"depth":12})")->depth, 12.0);
}

TEST(StylesTest, LineFillCountBakeAndPreview) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto id = edit::add_rect(doc, 0, 0, 100, 100);
  EXPECT_EQ(edit::bake_hatch(doc, id), std::nullopt);
  model::HatchMeta h;
  h.spacing = 10;
  h.width = 2;
  ASSERT_TRUE(edit::set_object_hatch(doc, id, h));
  // Doubling the scale after setting the hatch makes the baked stroke width below differ from the
  // hatch width.
  edit::set_object_transform(doc, id, {2, 0, 0, 2, 0, 0});
  EXPECT_GT(edit::hatch_line_count(doc, id), 5u);
  auto baked = edit::bake_hatch(doc, id);
  ASSERT_TRUE(baked);
  EXPECT_EQ(ed.find(*baked)->name, "Rectangle fill");
  // The hatch width is divided by the object's scale: 2 / 2 = 1.
  EXPECT_EQ(ed.find(*baked)->style.stroke->width, 1.0);
  EXPECT_FALSE(ed.find(*baked)->style.fill);
  EXPECT_FALSE(ed.find(id)->hatch);
  // A preview size of zero or NaN gives empty text instead of a drawing.
  EXPECT_EQ(edit::hatch_preview(h, 0, 10), "");
  EXPECT_EQ(edit::hatch_preview(h, NAN, 10), "");
  EXPECT_NE(edit::hatch_preview(h, 100, 50), "");
}

TEST(StylesTest, ExtrudeBakesOnlyOutsideTheFlatView) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto id = edit::add_rect(doc, 100, 100, 50, 50);
  ASSERT_TRUE(edit::set_object_extrude(doc, id, {}));
  // With the view still flat the extrusion has no faces to bake.
  EXPECT_TRUE(edit::bake_extrude(ed, id).empty());
  auto view = ed.view();
  // This edits a copy of the view, so it has no effect until set_view hands it back.
  view.show_3d = true;
  view.cam_tilt = 30;
  view.cam_turn = 20;
  ed.set_view(view);
  auto faces = edit::bake_extrude(ed, id);
  EXPECT_FALSE(faces.empty());
  EXPECT_TRUE(ed.find(id)->extrude);
}

// Every mutating edit is one undo step that replays byte for byte, and the
// same edit on an unknown id (or out-of-range index) records nothing.
TEST(EditHistoryTest, EveryEditIsOneStepOrNone) {
  using Edit = std::function<void(model::Document&, std::uint64_t)>;
  struct Row {
    const char* name;
    Edit edit;
  };
  // Each edit receives either id 1, which exists, or 999, which does not. The rows named with
  // "index" act on object 1 both times and use the id only to choose between a valid and an
  // out-of-range index. A new row needs to really change the scene for id 1, or the undo below
  // fails.
  const std::vector<Row> rows = {
      {"setObjectTransform", [](auto& d, auto id) { edit::set_object_transform(d, id, {1, 0, 0, 1, 7, 7}); }},
      {"translateObject", [](auto& d, auto id) { edit::translate_object(d, id, 3, 4); }},
      {"removeObject", [](auto& d, auto id) { edit::remove_object(d, id); }},
      {"setVisible", [](auto& d, auto id) { edit::set_visible(d, id, false); }},
      {"setObjectLocked", [](auto& d, auto id) { edit::set_object_locked(d, id, true); }},
      {"setObjectName", [](auto& d, auto id) { edit::set_object_name(d, id, "New"); }},
      {"setObjectOpacity", [](auto& d, auto id) { edit::set_object_opacity(d, id, 0.5); }},
      {"groupObjects", [](auto& d, auto id) { edit::group_objects(d, {id, 3}); }},
      {"convertToPath", [](auto& d, auto id) { edit::convert_to_path(d, id); }},
      {"expandStroke", [](auto& d, auto id) { edit::expand_stroke(d, id); }},
      {"swapPaint", [](auto& d, auto id) { edit::swap_paint(d, {id}); }},
      {"arrayGrid", [](auto& d, auto id) { edit::array_grid(d, {id}, 2, 2, 5, 5); }},
      {"arrayCircle", [](auto& d, auto id) { edit::array_circle(d, {id}, 3, 50); }},
      {"moveAnchor", [](auto& d, auto id) { edit::move_anchor(d, id, 0, 1, 99, 99); }},
      // Out-of-range indices on a primitive leave it a primitive.
      {"moveAnchor index", [](auto& d, auto id) { edit::move_anchor(d, 1, id == 1 ? 0 : 7, 1, 99, 99); }},
      {"pathAppendAnchor index", [](auto& d, auto id) { edit::path_append_anchor(d, 1, id == 1 ? 0 : 7, 5, 5); }},
      {"insertAnchor index", [](auto& d, auto id) { edit::insert_anchor(d, 1, 0, id == 1 ? 0 : 9); }},
      {"deleteAnchor index", [](auto& d, auto id) { edit::delete_anchor(d, 1, 0, id == 1 ? 0 : 9); }},
      {"insertAnchor", [](auto& d, auto id) { edit::insert_anchor(d, id, 0, 0); }},
      {"breakAt", [](auto& d, auto id) { edit::break_at(d, id, 0, 1); }},
      {"reversePath", [](auto& d, auto id) { edit::reverse_path(d, id); }},
      {"setFill", [](auto& d, auto id) { edit::set_fill(d, id, "#00ff00"); }},
      {"setStroke", [](auto& d, auto id) { edit::set_stroke(d, id, "#00ff00", 3); }},
      {"setStrokeProfileStop", [](auto& d, auto id) { edit::set_stroke_profile_stop(d, id, 0, 0.5, 3); }},
      {"setShadowKind", [](auto& d, auto id) { edit::set_shadow_kind(d, id, "block"); }},
      {"setObjectHatch", [](auto& d, auto id) { edit::set_object_hatch(d, id, {}); }},
      {"setObjectExtrude", [](auto& d, auto id) { edit::set_object_extrude(d, id, {}); }},
      {"setObjectPlot", [](auto& d, auto id) { edit::set_object_plot(d, id, "draw", 1, 2, 3, 4); }},
      {"pathStartSubpath", [](auto& d, auto id) { edit::path_start_subpath(d, id, 1, 1); }},
  };
  for (const auto& row : rows) {
    for (std::uint64_t id : {std::uint64_t{1}, std::uint64_t{999}}) {
      // Every case gets its own editor, so no row sees the history or the changes of another.
      Editor ed(500, 500);
      edit::add_rect(ed.document_mut(), 0, 0, 50, 50);
      // This ellipse gets id 3, the second member that the groupObjects row needs.
      edit::add_ellipse(ed.document_mut(), 200, 200, 20, 10);
      ASSERT_TRUE(ed.load_json(ed.to_json()).ok());  // a fresh history around the scene
      std::string before = ed.to_json();
      row.edit(ed.document_mut(), id);
      // Closes whatever the edit did into one history step; for an edit that did nothing there
      // must be no step.
      ed.commit();
      if (id == 999) {
        // Loading left an empty history, so a successful undo here would mean the refused edit was
        // recorded.
        EXPECT_FALSE(ed.undo()) << row.name;
        continue;
      }
      std::string after = ed.to_json();
      // One undo has to restore the whole earlier text, which shows that the edit was not split
      // over several steps, and one redo has to bring back exactly the edited text.
      ASSERT_TRUE(ed.undo()) << row.name;
      EXPECT_EQ(ed.to_json(), before) << row.name;
      ASSERT_TRUE(ed.redo()) << row.name;
      EXPECT_EQ(ed.to_json(), after) << row.name;
    }
  }
}

}  // namespace
