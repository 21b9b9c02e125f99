/*
 * Covers the frame drawn around cut artwork and the lines that divide the waste inside it. A box
 * is made first; begin_weed_lines then captures its rectangle and the artwork to avoid in a
 * session, and weed_line_segments and add_weed_lines work from that session. Because of this,
 * lines can still be added after the box itself has been deleted. Both kinds of object are
 * recognised by their name and by the tool recorded in their origin.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cutting_fixture.h"
#include "zarvik-editor/cutting/weed.h"
#include "zarvik-editor/edit/create.h"

namespace {

using cutting_tests::Fixture;

TEST(cutting_weed, BoxesWrapTheBoundsWithAClampedRadius) {
  struct Row {
    const char* what;
    double offset, radius;
    bool separate, select;
    std::vector<model::Geometry> boxes;
    std::vector<std::array<double, 2>> corners;
  };
  using model::primitive::Rect;
  using model::primitive::RoundedRect;
  // Geometry is compared for equality, so a radius of 0 has to give a plain Rect and not a
  // RoundedRect with radius 0.
  auto rect = [](double w, double h) { return model::Geometry{model::Primitive{Rect{w, h}}}; };
  auto rounded = [](double w, double h, double r) { return model::Geometry{model::Primitive{RoundedRect{w, h, r}}}; };
  // Together the two shapes span 10..110 by 20..80, so 100 x 60. An offset of 5 adds 10 to each
  // side and moves the corner to (5, 15), and a radius of 100 is cut to 70 / 2 = 35. At -40 the
  // height would be 60 - 80, below zero, so there is no box.
  const std::vector<Row> rows = {
      {"all", 5, 0, false, false, {rect(110, 70)}, {{{5, 15}}}},
      {"radius clamped to half the short side", 5, 100, false, false, {rounded(110, 70, 35)}, {{{5, 15}}}},
      {"non-number offset and radius", NAN, NAN, false, false, {rect(100, 60)}, {{{10, 20}}}},
      {"separate", 0, 2, true, true, {rounded(20, 20, 2), rounded(30, 60, 2)}, {{{10, 20}}, {{80, 20}}}},
      {"separate needs ids", 0, 0, true, false, {rect(100, 60)}, {{{10, 20}}}},
      // A negative offset that eats the box makes none.
      {"swallowed", -40, 0, false, false, {}, {}},
  };
  for (const Row& r : rows) {
    Fixture f;
    const auto a = f.path("M10 20 H30 V40 H10 Z");
    const auto b = f.path("M80 20 H110 V80 H80 Z");
    // Strokes would widen the bounds and shift every expected size.
    for (auto id : {a, b}) f.obj(id).style.stroke.reset();
    const auto boxes = cutting::add_weed_box(f.doc, r.select ? std::vector<std::uint64_t>{a, b} : std::vector<std::uint64_t>{},
                                             r.offset, r.radius, r.separate);
    ASSERT_EQ(boxes.size(), r.boxes.size()) << r.what;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const model::Object& o = *f.ed.find(boxes[i]);
      EXPECT_EQ(o.geometry, r.boxes[i]) << r.what;
      EXPECT_EQ(o.transform, (model::Transform{1, 0, 0, 1, r.corners[i][0], r.corners[i][1]})) << r.what;
      EXPECT_EQ(o.name, "Weed box");
      EXPECT_EQ(f.layer_of(boxes[i]).name, "Weed box");
      EXPECT_FALSE(o.style.fill);
      EXPECT_EQ(o.style.stroke->width, 0.25);
      EXPECT_EQ(std::get<model::Origin::Drawn>(o.origin->value).tool, "weed_box");
    }
  }
}

struct Session : Fixture {
  std::uint64_t art = 0, box = 0;
  // A ring-shaped letter from 40 to 60 in the middle of a 100 x 100 box.
  Session() {
    art = path("M40 40 H60 V60 H40 Z M45 45 V55 H55 V45 Z");
    obj(art).style.stroke.reset();
    // The art is 20 wide, and 40 on each side makes 100 with the corner at (0, 0). The box is
    // added last and so has the top layer, which the tests below rely on when they use the last
    // layer.
    box = cutting::add_weed_box(doc, {}, 40, 0, false).at(0);
  }
};

TEST(cutting_weed, LinesCrossOnlyTheWasteAndStopAtTheClearance) {
  struct Row {
    const char* what;
    double gap;
    bool horizontal;
    double pos;
    std::vector<double> segments;
  };
  // Segments are a flat list of x0, y0, x1, y1. The line at 50 is cut where the art's outer edge
  // runs, 40 and 60, and a clearance of 2 moves those ends to 38 and 62.
  const std::vector<Row> rows = {
      {"misses the art", 0, true, 20, {0, 20, 100, 20}},
      {"through the art, counter not entered", 0, true, 50, {0, 50, 40, 50, 60, 50, 100, 50}},
      {"vertical with clearance", 2, false, 50, {50, 0, 50, 38, 50, 62, 50, 100}},
      {"outside the box", 0, true, 101, {}},
      {"not a number", 0, true, NAN, {}},
  };
  for (const Row& r : rows) {
    Session s;
    auto session = cutting::begin_weed_lines(s.doc, {}, s.box, r.gap);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->rect.x0, 0);
    EXPECT_EQ(session->rect.y1, 100);
    const auto got = cutting::weed_line_segments(*session, r.horizontal, r.pos);
    ASSERT_EQ(got.size(), r.segments.size()) << r.what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], r.segments[i], 0.02) << r.what << " " << i;
  }
  Session s;
  EXPECT_FALSE(cutting::begin_weed_lines(s.doc, {}, 9999, 0));
}

TEST(cutting_weed, LinesGoBelowTheBoxInItsGroupOrLayer) {
  // Own layer: each segment on a "Weed Line" layer just below the box's.
  Session s;
  auto session = *cutting::begin_weed_lines(s.doc, {}, s.box, 0);
  // The list holds pairs of a flag, 1 for horizontal, and a position. The line at 50 is split by
  // the art into two, the vertical one at 20 misses it, and 500 lies outside the box, so three
  // objects result.
  const auto ids = cutting::add_weed_lines(s.doc, session, {1, 50, 0, 20, 1, 500}, s.box);
  ASSERT_EQ(ids.size(), 3u);
  const std::size_t box_layer = s.layer_index(s.box);
  for (auto id : ids) {
    const model::Layer& l = s.layer_of(id);
    const std::size_t line_layer = s.layer_index(id);
    EXPECT_EQ(l.name, "Weed Line");
    EXPECT_FALSE(l.is_group);
    EXPECT_LT(line_layer, box_layer);
    const model::Object& o = *s.ed.find(id);
    EXPECT_EQ(o.transform, model::kIdentity);
    EXPECT_FALSE(o.style.fill);
    EXPECT_EQ(std::get<model::Origin::Drawn>(o.origin->value).tool, "weed_line");
  }
  EXPECT_EQ(box_layer, s.doc.layers.size() - 1);

  // In a group: directly below the box, inside the group.
  Session g;
  // Set before the lines are added, since the kind of the box's layer decides whether they join it
  // or get layers of their own.
  g.doc.layers.back().is_group = true;
  auto gs = *cutting::begin_weed_lines(g.doc, {g.art}, g.box, 0);
  const auto in_group = cutting::add_weed_lines(g.doc, gs, {1, 20}, g.box);
  ASSERT_EQ(in_group.size(), 1u);
  const auto& objects = g.doc.layers.back().objects;
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].id, in_group[0]);
  EXPECT_EQ(objects[1].id, g.box);

  // The box gone: on top.
  Session gone;
  auto gss = *cutting::begin_weed_lines(gone.doc, {}, gone.box, 0);
  // Drops the box's layer while the session lives on with its copy of the rectangle.
  gone.doc.layers.pop_back();
  const auto top = cutting::add_weed_lines(gone.doc, gss, {0, 20}, gone.box);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(gone.doc.layers.back().objects[0].id, top[0]);
}

}  // namespace
