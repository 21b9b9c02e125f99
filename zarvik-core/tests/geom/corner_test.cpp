/*
 * Tests rounding and chamfering of path corners. A subpath is turned into segments, corner_at
 * decides whether an anchor is a corner, corner_cut finds where the two segments are trimmed, and
 * round_corners applies this to selected anchors in place and returns how many it changed.
 * round_cells does the same for whole paths but returns a new one. Expected anchors follow path
 * order, so a cut corner contributes its incoming end before its outgoing end.
 */
#include "zarvik-core/geom/corner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corner_test {

using corner::CornerStyle;
using model::Anchor;
using model::Point;
using model::SubPath;
using model::VectorPath;

constexpr double kPi = 3.14159265358979323846;

SubPath polygon(std::vector<Point> pts, bool closed = true) {
  SubPath s;
  s.closed = closed;
  for (Point p : pts) s.anchors.push_back({p, std::nullopt, std::nullopt});
  return s;
}

const SubPath kSquare = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});

// A selection entry is a (subpath, anchor) pair; this helper fits only paths whose first subpath
// is s.
corner::Selection all_of(const SubPath& s) {
  corner::Selection sel;
  for (std::size_t i = 0; i < s.anchors.size(); ++i) sel.emplace_back(0, i);
  return sel;
}

void expect_near(Point a, Point b, double tol = 1e-5) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

TEST(RoundCorners, SquareWithRoomForEveryCorner) {
  VectorPath p{{kSquare}};
  EXPECT_EQ(corner::round_corners(p, all_of(kSquare), CornerStyle::round, 2), 4u);
  const auto& a = p.subpaths[0].anchors;
  // The corner at (0, 0) is entered along the left edge, so it becomes (0, 2) and then (2, 0).
  // Four corners with two anchors apiece make eight.
  const Point want[] = {{0, 2}, {2, 0}, {8, 0}, {10, 2}, {10, 8}, {8, 10}, {2, 10}, {0, 8}};
  ASSERT_EQ(a.size(), 8u);
  for (int i = 0; i < 8; ++i) expect_near(a[i].point, want[i]);
  // A cubic approximates an arc of angle t and radius r with handles of length 4/3 tan(t / 4) r.
  // For a quarter turn t / 4 is pi / 8, and r is 2.
  const double h = 4.0 / 3.0 * std::tan(kPi / 8) * 2;  // 1.10457
  // (8, 0) ends the straight bottom edge and starts an arc, so it has only an outgoing handle;
  // (10, 2) is the mirror case.
  EXPECT_FALSE(a[2].handle_in);
  ASSERT_TRUE(a[2].handle_out);
  expect_near(*a[2].handle_out, {8 + h, 0});
  EXPECT_NEAR(a[2].handle_out->x, 9.10457, 1e-5);
  ASSERT_TRUE(a[3].handle_in);
  expect_near(*a[3].handle_in, {10, 2 - h});
  EXPECT_FALSE(a[3].handle_out);
  EXPECT_TRUE(p.subpaths[0].closed);
}

TEST(RoundCorners, SquareArcsMeetAndMergeIntoACircle) {
  // An edge of 10 shared by two equal corners leaves 5 for each, so 6 and 50 are limited to the
  // result of 5.
  for (double size : {5.0, 6.0, 50.0}) {
    VectorPath p{{kSquare}};
    EXPECT_EQ(corner::round_corners(p, all_of(kSquare), CornerStyle::round, size), 4u);
    const auto& a = p.subpaths[0].anchors;
    // Neighbouring cuts now end at the same point. The pairs merge into single anchors with the
    // handles of both arcs, turning eight anchors into four.
    ASSERT_EQ(a.size(), 4u) << size;
    const Point want[] = {{0, 5}, {5, 0}, {10, 5}, {5, 10}};
    const double h = 4.0 / 3.0 * std::tan(kPi / 8) * 5;  // 2.76142
    for (int i = 0; i < 4; ++i) {
      expect_near(a[i].point, want[i]);
      ASSERT_TRUE(a[i].handle_in && a[i].handle_out);
      EXPECT_NEAR(std::hypot(a[i].handle_out->x - a[i].point.x, a[i].handle_out->y - a[i].point.y), h, 1e-5);
      EXPECT_NEAR(std::hypot(a[i].handle_in->x - a[i].point.x, a[i].handle_in->y - a[i].point.y), h, 1e-5);
    }
  }
}

TEST(RoundCorners, ChamferCutsStraightAcross) {
  VectorPath p{{kSquare}};
  EXPECT_EQ(corner::round_corners(p, all_of(kSquare), CornerStyle::chamfer, 2), 4u);
  const auto& a = p.subpaths[0].anchors;
  const Point want[] = {{0, 2}, {2, 0}, {8, 0}, {10, 2}, {10, 8}, {8, 10}, {2, 10}, {0, 8}};
  ASSERT_EQ(a.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    expect_near(a[i].point, want[i]);
    EXPECT_FALSE(a[i].handle_in || a[i].handle_out) << i;
  }
}

