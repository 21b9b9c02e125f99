/*
 * Checks where registration marks land, first through the geometry function on a bare box, then
 * through the command that takes a project text and answers in JSON. Offsets and arm lengths are
 * set in millimetres but compared in document pixels, 96 to the inch.
 */
#include "zarvik-plot/marks.h"

#include <gtest/gtest.h>

#include "plot_fixtures.h"
#include "zarvik-plot/plot.h"

namespace {

// The default offset of 10 mm in pixels: 10 * 96 / 25.4 = 37.795.
constexpr double kTen = 37.795275590551185;

TEST(Marks, DefaultsAroundTheContent) {
  const curve::Rect box{100, 200, 300, 400};
  const auto r = marks::registration_marks(box, 1000, 800, {}, false);
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->rect.x, 100 - kTen);
  EXPECT_DOUBLE_EQ(r->rect.y, 200 - kTen);
  EXPECT_DOUBLE_EQ(r->rect.width, 200 + 2 * kTen);
  EXPECT_DOUBLE_EQ(r->thickness, 3.7795275590551185);
  EXPECT_EQ(r->origin_corner, zarvik_plot::MarkCorner::bottom_right);
  EXPECT_EQ(r->origin, (curve::Point{300 + kTen, 400 + kTen}));
  // The arm of the default shape is 20 mm long: 20 * 96 / 25.4 = 75.59 px.
  EXPECT_DOUBLE_EQ(r->marks[0].points[0].x - r->marks[0].points[1].x, 75.59055118110237);
  // The last argument moves the origin to the left corner; its y stays at 400 + kTen.
  const auto flipped = marks::registration_marks(box, 1000, 800, {}, true);
  EXPECT_EQ(flipped->origin_corner, zarvik_plot::MarkCorner::bottom_left);
  EXPECT_EQ(flipped->origin, (curve::Point{100 - kTen, 400 + kTen}));
}

TEST(Marks, PagePlacementIgnoresContent) {
  zarvik_plot::RegMarkOptions o;
  o.placement = zarvik_plot::MarkPlacement::page;
  o.shape = zarvik_plot::MarkShape::L9;
  const auto r = marks::registration_marks(std::nullopt, 1000, 800, o, false);
  ASSERT_TRUE(r);
  // Page placement insets the frame by the offset instead of growing it, so no content box is
  // needed.
  EXPECT_DOUBLE_EQ(r->rect.x, kTen);
  EXPECT_DOUBLE_EQ(r->rect.height, 800 - 2 * kTen);
  EXPECT_DOUBLE_EQ(r->marks[3].points[1].x - r->marks[3].points[0].x, 34.01574803149607);
}

TEST(Marks, CommandCountsVisibleObjectsOnly) {
  auto hidden = plot_fixtures::square(1, 0, 0, 10);
  hidden.visible = false;
  auto locked = plot_fixtures::square(2, 50, 60, 10);
  locked.locked = true;
  locked.plot = model::ObjectPlot{model::Role::Ignore};
  const auto text = plot_fixtures::project_text(plot_fixtures::doc_with({hidden, locked}));
  const auto r = plot::registration_marks(text, {}, false);
  ASSERT_TRUE(r.ok()) << r.message();
  // 50 - 37.795 = 12.2047, cut to "12.204" because the JSON may carry more digits. Counting the
  // hidden square would give a negative x.
  EXPECT_NE(r->find("\"rect\":{\"x\":" + std::to_string(50 - kTen).substr(0, 6)), std::string::npos) << *r;
  EXPECT_TRUE(r->ends_with("\"origin_corner\":\"bottom_right\"}"));
  const auto none = plot_fixtures::project_text(plot_fixtures::doc_with({hidden}));
  EXPECT_EQ(plot::registration_marks(none, {}, false).message(),
            "No visible objects to place registration marks around.");
}

}  // namespace
