/*
 * Checks the distortion functions against values worked out by hand, from single mapped points up
 * to whole text outlines. Paths that must come back untouched are compared exactly, while computed
 * coordinates get a tolerance. The warp tests cover the named styles, the path-mapping tests cover
 * splitting and closing under an arbitrary point function, and the envelope tests fit text between
 * the upper and lower edges of a shape. The last test drives the dispatcher, which takes
 * percentages where the direct calls take fractions. Tests share just constants and path builders,
 * so they can run in any order.
 */
#include "zarvik-core/geom/distort.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using curve::BezPath;
using curve::ElKind;
using curve::Point;
using model::WarpStyle;

// The left side is not drawn but implied by the close, which matters wherever element counts or
// exact equality are checked.
BezPath box_path(double w, double h) {
  BezPath p;
  p.move_to({0, 0});
  p.line_to({w, 0});
  p.line_to({w, h});
  p.line_to({0, h});
  p.close_path();
  return p;
}

const curve::Rect kBox{0, 0, 10, 4};  // cx 5, cy 2, hw 5, hh 2

// The unchanged-path test loops over this list, so a style missing here is not covered by it.
constexpr WarpStyle kAll[] = {
    WarpStyle::Arc,        WarpStyle::ArcLower,   WarpStyle::ArcUpper, WarpStyle::Arch,
    WarpStyle::Bulge,      WarpStyle::ShellLower, WarpStyle::ShellUpper, WarpStyle::Flag,
    WarpStyle::Wave,       WarpStyle::Fish,       WarpStyle::Rise,     WarpStyle::Fisheye,
    WarpStyle::Inflate,    WarpStyle::Squeeze,    WarpStyle::Twist,
};

// Exact equality also rules out splitting and a written-out closing line, which map_path adds even
// for the identity. The flat path has zero height and must survive a full bend, and a NaN bend has
// to act like 0.
TEST(Warp, ZeroPercentOrFlatBoxIsUnchanged) {
  BezPath flat;
  flat.move_to({0, 1});
  flat.line_to({10, 1});
  for (auto style : kAll) {
    EXPECT_EQ(distort::warp(box_path(10, 4), style, 0, 0, 0), box_path(10, 4));
    EXPECT_EQ(distort::warp(flat, style, 1, 0.5, 0.5), flat);
    EXPECT_EQ(distort::warp(box_path(10, 4), style, NAN, 0, 0), box_path(10, 4));
  }
}

TEST(Warp, PointFormulas) {
  const double pi = 3.141592653589793;
  struct Row {
    WarpStyle style;
    double b, h, v;
    Point in, expected;
  };
  // At bend 1 the box's middle line, 10 long, becomes a half circle, so pi * R = 10. Its centre is
  // (5, 2 + R), which puts the line's ends at (5 - R, 2 + R) and (5 + R, 2 + R) and leaves its
  // midpoint at (5, 2).
  const double R = 10 / pi;
  const Row rows[] = {
      // perspective alone: top right corner (u 1, w -1) goes to dy = -1.4 hh
      {WarpStyle::Arch, 0, 0.5, 0, {10, 0}, {10, 2 - 2.8}},
      // arch lifts the centre by 0.3 b W and keeps the side midpoints
      {WarpStyle::Arch, 1, 0, 0, {5, 2}, {5, 2 - 3}},
      {WarpStyle::Arch, 1, 0, 0, {0, 2}, {0, 2}},
      {WarpStyle::Arc, 1, 0, 0, {5, 3}, {5, 3}},
      {WarpStyle::Arc, 1, 0, 0, {0, 2}, {5 - R, 2 + R}},
      {WarpStyle::Arc, 1, 0, 0, {10, 2}, {5 + R, 2 + R}},
      {WarpStyle::Fisheye, 1, 0, 0, {10, 4}, {10, 4}},
      {WarpStyle::Twist, 1, 0, 0, {0, 0}, {0, 0}},
      {WarpStyle::Bulge, 1, 0, 0, {5, 0}, {5, 2 - 2 * 1.8}},
  };
  for (const auto& r : rows) {
    Point p = distort::warp_point(r.style, r.b, r.h, r.v, kBox, r.in);
    EXPECT_NEAR(p.x, r.expected.x, 1e-9) << static_cast<int>(r.style);
    EXPECT_NEAR(p.y, r.expected.y, 1e-9) << static_cast<int>(r.style);
  }
}

TEST(Warp, BendIsClamped) {
  auto a = distort::warp(box_path(10, 4), WarpStyle::Flag, 2.5, 0, 0);
  auto b = distort::warp(box_path(10, 4), WarpStyle::Flag, 1, 0, 0);
  EXPECT_EQ(a, b);
}