TEST(RoundCorners, UnusableSizesAndSelectionsChangeNothing) {
  const double nan = std::nan("");
  // HUGE_VAL is infinity here: only finite sizes above zero do anything.
  for (double size : {0.0, -1.0, nan, HUGE_VAL}) {
    VectorPath p{{kSquare}};
    EXPECT_EQ(corner::round_corners(p, all_of(kSquare), CornerStyle::round, size), 0u);
    EXPECT_EQ(p.subpaths[0], kSquare);
  }
  VectorPath p{{kSquare}};
  // The path has one subpath with anchors 0 to 3, so subpath 1 and anchors 4 and 99 do not exist.
  // They are skipped and not counted.
  EXPECT_EQ(corner::round_corners(p, {{1, 0}, {0, 4}, {0, 99}}, CornerStyle::round, 2), 0u);
  EXPECT_EQ(p.subpaths[0], kSquare);
}

// Collinear joins, near reversals and open ends are not corners.
TEST(RoundCorners, OnlyRealCornersAreCorners) {
  struct Case {
    SubPath sub;
    std::size_t anchor;
    bool corner;
  };
  // The turn is the angle between the incoming and outgoing directions. Rising 0.05 over 5 turns
  // 0.57 degrees and is ignored, while 0.1 over 5 turns 1.15 degrees and counts. Anchor 0 of the
  // triangle is a corner only when closed, because otherwise no segment arrives there.
  const Case cases[] = {
      {polygon({{0, 0}, {5, 0}, {10, 0}}, false), 1, false},
      {polygon({{0, 0}, {5, 0}, {0, 0.001}}, false), 1, false},  // turn above pi - 0.001
      {polygon({{0, 0}, {5, 0}, {10, 0.05}}, false), 1, false},  // below 1 degree
      {polygon({{0, 0}, {5, 0}, {10, 0.1}}, false), 1, true},
      {polygon({{0, 0}, {5, 0}, {5, 5}}, false), 0, false},
      {polygon({{0, 0}, {5, 0}, {5, 5}}, false), 2, false},
      {polygon({{0, 0}, {5, 0}, {5, 5}}, true), 0, true},
      {polygon({{0, 0}, {5, 0}, {5, 0}, {5, 5}}, false), 1, false},  // degenerate segment
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const auto segs = corner::subpath_segments(c.sub);
    EXPECT_EQ(corner::corner_at(c.sub.anchors.size(), c.sub.closed, segs, c.anchor).has_value(), c.corner)
        << "case " << i;
  }
}

TEST(RoundCorners, ReflexCornersTurnTheOtherWay) {
  // An L shape: the corner at (5, 5) turns right.
  const SubPath l = polygon({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}});
  VectorPath p{{l}};
  EXPECT_EQ(corner::round_corners(p, {{0, 3}}, CornerStyle::round, 1), 1u);
  const auto& a = p.subpaths[0].anchors;
  // One of six anchors is replaced by two, giving seven.
  ASSERT_EQ(a.size(), 7u);
  expect_near(a[3].point, {6, 5});
  expect_near(a[4].point, {5, 6});
  // The arc bulges towards (5, 5)'s outside: its handles point along the edges.
  expect_near(*a[3].handle_out, {6 - 4.0 / 3.0 * std::tan(kPi / 8), 5});
}

TEST(RoundCorners, CompetingCornersShareAnEdge) {
  // Edge (0,0)-(3,0) between a right-angle corner wanting 2 and one wanting 4.
  // Corner at (0,0): interior 90 degrees, radius 2 -> want 2. Corner at (3,0):
  // the turn that makes the tangent length 4 for radius 2.
  const double theta = kPi - 2 * std::atan(0.5);  // tan((pi - theta) / 2) = 0.5
  // The tangent length is r tan(theta / 2) = 2 * 2 = 4. Theta is about 126.9 degrees, which puts
  // this point at (-3, 8).
  const Point far{3 + 10 * std::cos(theta), 10 * std::sin(theta)};
  const SubPath sub = polygon({{0, 10}, {0, 0}, {3, 0}, far}, false);
  const auto segs = corner::subpath_segments(sub);
  const auto c1 = corner::corner_at(4, false, segs, 1), c2 = corner::corner_at(4, false, segs, 2);
  ASSERT_TRUE(c1 && c2);
  VectorPath p{{sub}};
  // The two corners want 2 + 4 = 6 of an edge that is 3 long, so both are scaled by one half, to 1
  // and 2. The scaling also shortens the cut on the free edge, which therefore ends at (0, 1) and
  // not (0, 2).
  EXPECT_EQ(corner::round_corners(p, {{0, 1}, {0, 2}}, CornerStyle::round, 2), 2u);
  const auto& a = p.subpaths[0].anchors;
  // The shared edge is split 1 : 2, so the cuts meet at (1, 0) and their
  // end anchors become one with both handles; the second arc turns more
  // than 90 degrees and takes two pieces.
  ASSERT_EQ(a.size(), 6u);
  expect_near(a[1].point, {0, 1});
  expect_near(a[2].point, {1, 0});
  EXPECT_TRUE(a[2].handle_in && a[2].handle_out);
  EXPECT_EQ(a[5].point, far);
}

