// Break apart, expand stroke, swap paint, arrays, marker and eraser.
#include <gtest/gtest.h>

#include <cmath>

#include "zarvik-core/geom/path.h"
#include "zarvik-editor/edit/arrays.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/edit/styles.h"
#include "zarvik-editor/editor/editor.h"

namespace {

using editor::Editor;

// Adds a path object on top of the stack, so the order of calls is the stacking order. The data
// must parse, because the result is dereferenced straight away.
std::uint64_t path_object(model::Document& doc, std::string_view d) {
  auto id = edit::create_path(doc);
  edit::set_path(doc, id, *edit::read_path_data(d));
  return id;
}

TEST(ConvertTest, BreakApartKeepsHolesWithTheirOutline) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto o = path_object(doc, "M0 0 L10 0 L10 10 L0 10 Z M3 3 L3 7 L7 7 L7 3 Z");
  auto i = path_object(doc, "M0 0 L2 0 L2 2 L0 2 Z M0 4 L2 4 L2 12 L0 12 Z");
  // Lies above the path to be broken up, so that parts put on top of the stack instead of in the
  // original's place would show in the order.
  auto top = edit::add_rect(doc, 0, 0, 1, 1);
  // A single outline with its hole is already one part, so there is nothing to separate and the
  // object stays.
  EXPECT_TRUE(edit::break_apart(doc, o).empty());
  auto parts = edit::break_apart(doc, i);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(ed.find(i), nullptr);
  // The parts take the original's place, first lowest, under the rectangle.
  std::vector<std::uint64_t> order;
  for (const auto& l : doc.layers) order.push_back(l.objects[0].id);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{o, parts[0], parts[1], top}));

  // A ring inside a hole starts a part of its own.
  auto nested = path_object(doc, "M0 0 L30 0 L30 30 L0 30 Z M5 5 L5 25 L25 25 L25 5 Z M10 10 L20 10 L20 20 L10 20 Z");
  // Three subpaths make two parts: the 30 x 30 outline keeps the hole at 5..25, and the island at
  // 10..20 stands alone.
  auto pieces = edit::break_apart(doc, nested);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(std::get<model::VectorPath>(ed.find(pieces[0])->geometry.value).subpaths.size(), 2u);
}

TEST(ConvertTest, ExpandStrokeAndSwapPaint) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto filled = edit::add_rect(doc, 0, 0, 10, 10);
  edit::set_stroke(doc, filled, "#ff0000", 2);
  EXPECT_TRUE(edit::expand_stroke(doc, filled));
  EXPECT_FALSE(ed.find(filled)->style.stroke);
  // With a fill to keep, the stroke becomes an object of its own on a new top layer. It is looked
  // up before the next add_rect puts another layer above it.
  const model::Object& band = doc.layers.back().objects[0];
  EXPECT_EQ(band.name, "Stroke");
  EXPECT_EQ(band.style.fill->color, (model::Color{255, 0, 0, 255}));
  EXPECT_FALSE(band.style.stroke);

  auto bare = edit::add_rect(doc, 0, 0, 10, 10);
  edit::clear_fill(doc, bare);
  std::size_t layers = doc.layers.size();
  // Without a fill there is nothing to keep apart, so the object itself turns into the band, takes
  // the stroke's color as its fill, and no layer is added.
  EXPECT_TRUE(edit::expand_stroke(doc, bare));
  EXPECT_EQ(doc.layers.size(), layers);
  EXPECT_EQ(ed.find(bare)->style.fill->color, (model::Color{0, 0, 0, 255}));
  EXPECT_FALSE(edit::expand_stroke(doc, bare));  // no stroke left

  auto both = edit::add_rect(doc, 0, 0, 1, 1);
  edit::set_stroke(doc, both, "#00ff00", 3);
  edit::set_stroke_dash(doc, both, {2, 1});
  auto fill_only = edit::add_rect(doc, 0, 0, 1, 1);
  edit::clear_stroke(doc, fill_only);
  auto image = edit::add_image(doc, 0, 0, 5, 5, "data:,", model::Origin{model::Origin::Image{}});
  // Only the two rectangles count; the image and the unknown id are skipped. Colors change places
  // while the dash stays with the stroke, and a fill moved to an object without a stroke gets a
  // new one 0.25 wide.
  EXPECT_EQ(edit::swap_paint(doc, {both, fill_only, image, 999}), 2u);
  EXPECT_EQ(ed.find(both)->style.fill->color, (model::Color{0, 255, 0, 255}));
  EXPECT_EQ(ed.find(both)->style.stroke->color, (model::Color{0xcc, 0xcc, 0xcc, 255}));
  EXPECT_EQ(ed.find(both)->style.stroke->dash, (std::vector<double>{2, 1}));
  EXPECT_FALSE(ed.find(fill_only)->style.fill);
  EXPECT_EQ(ed.find(fill_only)->style.stroke->width, 0.25);
}

