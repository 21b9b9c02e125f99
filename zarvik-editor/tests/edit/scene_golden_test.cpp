// A scene made with every creating and effect edit, saved and drawn. The
// project text and the render items are kept as fixtures; the suite runs
// natively and as WebAssembly under node, so both builds must give these
// bytes exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "zarvik-editor/edit/arrays.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/effect_records.h"
#include "zarvik-editor/edit/nodes.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/edit/styles.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/render/render_items.h"
#include "golden.h"

namespace {

using golden::expect_golden;

// A failed read is recorded as a test failure but does not stop the scene: the caller gets a
// default-constructed value, so T needs a default constructor.
template <typename T>
T must(kv::Result<T> r) {
  EXPECT_TRUE(r.ok()) << r.message();
  return r.ok() ? std::move(*r) : T{};
}

// The order of the calls is part of the fixture. Ids are handed out as things are created, so
// adding, removing or swapping a creating call changes the saved text. The function returns void
// because ASSERT macros return from it on failure, which would also skip the commit at the end.
void build_scene(editor::Editor& ed) {
  auto& doc = ed.document_mut();
  auto rect = edit::add_rect(doc, 30, 30, 120, 90);
  edit::set_fill(doc, rect, "#4f86c6");
  edit::set_object_shadow(doc, rect, must(edit::read_shadow(R"({"kind":"drop","dx":8,"dy":8,"color":"#33333380"})")));
  edit::set_object_name(doc, rect, "Box");

  auto round = edit::add_rounded_rect(doc, 180, 30, 120, 90, 18);
  edit::set_object_hatch(doc, round,
                         must(edit::read_hatch(R"({"pattern":"cross","spacing":8,"angleDeg":45,"color":"#aa3355",)"
                                               R"("width":1})")));
  // Leaves the rounded rectangle with hatch and stroke but no fill, a mix no other shape here has.
  edit::clear_fill(doc, round);
  edit::set_stroke(doc, round, "#112233", 1.5);
  edit::set_stroke_dash(doc, round, {6, 3});

  auto star = edit::add_star(doc, 400, 80, 5, 55, 24);
  edit::set_fill(doc, star, "#f2c14e");
  edit::set_shadow_kind(doc, star, "cast");

  auto arrow = edit::add_arrow(doc, 460, 200, -0.4, 110, 14, 36, 40, 30);
  edit::set_object_plot(doc, arrow, "draw", 80, 200, 2, 1);

  auto line = edit::add_line(doc, 30, 200, 300, 170);
  edit::set_stroke(doc, line, "#222222", 4);
  // Three stops along the line make it swell from width 1 at the start to 14 in the middle and
  // back to 1.
  edit::set_stroke_profile_stop(doc, line, 0, 0, 1);
  edit::set_stroke_profile_stop(doc, line, 0, 0.5, 14);
  edit::set_stroke_profile_stop(doc, line, 0, 1, 1);

  auto ellipse = edit::add_ellipse(doc, 520, 330, 40, 25);
  edit::set_stroke(doc, ellipse, "#264653", 3);
  edit::set_stroke_align(doc, ellipse, "outside");
  edit::set_object_opacity(doc, ellipse, 0.6);

  auto polygon = edit::add_polygon(doc, 330, 330, 6, 40);
  edit::set_fill(doc, polygon, "#e9c46a");
  edit::set_object_extrude(doc, polygon, must(edit::read_extrude(R"({"depth":20})")));
  edit::set_object_transform(doc, polygon, {0.9, 0.2, -0.2, 0.9, 30, -10});

  auto pen = edit::create_path(doc);
  auto sub = edit::path_start_subpath(doc, pen, 20, 390);
  // The index is dereferenced in every pen call below, so a missing one must stop here.
  ASSERT_TRUE(sub);
  edit::path_append_anchor(doc, pen, *sub, 80, 350);
  edit::path_append_anchor(doc, pen, *sub, 140, 395);
  edit::path_close_subpath(doc, pen, *sub);
  edit::set_fill(doc, pen, "#588157");
  // Smoothing works from the neighbouring anchors, so all three must exist by now. Moving anchor 2
  // before this line instead of after it would give anchor 1 other handles and change the kept
  // bytes.
  edit::set_anchor_smooth(doc, pen, *sub, 1, true);
  edit::move_anchor(doc, pen, *sub, 2, 150, 400);

  auto text = edit::add_text(doc, 200, 390, model::TextMeta{.content = "Cut", .family = "Sans", .size = 24},
                             must(edit::read_path_data("M0 0L10 -20L20 0Z M30 0L30 -20L45 -20")));
  edit::set_fill(doc, text, "#6d597a");

  edit::add_image(doc, 250, 230, 64, 48, "data:image/png;base64,iVBORw0KGgo=", model::Origin{model::Origin::Image{}});

  // The list is flat x and y pairs, here five points from (40, 260) to (260, 280).
  edit::marker_stroke(doc, {40, 260, 90, 300, 140, 270, 200, 320, 260, 280}, 12, "#2a9d8f", 40);

  auto dot = edit::add_ellipse(doc, 420, 260, 10, 10);
  edit::set_fill(doc, dot, "#e76f51");
  edit::array_circle(doc, {dot}, 8, 120);

  auto tile = edit::add_rect(doc, 560, 20, 8, 8);
  edit::set_fill(doc, tile, "#9b2226");
  edit::array_grid(doc, {tile}, 3, 2, 4, 4);

  auto blob = edit::add_ellipse(doc, 120, 370, 60, 30);
  edit::set_fill(doc, blob, "#8d99ae");
  // No object id is passed, so what the eraser can reach depends on what the scene holds at this
  // point. It runs along y = 370, the height at which the blob was placed, and the star pasted
  // below comes too late to be touched.
  edit::erase_stroke(doc, {60, 370, 180, 370}, 10, 0);

  auto pasted = edit::paste_objects(doc, edit::copy_objects(doc, {star}), 16, 16);
  ASSERT_EQ(pasted.size(), 1u);
  // A hidden object has to be in the scene to pin how the saved text and the render items treat
  // it.
  edit::set_visible(doc, pasted[0], false);
  ed.commit();
}

TEST(SceneGoldenTest, ProjectTextAndRenderItemsAreTheKeptBytes) {
  editor::Editor ed(600, 420);
  build_scene(ed);
  // Saved once and reused, so the fixture check and the reload below work from the same text.
  const std::string json = ed.to_json();
  expect_golden(json, "edit_scene.kv");
  expect_golden(render_items::render_items_json(ed), "edit_scene.items.json");

  // Read back, the saved text draws the same items.
  editor::Editor again(10, 10);
  // The second editor starts at 10 by 10 on purpose: the loaded text must replace that size, or
  // the comparisons below would differ. Saving again must also give the same bytes, so loading may
  // neither drop nor reformat anything.
  ASSERT_TRUE(again.load_json(json).ok());
  EXPECT_EQ(again.to_json(), json);
  EXPECT_EQ(render_items::render_items_json(again), render_items::render_items_json(ed));
}

}  // namespace