TEST(RoundCells, TriangleBecomesItsIncircle) {
  const double s = 10, hgt = s * std::sqrt(3.0) / 2;
  const VectorPath tri{{polygon({{0, 0}, {s, 0}, {s / 2, hgt}})}};
  // Radius 3 would need 3 tan(60 degrees) = 5.2 of a side, but each corner can have only 5. The
  // radius drops to 5 tan(30 degrees) = 2.89, that of the incircle.
  const VectorPath big = corner::round_cells(tri, 3);
  // Each arc turns 120 degrees and takes two pieces: three shared touching points plus three arc
  // middles make six. At radius 1 the arcs do not touch, so each corner keeps three anchors.
  ASSERT_EQ(big.subpaths[0].anchors.size(), 6u);
  const Point centre{s / 2, hgt / 3};
  for (const Anchor& a : big.subpaths[0].anchors)
    EXPECT_NEAR(std::hypot(a.point.x - centre.x, a.point.y - centre.y), 5 * std::tan(kPi / 6), 1e-6);
  EXPECT_EQ(corner::round_cells(tri, 1).subpaths[0].anchors.size(), 9u);
  EXPECT_EQ(corner::round_cells(tri, 0), tri);
  EXPECT_EQ(corner::round_cells(tri, std::nan("")), tri);
}

TEST(RoundCells, EverySubpathOnItsOwn) {
  // A straight subpath has no corners and must come back equal, even beside one that is changed.
  const SubPath straight = polygon({{0, 0}, {5, 0}, {10, 0}}, false);
  const VectorPath path{{kSquare, straight}};
  const VectorPath out = corner::round_cells(path, 2);
  EXPECT_EQ(out.subpaths[0].anchors.size(), 8u);
  EXPECT_EQ(out.subpaths[1], straight);
}

// A quarter-circle-ish cubic meeting a line: the fillet found numerically
// leaves both segments tangentially.
TEST(RoundCorners, FilletBetweenLineAndCurveIsTangent) {
  SubPath sub;
  sub.closed = false;
  sub.anchors.push_back({{0, 10}, std::nullopt, std::nullopt});
  sub.anchors.push_back({{0, 0}, std::nullopt, Point{5, -3}});
  sub.anchors.push_back({{10, 2}, Point{8, -2}, std::nullopt});
  const auto segs = corner::subpath_segments(sub);
  ASSERT_TRUE(segs[1].cubic);
  const auto c = corner::corner_at(3, false, segs, 1);
  ASSERT_TRUE(c);
  // The last two arguments are the lengths available on the incoming and outgoing segments; here
  // nothing else competes for them, so the full lengths are passed.
  const auto cut = corner::corner_cut(*c, CornerStyle::round, 1.5, segs[0].length(), segs[1].length());
  ASSERT_EQ(cut.kind, corner::CutKind::arc);
  EXPECT_NEAR(cut.radius, 1.5, 1e-9);
  const auto centre = cut.centre;
  for (auto [p, tan] : {std::pair{cut.p_in, cut.tan_in}, std::pair{cut.p_out, cut.tan_out}}) {
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    EXPECT_NEAR(std::hypot(dx, dy), 1.5, 1e-6);
    EXPECT_NEAR((dx * tan.x + dy * tan.y) / 1.5, 0.0, 1e-6);  // radius meets tangent at a right angle
  }
  const auto tan_at_out = segs[1].tangent_at(cut.t_out);
  // The outgoing tangent must be the curve's own at the trim parameter, or the arc would join it
  // with a kink.
  EXPECT_NEAR(tan_at_out->x, cut.tan_out.x, 1e-12);

  VectorPath p{{sub}};
  EXPECT_EQ(corner::round_corners(p, {{0, 1}}, CornerStyle::round, 1.5), 1u);
  const auto& a = p.subpaths[0].anchors;
  // At least the start, both ends of the arc and the far end remain.
  ASSERT_GE(a.size(), 4u);
  // The trimmed curve keeps its far end and gets a new first control point.
  EXPECT_EQ(a.back().point, (Point{10, 2}));
  ASSERT_TRUE(a.back().handle_in);
}

TEST(RoundCorners, ChamferAlongACurveMeasuresArcLength) {
  SubPath sub;
  sub.anchors.push_back({{0, 10}, std::nullopt, std::nullopt});
  sub.anchors.push_back({{0, 0}, std::nullopt, Point{5, -3}});
  sub.anchors.push_back({{10, 2}, Point{8, -2}, std::nullopt});
  const auto segs = corner::subpath_segments(sub);
  const auto c = corner::corner_at(3, false, segs, 1);
  const auto cut = corner::corner_cut(*c, CornerStyle::chamfer, 2, segs[0].length(), segs[1].length());
  ASSERT_EQ(cut.kind, corner::CutKind::chamfer);
  // The size is a distance along the curve, not a chord or a parameter step, so the piece cut off
  // is measured by its length.
  EXPECT_NEAR(segs[1].part(0, cut.t_out).length(), 2.0, 1e-6);
  expect_near({cut.p_in.x, cut.p_in.y}, {0, 2}, 1e-9);
}

}  // namespace corner_test