TEST(MapPath, ElementsAndJoins) {
  BezPath in;
  in.move_to({0, 0});
  in.quad_to({5, 10}, {10, 0});
  in.line_to({10, 5e-10});
  in.close_path();
  // The sine and the square make this map non-affine, so straight input does not stay straight in
  // general.
  auto f = [](Point p) { return Point{p.x * 2 + std::sin(p.y), p.y + 0.1 * p.x * p.x}; };
  auto out = distort::map_path(in, 20, f);
  ASSERT_FALSE(out.els.empty());
  EXPECT_EQ(out.els.front().kind, ElKind::move_to);
  for (const auto& el : out.els) EXPECT_NE(el.kind, ElKind::quad_to);
  EXPECT_EQ(out.els.back().kind, ElKind::close);
  // Every segment ends on the image of its source end point.
  const auto& last = out.els[out.els.size() - 2];
  // A cubic keeps its end point in p[2], after the two controls; a line has it in p[0].
  Point end = last.kind == ElKind::curve_to ? last.p[2] : last.p[0];
  Point want = f({0, 0});
  EXPECT_NEAR(end.x, want.x, 1e-12);
  EXPECT_NEAR(end.y, want.y, 1e-12);
}

TEST(MapPath, ClosingSegmentThreshold) {
  auto id = [](Point p) { return p; };
  struct Row {
    double gap;
    std::size_t elements;  // move, line, [closing line], close
  };
  // The two gaps lie on either side of the cutoff. The path has two drawn lines where the row
  // counts one, hence the + 1 below: 5e-10 gives move, line, line, close, and 2e-9 gets one more
  // line.
  for (const Row& r : {Row{5e-10, 3}, Row{2e-9, 4}}) {
    BezPath in;
    in.move_to({0, 0});
    in.line_to({10, 0});
    in.line_to({r.gap, 0});
    in.close_path();
    // Size 1200 leaves these lines unsplit; the close adds a line only when far enough.
    EXPECT_EQ(distort::map_path(in, 1200, id).els.size(), r.elements + 1) << r.gap;
  }
  // A close with no open subpath yields nothing, and closing a lone move adds no line because the
  // gap is zero.
  BezPath bare;
  bare.close_path();
  bare.move_to({1, 1});
  bare.close_path();
  auto out = distort::map_path(bare, 1, id);
  ASSERT_EQ(out.els.size(), 2u);
  EXPECT_EQ(out.els[0].kind, ElKind::move_to);
  EXPECT_EQ(out.els[1].kind, ElKind::close);
}

TEST(MapPath, AffineImageOfACubicIsExact) {
  // An affine map carries a cubic onto the cubic of the mapped controls, so
  // the tangent estimate must land on them and nothing needs splitting.
  auto f = [](Point p) { return Point{2 * p.x + 0.5 * p.y + 3, -0.25 * p.x + p.y - 1}; };
  BezPath in;
  in.move_to({0, 0});
  in.curve_to({3, 8}, {7, -4}, {10, 2});
  auto out = distort::map_path(in, 1200, f);
  ASSERT_EQ(out.els.size(), 2u);
  ASSERT_EQ(out.els[1].kind, ElKind::curve_to);
  const Point want[] = {f({3, 8}), f({7, -4}), f({10, 2})};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(out.els[1].p[i].x, want[i].x, 1e-6) << i;
    EXPECT_NEAR(out.els[1].p[i].y, want[i].y, 1e-6) << i;
  }
}

TEST(MapPath, LongSegmentsAreSplit) {
  // Size 12 allows 1 unit per segment: a 10-long line becomes 16 halves of halves.
  BezPath in;
  in.move_to({0, 0});
  in.line_to({10, 0});
  // Four halvings are needed: 10, 5, 2.5, 1.25, 0.625. That makes 16 lines, plus the move.
  EXPECT_EQ(distort::map_path(in, 12, [](Point p) { return p; }).els.size(), 17u);
}

TEST(MapPath, IdentityKeepsStraightLinesAsLines) {
  // A size of 1200 allows unsplit segments up to 100 long.
  auto out = distort::map_path(box_path(10, 4), 1200, [](Point p) { return p; });
  // The close's implied line comes out as an explicit one.
  BezPath want = box_path(10, 4);
  want.els.insert(want.els.end() - 1, curve::PathEl::line({0, 0}));
  EXPECT_EQ(out, want);
}

}  // namespace

