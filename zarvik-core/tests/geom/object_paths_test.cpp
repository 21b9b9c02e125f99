/*
 * Checks the paths derived from an object's geometry and stroke: the aligned stroke line, the
 * world-space path, the outline of a width profile and the dashes. Objects are put together by one
 * helper, then single fields are changed to reach the cases where no path is returned. An absent
 * result and an empty path mean different things here. The dash cases also show the order of the
 * steps: alignment comes first, then the dashes run along the moved line, and a width profile
 * rules dashes out.
 */
#include "zarvik-core/geom/object_paths.h"

#include <gtest/gtest.h>

#include <cmath>

#include "path_builders.h"
#include "zarvik-core/geom/curve_flatten.h"

namespace {

using model::StrokeAlign;
using model::StrokeJoin;
using testpaths::of;
using testpaths::polygon;
using testpaths::square;

// Builds an object with an identity of its own per case: path and dash are taken by value and
// moved in, so a table can reuse one path for several rows. The transform keeps its default.
model::Object object_with(model::VectorPath path, double width, StrokeAlign align,
                          StrokeJoin join = StrokeJoin::Miter, std::vector<double> dash = {}) {
  model::Object o;
  o.geometry.value = std::move(path);
  model::Stroke stroke;
  stroke.width = width;
  stroke.align = align;
  stroke.join = join;
  stroke.dash = std::move(dash);
  o.style.stroke = stroke;
  return o;
}

// Splits a path at its move_to elements, one piece per subpath, so that dashes can be measured one
// by one.
std::vector<curve::BezPath> pieces(const curve::BezPath& path) {
  std::vector<curve::BezPath> out;
  for (const curve::PathEl& el : path.els) {
    if (el.kind == curve::ElKind::move_to) out.emplace_back();
    // The path has to begin with move_to: it is what creates the piece that back() refers to.
    out.back().push(el);
  }
  return out;
}

TEST(ObjectPaths, AlignedStrokes) {
  const model::VectorPath sq = of({square(0, 0, 10)});
  struct Case {
    const char* name;
    model::Object object;
    bool present;
    double area;
    testpaths::Box box;
  };
  // The result is the line down the middle of the stroke, so it moves by half the width. Width 4
  // outside turns side 10 into 14 and area 196; inside it gives side 6 and area 36.
  const std::vector<Case> cases = {
      {"outside", object_with(sq, 4, StrokeAlign::Outside), true, 196, {-2, -2, 12, 12}},
      {"inside", object_with(sq, 4, StrokeAlign::Inside), true, 36, {2, 2, 8, 8}},
      {"centre has none", object_with(sq, 4, StrokeAlign::Center), false, 0, {}},
      {"zero width has none", object_with(sq, 0, StrokeAlign::Outside), false, 0, {}},
      {"open polyline inside has none", object_with(of({polygon({{0, 0}, {5, 5}}, false)}), 2, StrokeAlign::Inside),
       false, 0, {}},
      {"open subpaths are set aside",
       object_with(of({polygon({{0, 0}, {50, 50}}, false), square(0, 0, 10)}), 4, StrokeAlign::Outside), true, 196,
       {-2, -2, 12, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = object_paths::aligned_stroke_path(c.object);
    ASSERT_EQ(out.has_value(), c.present);
    if (!c.present) continue;
    // Checked before the area because an open subpath carried along would show up as a second one.
    ASSERT_EQ(out->subpaths.size(), 1u);
    EXPECT_NEAR(testpaths::signed_area(out->subpaths[0]), c.area, 1e-6);
    const testpaths::Box b = testpaths::bounds(*out);
    EXPECT_NEAR(b.x0, c.box.x0, 1e-9);
    EXPECT_NEAR(b.y0, c.box.y0, 1e-9);
    EXPECT_NEAR(b.x1, c.box.x1, 1e-9);
    EXPECT_NEAR(b.y1, c.box.y1, 1e-9);
  }
  // A collapsed inside stroke is returned, empty.
  const auto collapsed = object_paths::aligned_stroke_path(object_with(sq, 14, StrokeAlign::Inside));
  // Half of 14 is 7, more than the 5 from a side to the middle, so nothing remains. The optional
  // still holds a value, unlike the centred stroke, which has none.
  ASSERT_TRUE(collapsed);
  EXPECT_TRUE(collapsed->subpaths.empty());
}

TEST(ObjectPaths, WorldTransformAndPrimitives) {
  model::Object o = object_with(of({polygon({{1, 1}, {2, 1}}, false)}), 1, StrokeAlign::Center);
  // Scale 2, then a shift by (10, 20): the point (1, 1) lands on (2 + 10, 2 + 20) = (12, 22).
  o.transform = {2, 0, 0, 2, 10, 20};
  const curve::BezPath world = object_paths::world_path(o);
  ASSERT_GE(world.els.size(), 1u);
  EXPECT_EQ(world.els[0].p[0], (curve::Point{12, 22}));
  model::Object rect;
  rect.geometry.value = model::Primitive{model::Primitive::Rect{4, 3}};
  const curve::BezPath r = object_paths::geometry_path(rect.geometry);
  EXPECT_NEAR(std::fabs(curve::signed_area(r)), 12, 1e-12);
  // The stroke is still centred at this point, so there is no aligned path in world space either.
  EXPECT_FALSE(object_paths::world_aligned_stroke_path(o));
  // Width 1 moves the unit square out by 0.5 on each side before the transform doubles it, giving
  // side 4. Transforming first would give side 3 and area 9.
  o.style.stroke->align = StrokeAlign::Outside;
  o.geometry.value = of({square(0, 0, 1)});
  const auto aligned = object_paths::world_aligned_stroke_path(o);
  ASSERT_TRUE(aligned);
  EXPECT_NEAR(std::fabs(curve::signed_area(*aligned)), 4 * 4, 1e-9);  // side 2 scaled by 2
}

TEST(ObjectPaths, ProfileOutline) {
  model::Object o = object_with(of({polygon({{0, 0}, {100, 0}}, false)}), 4, StrokeAlign::Center);
  // No outline comes back without a profile, nor from a profile that has no stops.
  EXPECT_FALSE(object_paths::profile_outline(o));
  o.stroke_profile = model::StrokeProfile{};
  EXPECT_FALSE(object_paths::profile_outline(o));
  o.stroke_profile->stops = {{0, 0, 2}, {0, 1, 10}};
  const auto outline = object_paths::profile_outline(o);
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->subpaths.at(0).anchors.size(), 116u);
  o.stroke_profile->stops = {{0, 0, 0}};
  EXPECT_FALSE(object_paths::profile_outline(o));
  // Without a stroke there is no outline, even though the profile now has a usable stop.
  o.style.stroke.reset();
  o.stroke_profile->stops = {{0, 0, 2}};
  EXPECT_FALSE(object_paths::world_profile_outline(o));
}

TEST(ObjectPaths, Dashes) {
  const model::VectorPath sq = of({square(0, 0, 10)});
  const model::VectorPath line = of({polygon({{0, 0}, {100, 0}}, false)});
  struct Case {
    const char* name;
    model::VectorPath path;
    std::vector<double> dash;
    bool present;
    std::vector<double> lengths;
  };
  // On the square of perimeter 40, {7, 2} starts dashes at 0, 9, 18, 27 and 36. The last has 4
  // left before the start point and joins the first 7 to make 11. On the line, {30} is on for 30
  // and off for 30, so dashes cover 0 to 30 and 60 to 90.
  const std::vector<Case> cases = {
      {"closed square, on at both ends: last and first join", sq, {7, 2}, true, {11, 7, 7, 7}},
      {"a single length repeats", line, {30}, true, {30, 30}},
      {"negative values are dropped", line, {40, -1, 10}, true, {40, 40}},
      {"zeros mean solid", line, {0, 0}, false, {}},
      {"empty means solid", line, {}, false, {}},
      {"too many periods give none", line, {1e-6}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = object_paths::world_dashed_path(object_with(c.path, 1, StrokeAlign::Center, StrokeJoin::Miter, c.dash));
    ASSERT_EQ(out.has_value(), c.present);
    if (!c.present) continue;
    const auto parts = pieces(*out);
    ASSERT_EQ(parts.size(), c.lengths.size());
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_NEAR(curve::arclen(parts[i], 1e-6), c.lengths[i], 1e-6) << i;
  }
  // The joined first dash runs through the start point.
  const auto sq_dash = object_paths::world_dashed_path(object_with(sq, 1, StrokeAlign::Center, StrokeJoin::Miter, {7, 2}));
  ASSERT_TRUE(sq_dash);
  // The joined dash begins 36 along the perimeter, which is on the left side, 4 short of the start
  // point.
  EXPECT_EQ(pieces(*sq_dash)[0].els[0].p[0], (curve::Point{0, 4}));
  // A width profile takes precedence over the dashes.
  model::Object profiled = object_with(line, 1, StrokeAlign::Center, StrokeJoin::Miter, {5});
  profiled.stroke_profile = model::StrokeProfile{{{0, 0, 2}}};
  EXPECT_FALSE(object_paths::world_dashed_path(profiled));
  // Dashes follow the aligned stroke and the world transform.
  model::Object outside = object_with(sq, 4, StrokeAlign::Outside, StrokeJoin::Miter, {1000});
  outside.transform = {1, 0, 0, 1, 100, 0};
  const auto moved = object_paths::world_dashed_path(outside);
  ASSERT_TRUE(moved);
  // The outside line has side 14 and perimeter 56, so one dash of 1000 covers it whole. Its left
  // edge at -2 moves to 98.
  EXPECT_NEAR(curve::arclen(*moved, 1e-6), 56, 1e-6);
  EXPECT_NEAR(curve::bounding_box(*moved)->x0, 98, 1e-9);
}

}  // namespace