TEST(ArraysTest, GridRingAndPathPlacements) {
  Editor ed(1000, 1000);
  auto& doc = ed.document_mut();
  auto id = edit::add_rect(doc, 0, 0, 50, 50);
  // One row of three, with the original as the first cell, so two copies are new. Each step is the
  // width plus the gap, 50 + 10 = 60.
  auto grid = edit::array_grid(doc, {id}, 1, 3, 10, 10);
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(ed.find(grid[0])->transform[4], 60.0);
  EXPECT_EQ(ed.find(grid[1])->transform[4], 120.0);
  EXPECT_TRUE(edit::array_grid(doc, {999}, 2, 2, 0, 0).empty());

  auto dot = edit::add_rect(doc, 0, 0, 0, 0);
  auto ring = edit::array_circle(doc, {dot}, 4, 100);
  ASSERT_EQ(ring.size(), 3u);
  // The 100 is the diameter: the original sits at the top of a circle around (0, 50), and the
  // copies follow in quarter turns to the right, the bottom and the left.
  std::vector<std::pair<double, double>> moves = {{50, 50}, {0, 100}, {-50, 50}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(ed.find(ring[k])->transform[4], moves[k].first, 1e-9);
    EXPECT_NEAR(ed.find(ring[k])->transform[5], moves[k].second, 1e-9);
  }

  auto line = edit::add_line(doc, 0, 500, 300, 500);
  auto tile = edit::add_rect(doc, 0, 0, 20, 10);
  // The step is the tile's width plus the gap, 20 + 30 = 50. Tiles are centered on the line, so
  // the first goes to x = 0 - 10 and y = 500 - 5. With a gap of 1000 the second place would lie
  // past the line's end at 300, and no copies are made.
  auto along = edit::array_path(doc, {tile}, line, 5, 30, false);
  ASSERT_EQ(along.size(), 4u);
  EXPECT_NEAR(ed.find(tile)->transform[4], -10, 1e-9);  // the original takes the first place
  EXPECT_NEAR(ed.find(along[0])->transform[4], 40, 1e-9);
  EXPECT_NEAR(ed.find(along[0])->transform[5], 495, 1e-9);
  EXPECT_TRUE(edit::array_path(doc, {tile}, line, 5, 1000, false).empty());
}

TEST(MarkerTest, MarkerShapesAndEraser) {
  Editor ed(500, 500);
  auto& doc = ed.document_mut();
  // A single point has no direction to follow, so it becomes a circle with half the width as its
  // radius, centered on the point. The unreadable color falls back to black.
  auto dot = edit::marker_stroke(doc, {10, 20}, 8, "nonsense", 0);
  ASSERT_TRUE(dot);
  const model::Object& circle = *ed.find(*dot);
  EXPECT_EQ(circle.geometry, (model::Geometry{model::Primitive{model::primitive::Ellipse{4, 4}}}));
  EXPECT_EQ(circle.transform[4], 10.0);
  EXPECT_EQ(circle.style.fill->color, (model::Color{0, 0, 0, 255}));
  EXPECT_FALSE(circle.style.stroke);
  EXPECT_EQ(std::get<model::Origin::Drawn>(circle.origin->value).tool, "marker");
  EXPECT_EQ(edit::marker_stroke(doc, {10, 20}, 0, "#f00", 0), std::nullopt);
  EXPECT_EQ(edit::marker_stroke(doc, {}, 5, "#f00", 0), std::nullopt);
  auto stroke = edit::marker_stroke(doc, {0, 0, 50, 1, 100, 0}, 6, "#f00", 50);
  ASSERT_TRUE(stroke);
  EXPECT_FALSE(path::is_empty(std::get<model::VectorPath>(ed.find(*stroke)->geometry.value)));

  Editor e2(500, 500);
  auto& d2 = e2.document_mut();
  auto target = edit::add_rect(d2, 0, 0, 100, 100);
  auto outline = edit::add_rect(d2, 0, 0, 100, 100);
  edit::clear_fill(d2, outline);
  auto image = edit::add_image(d2, 0, 0, 100, 100, "data:,", model::Origin{model::Origin::Image{}});
  auto locked = edit::add_rect(d2, 0, 0, 100, 100);
  edit::set_object_locked(d2, locked, true);
  auto far = edit::add_ellipse(d2, 400, 400, 10, 10);
  // Copied by value, since a pointer would show the object after the eraser ran and the comparison
  // could not fail.
  auto before_far = *e2.find(far);
  auto small = edit::add_rect(d2, 45, 45, 10, 10);
  auto untouched = [&](std::uint64_t id) { return *e2.find(id); };
  auto outline_before = untouched(outline), image_before = untouched(image), locked_before = untouched(locked);
  // The eraser is 20 wide and covers y from 40 to 60. That swallows the small square at 45..55,
  // which is deleted, and splits the target into a piece above and a piece below. Unfilled, image
  // and locked objects lie in its way but stay as they were.
  EXPECT_TRUE(edit::erase_stroke(d2, {-10, 50, 110, 50}, 20, 0));
  EXPECT_EQ(e2.find(small), nullptr);
  const model::Object& cut = *e2.find(target);
  EXPECT_EQ(cut.transform, model::kIdentity);
  EXPECT_EQ(std::get<model::VectorPath>(cut.geometry.value).subpaths.size(), 2u);
  EXPECT_EQ(*e2.find(outline), outline_before);
  EXPECT_EQ(*e2.find(image), image_before);
  EXPECT_EQ(*e2.find(locked), locked_before);
  EXPECT_EQ(*e2.find(far), before_far);
  // Nothing lies around x = 300, so the call reports that it changed nothing.
  EXPECT_FALSE(edit::erase_stroke(d2, {300, 0, 300, 10}, 5, 0));
}

}  // namespace