namespace {

using model::TextDistort;

BezPath rect_path(double x0, double y0, double x1, double y1) {
  BezPath p;
  p.move_to({x0, y0});
  p.line_to({x1, y0});
  p.line_to({x1, y1});
  p.line_to({x0, y1});
  p.close_path();
  return p;
}

TEST(Envelope, RectangleScalesTheText) {
  const auto env = rect_path(0, 0, 100, 50);
  struct Row {
    double margin, x_lo, x_hi;
  };
  // Margin 0.1 takes a tenth of the width off each side. 0.6 is held at 0.45, leaving 45 to 55,
  // while negative and NaN margins count as 0. The height is never affected.
  for (const Row& r : {Row{0, 0, 100}, Row{0.1, 10, 90}, Row{0.6, 45, 55}, Row{-1, 0, 100},
                       Row{NAN, 0, 100}}) {
    auto out = distort::envelope(box_path(10, 5), env, r.margin);
    auto box = curve::bounding_box(out);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x0, r.x_lo, 1e-6) << r.margin;
    EXPECT_NEAR(box->x1, r.x_hi, 1e-6) << r.margin;
    EXPECT_NEAR(box->y0, 0, 1e-6) << r.margin;
    EXPECT_NEAR(box->y1, 50, 1e-6) << r.margin;
  }
  // Builds the same rectangle by hand from its top and bottom edges, which run in opposite
  // directions. The point (3, 2) in a 10 by 5 box is 0.3 across and 0.4 down, giving (30, 20).
  auto prof = distort::make_profile(0, 100);
  for (auto [a, b] : {std::pair<Point, Point>{{0, 0}, {100, 0}}, {{100, 50}, {0, 50}}}) {
    distort::add_edge(prof, a, b);
  }
  Point p = distort::envelope_point(prof, {0, 0, 10, 5}, 0, {3, 2});
  EXPECT_NEAR(p.x, 30, 1e-6);
  EXPECT_NEAR(p.y, 20, 1e-9);
}

TEST(Envelope, OpenArcIsClosedByItsChord) {
  // A half-circle bump over y 50 from x 0 to 100: the chord is the lower edge.
  BezPath arc;
  arc.move_to({0, 50});
  // At its middle the curve reaches y = 0.25 * 50 - 0.75 * 16.67, about 0, so the text's top must
  // come out below 1.
  arc.curve_to({0, -16.67}, {100, -16.67}, {100, 50});
  auto out = distort::envelope(box_path(10, 5), arc, 0);
  auto box = curve::bounding_box(out);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->y1, 50, 1e-6);
  EXPECT_LT(box->y0, 1.0);
  EXPECT_NEAR(box->x0, 0, 1e-6);
  EXPECT_NEAR(box->x1, 100, 1e-6);
}

// An envelope without height, without width or without elements returns the text exactly, as does
// text that has no height itself.
TEST(Envelope, DegenerateInputsLeaveTheText) {
  BezPath hline;
  hline.move_to({0, 1});
  hline.line_to({10, 1});
  BezPath vline;
  vline.move_to({1, 0});
  vline.line_to({1, 10});
  const auto text = box_path(10, 5);
  EXPECT_EQ(distort::envelope(text, hline, 0), text);
  EXPECT_EQ(distort::envelope(text, vline, 0), text);
  EXPECT_EQ(distort::envelope(text, BezPath{}, 0), text);
  EXPECT_EQ(distort::envelope(hline, rect_path(0, 0, 100, 50), 0), hline);
}

TEST(Envelope, GapBetweenShapesIsBridged) {
  // Left rectangle tops at y 10, right one at y 0; the gap columns interpolate.
  BezPath env = rect_path(0, 10, 40, 20);
  env.append(rect_path(60, 0, 100, 20));
  auto out = distort::envelope(box_path(10, 5), env, 0);
  auto box = curve::bounding_box(out);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->y0, 0, 1e-6);
  EXPECT_NEAR(box->y1, 20, 1e-6);
  // The text's top edge at x 5 (u 0.5) sits halfway between the facing tops.
  int found = 0;
  for (const auto& el : out.els) {
    // Only end points of moves and lines are examined, so the top edge must have a joint at its
    // middle. The y < 10 test below keeps out the bottom edge, which lies at 20.
    if (el.kind != ElKind::line_to && el.kind != ElKind::move_to) continue;
    if (std::abs(el.p[0].x - 50) < 1e-6 && el.p[0].y < 10) {
      EXPECT_NEAR(el.p[0].y, 5, 0.01);
      ++found;
    }
  }
  EXPECT_EQ(found, 1);
}

TEST(ApplyDistort, Dispatch) {
  const auto text = box_path(10, 5);
  auto none = distort::apply_distort(TextDistort{TextDistort::None{}}, text);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value(), text);

  // Bend 100 here must equal bend 1 in the direct call.
  auto warped =
      distort::apply_distort(TextDistort{TextDistort::Warp{WarpStyle::Arch, 100, 0, 0}}, text);
  ASSERT_TRUE(warped.ok());
  EXPECT_EQ(warped.value(), distort::warp(text, WarpStyle::Arch, 1, 0, 0));

  // Margin 10 means 10 percent of the 100-wide shape, so the text spans 10 to 90.
  auto shaped = distort::apply_distort(
      TextDistort{TextDistort::Shape{"M0 0 H100 V50 H0 Z", 10}}, text);
  ASSERT_TRUE(shaped.ok());
  auto box = curve::bounding_box(shaped.value());
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x0, 10, 1e-6);
  EXPECT_NEAR(box->x1, 90, 1e-6);

  auto bad = distort::apply_distort(TextDistort{TextDistort::Shape{"L1,1", 0}}, text);
  ASSERT_FALSE(bad.ok());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // size check after it requires some detail behind the prefix.
  EXPECT_EQ(bad.message().rfind("invalid shape path: ", 0), 0u) << bad.message();
  EXPECT_GT(bad.message().size(), std::string("invalid shape path: ").size());
}

}  // namespace
