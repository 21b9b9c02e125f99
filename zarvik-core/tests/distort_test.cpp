#include "zarvik-core/distort.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using curve::BezPath;
using curve::ElKind;
using curve::Point;
using model::WarpStyle;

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

constexpr WarpStyle kAll[] = {
    WarpStyle::Arc,        WarpStyle::ArcLower,   WarpStyle::ArcUpper, WarpStyle::Arch,
    WarpStyle::Bulge,      WarpStyle::ShellLower, WarpStyle::ShellUpper, WarpStyle::Flag,
    WarpStyle::Wave,       WarpStyle::Fish,       WarpStyle::Rise,     WarpStyle::Fisheye,
    WarpStyle::Inflate,    WarpStyle::Squeeze,    WarpStyle::Twist,
};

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
  auto f = [](Point p) { return Point{p.x * 2 + std::sin(p.y), p.y + 0.1 * p.x * p.x}; };
  auto out = distort::map_path(in, 20, f);
  ASSERT_FALSE(out.els.empty());
  EXPECT_EQ(out.els.front().kind, ElKind::move_to);
  for (const auto& el : out.els) EXPECT_NE(el.kind, ElKind::quad_to);
  EXPECT_EQ(out.els.back().kind, ElKind::close);
  // Every segment ends on the image of its source end point.
  const auto& last = out.els[out.els.size() - 2];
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
  for (const Row& r : {Row{5e-10, 3}, Row{2e-9, 4}}) {
    BezPath in;
    in.move_to({0, 0});
    in.line_to({10, 0});
    in.line_to({r.gap, 0});
    in.close_path();
    // Size 1200 leaves these lines unsplit; the close adds a line only when far enough.
    EXPECT_EQ(distort::map_path(in, 1200, id).els.size(), r.elements + 1) << r.gap;
  }
  BezPath bare;
  bare.close_path();
  bare.move_to({1, 1});
  bare.close_path();
  auto out = distort::map_path(bare, 1, id);
  ASSERT_EQ(out.els.size(), 2u);
  EXPECT_EQ(out.els[0].kind, ElKind::move_to);
  EXPECT_EQ(out.els[1].kind, ElKind::close);
}

TEST(MapPath, LongSegmentsAreSplit) {
  // Size 12 allows 1 unit per segment: a 10-long line becomes 16 halves of halves.
  BezPath in;
  in.move_to({0, 0});
  in.line_to({10, 0});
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
