/*
 * Checks the polygon overlay operations: union under a fill rule, offsetting with three kinds of
 * join, clipping of polylines, difference and intersection. Rings go through the union first to
 * become shapes, and those shapes are what the other operations take. Outers have positive area
 * and holes negative, so a plain sum gives the covered area that the tables compare. Larger tests
 * cover huge coordinates, rough outlines and repeated offsets, and a digest requires the same bits
 * on all platforms.
 */
#include "zarvik-core/geom/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "zarvik-core/base/trig.h"

namespace overlay_test {

using overlay::FillRule;
using overlay::JoinKind;
using overlay::Point;
using overlay::Ring;
using overlay::Shape;

// Runs counter-clockwise, giving positive area, when x0 < x1 and y0 < y1. The cases wrap it in
// reversed() to get a hole.
Ring rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Takes a copy, so the caller's ring keeps its direction.
Ring reversed(Ring r) {
  std::reverse(r.begin(), r.end());
  return r;
}

// Holes carry negative area and are therefore added, not subtracted.
double total_area(const std::vector<Shape>& shapes) {
  double a = 0;
  for (const Shape& s : shapes) {
    a += overlay::ring_area(s.outer);
    for (const Ring& h : s.holes) a += overlay::ring_area(h);
  }
  return a;
}

// Counted apart from the area, since a stray sliver of a hole would barely change the sum.
std::size_t hole_count(const std::vector<Shape>& shapes) {
  std::size_t n = 0;
  for (const Shape& s : shapes) n += s.holes.size();
  return n;
}

struct UnionCase {
  const char* name;
  std::vector<Ring> rings;
  FillRule rule;
  std::size_t shapes;
  std::size_t holes;
  double area;
};

TEST(Overlay, UnionTable) {
  const double big = 1e7;
  // The areas follow from the winding. Overlapping squares give 4 + 4 - 1 = 7. The island gives
  // 100 - 36 + 4 = 68 and is a shape of its own, hence two shapes and one hole. The bow tie's
  // halves wind in opposite directions, yet the non-zero rule keeps both, with area 1 each. An
  // inner square running the same way as the outer one raises the winding to 2 and cuts nothing.
  const std::vector<UnionCase> cases = {
      {"overlapping squares", {rect(0, 0, 2, 2), rect(1, 1, 3, 3)}, FillRule::NonZero, 1, 0, 7},
      {"disjoint squares", {rect(0, 0, 1, 1), rect(5, 5, 6, 6)}, FillRule::NonZero, 2, 0, 2},
      {"shared edge merges", {rect(0, 0, 2, 2), rect(2, 0, 4, 2)}, FillRule::NonZero, 1, 0, 8},
      {"corner touch stays apart", {rect(0, 0, 1, 1), rect(1, 1, 2, 2)}, FillRule::NonZero, 2, 0, 2},
      {"square with hole", {rect(0, 0, 10, 10), reversed(rect(2, 2, 8, 8))}, FillRule::NonZero, 1, 1, 64},
      {"same-direction inner fills", {rect(0, 0, 10, 10), rect(2, 2, 8, 8)}, FillRule::NonZero, 1, 0, 100},
      {"clockwise only, positive rule", {reversed(rect(0, 0, 4, 4))}, FillRule::Positive, 0, 0, 0},
      {"clockwise only, non-zero rule", {reversed(rect(0, 0, 4, 4))}, FillRule::NonZero, 1, 0, 16},
      {"bow tie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, FillRule::NonZero, 2, 0, 2},
      {"hole covered by another shape",
       {rect(0, 0, 10, 10), reversed(rect(2, 2, 8, 8)), rect(1, 1, 9, 9)}, FillRule::NonZero, 1, 0, 100},
      {"island in a hole",
       {rect(0, 0, 10, 10), reversed(rect(2, 2, 8, 8)), rect(4, 4, 6, 6)}, FillRule::NonZero, 2, 1, 68},
      {"large coordinates", {rect(big, big, big + 2, big + 2), rect(big + 1, big, big + 3, big + 2)},
       FillRule::NonZero, 1, 0, 6},
      {"degenerate ring", {{{0, 0}, {1, 1}, {2, 2}}}, FillRule::NonZero, 0, 0, 0},
      {"non-finite ring left out",
       {{{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {1, 1}}, rect(0, 0, 1, 1)},
       FillRule::NonZero, 1, 0, 1},
  };
  for (const UnionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Shape> out = overlay::union_rings(c.rings, c.rule);
    EXPECT_EQ(out.size(), c.shapes);
    EXPECT_EQ(hole_count(out), c.holes);
    EXPECT_NEAR(total_area(out), c.area, 1e-6);
    for (const Shape& s : out) {
      // The output directions are fixed whatever the input had: even a clockwise ring comes back
      // as a positive outer under the non-zero rule.
      EXPECT_GT(overlay::ring_area(s.outer), 0);
      for (const Ring& h : s.holes) EXPECT_LT(overlay::ring_area(h), 0);
    }
  }
}

TEST(Overlay, HugeExtentsCoarsenTheGridInsteadOfOverflowing) {
  // At 1e300 the product of two coordinates no longer fits in a double, so the extents must be
  // scaled down before any cross product is formed.
  for (const double scale : {1e9, 1e15, 1e300}) {
    SCOPED_TRACE(scale);
    const auto out = overlay::union_rings({rect(-scale, -scale, 0, 0), rect(-scale / 2, -scale / 2, scale, scale)});
    ASSERT_EQ(out.size(), 1u);
    // Each square loses the one corner that lies inside the other, and the two crossings are
    // added: 4 + 4 - 2 + 2 = 8.
    EXPECT_EQ(out[0].outer.size(), 8u);
    for (const Point& p : out[0].outer) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
      // The small margin allows for points rounded to the coarser grid.
      EXPECT_LE(std::fabs(p.x), scale * 1.001);
    }
    // Offsetting has to cope with the same extents, so the union is fed straight back in.
    const auto grown = overlay::offset_shapes(out, scale / 10, JoinKind::Miter, 3.141592653589793 / 3);
    ASSERT_EQ(grown.size(), 1u);
  }
}

TEST(Overlay, UnionKeepsGridPointsAndDropsCollinearOnes) {
  const auto out = overlay::union_rings({rect(0, 0, 2, 2), rect(2, 0, 4, 2)});
  ASSERT_EQ(out.size(), 1u);
  // The ends of the shared edge, (2, 0) and (2, 2), lie on straight sides after the merge and must
  // be gone.
  EXPECT_EQ(out[0].outer.size(), 4u);
  for (const Point& p : out[0].outer) {
    EXPECT_TRUE((p.x == 0 || p.x == 4) && (p.y == 0 || p.y == 2)) << p.x << "," << p.y;
  }
  // Points off the grid come back snapped as round(x / 1e-4) * 1e-4 does.
  const auto snapped = overlay::union_rings({{{0.00004, 0}, {1.00006, 0}, {1, 1.23456789}}});
  ASSERT_EQ(snapped.size(), 1u);
  for (const Point& p : snapped[0].outer) {
    // Compared exactly, not within a tolerance: 1.00006 / 1e-4 rounds to 10001 and comes back as
    // 10001 * 1e-4, with the same last bits as this expression.
    EXPECT_EQ(p.x, std::round(p.x / 1e-4) * 1e-4);
    EXPECT_EQ(p.y, std::round(p.y / 1e-4) * 1e-4);
  }
}

TEST(Overlay, UnionOfManyCrossingRingsIsClosedAndConsistent) {
  // A star of thin rotated rectangles: many crossings rounded to the grid.
  std::vector<Ring> rings;
  // 24 bars of 20 by 1, each turned 7.5 degrees further, so all of them cross around the origin.
  for (int k = 0; k < 24; ++k) {
    const double a = k * 3.141592653589793 / 24;
    const double c = std::cos(a), s = std::sin(a);
    Ring r;
    for (const auto& [u, v] : {std::pair{-10.0, -0.5}, {10.0, -0.5}, {10.0, 0.5}, {-10.0, 0.5}}) {
      r.push_back({u * c - v * s, u * s + v * c});
    }
    rings.push_back(r);
  }
  const auto out = overlay::union_rings(rings);
  ASSERT_EQ(out.size(), 1u);
  // Neighbouring bars overlap out to about 7.6 from the centre, and beyond that the gaps open
  // outwards. A hole could therefore come only from a crossing gone wrong.
  EXPECT_EQ(out[0].holes.size(), 0u);
  const double area = total_area(out);
  // The bars sum to 480, so the lower bound is 240; the upper one is the disc of radius 10, about
  // 314.
  EXPECT_GT(area, 20 * 24 * 0.5);  // more than the spokes without their middle
  EXPECT_LT(area, 3.1416 * 100);
}

struct OffsetCase {
  const char* name;
  std::vector<Shape> shapes;
  double delta;
  // Also decides how the table loop fills the last argument of offset_shapes.
  JoinKind join;
  std::size_t count;
  double area;
  double tolerance;
};

TEST(Overlay, OffsetTable) {
  const double pi = 3.141592653589793;
  const Shape square{rect(0, 0, 10, 10), {}};
  const Shape framed{rect(0, 0, 10, 10), {reversed(rect(3, 3, 7, 7))}};
  // A positive distance grows the outer ring and shrinks the hole. The frame's 4 by 4 hole becomes
  // 2 by 2 when grown by 1, leaving 144 - 4, and 6 by 6 when shrunk by 1, leaving 64 - 36. At 2.5
  // the hole's half width of 2 is used up, so the full 15 by 15 remains. The two unit squares grow
  // to meet at x = 2 and merge into 6 by 3.
  const std::vector<OffsetCase> cases = {
      {"grow, miter", {square}, 1, JoinKind::Miter, 1, 144, 1e-9},
      {"grow, bevel", {square}, 1, JoinKind::Bevel, 1, 142, 1e-9},
      {"grow, round", {square}, 1, JoinKind::Round, 1, 143, 1e-3},  // 3 chords per quarter
      {"shrink", {square}, -2, JoinKind::Miter, 1, 36, 1e-9},
      {"shrink to nothing", {square}, -6, JoinKind::Round, 0, 0, 0},
      {"hole shrinks", {framed}, 1, JoinKind::Miter, 1, 144 - 4, 1e-9},
      {"hole grows", {framed}, -1, JoinKind::Miter, 1, 64 - 36, 1e-9},
      {"hole closes", {framed}, 2.5, JoinKind::Miter, 1, 225, 1e-9},
      {"grown shapes merge", {Shape{rect(0, 0, 1, 1), {}}, Shape{rect(3, 0, 4, 1), {}}}, 1, JoinKind::Miter, 1,
       6 * 3, 1e-9},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument depends on the join: for round joins it is the largest angle per chord,
    // otherwise the limit angle for miters. Distance 1 gives sqrt(0.4) = 0.632. The floor of 0.05
    // keeps the division finite for tiny distances.
    const double value = c.join == JoinKind::Round ? std::sqrt(0.4 / std::max(std::fabs(c.delta), 0.05)) : pi / 3;
    const auto out = overlay::offset_shapes(c.shapes, c.delta, c.join, value);
    EXPECT_EQ(out.size(), c.count);
    EXPECT_NEAR(total_area(out), c.area, c.tolerance);
  }
}

TEST(Overlay, MiterLimitCutsSharpCornersFlat) {
  const double pi = 3.141592653589793;
  // A thin spike: its tip's interior angle is well below 60 degrees.
  const Shape spike{{{0, 0}, {10, 0}, {0, 1}}, {}};
  // The tip's angle is atan(1 / 10), about 5.7 degrees, far below the limit of 60. Cut flat, its
  // farthest point is the end of the slanted edge's normal, at x = 10 + 0.5 * 0.0995, about 10.05.
  const auto miter = overlay::offset_shapes({spike}, 0.5, JoinKind::Miter, pi / 3);
  ASSERT_EQ(miter.size(), 1u);
  double max_x = 0;
  for (const Point& p : miter[0].outer) max_x = std::max(max_x, p.x);
  EXPECT_LT(max_x, 10.1);  // a miter would reach out to x = 20
  // A right angle is well within the limit: a sharp corner.
  const auto square = overlay::offset_shapes({Shape{rect(0, 0, 10, 10), {}}}, 1, JoinKind::Miter, pi / 3);
  ASSERT_EQ(square.size(), 1u);
  // One point per corner shows the miter was kept; a flat cut would give 8.
  EXPECT_EQ(square[0].outer.size(), 4u);
}

TEST(Overlay, RoundJoinStepsFollowTheGivenAngle) {
  const double step = 0.632;
  const auto out = overlay::offset_shapes({Shape{rect(0, 0, 10, 10), {}}}, 1, JoinKind::Round, step);
  ASSERT_EQ(out.size(), 1u);
  // Each quarter turn needs ceil((pi/2) / 0.632) = 3 steps: 4 points per corner.
  EXPECT_EQ(out[0].outer.size(), 16u);
}

struct ClipCase {
  const char* name;
  // The expected pieces are compared point by point, so their order and direction count as well as
  // their extent.
  overlay::Polyline line;
  std::vector<overlay::Polyline> expected;
};

TEST(Overlay, ClipTable) {
  const std::vector<Shape> framed = {Shape{rect(0, 0, 10, 10), {reversed(rect(3, 3, 7, 7))}}};
  // The frame is solid from 0 to 3 and from 7 to 10 along y = 5, so the crossing line yields two
  // pieces in the order of travel. A line drawn from right to left keeps that direction. A bend
  // inside the shape is kept as a middle point and does not start a new piece.
  const std::vector<ClipCase> cases = {
      {"across the frame", {{-5, 5}, {15, 5}}, {{{0, 5}, {3, 5}}, {{7, 5}, {10, 5}}}},
      {"inside the frame", {{1, 1}, {2, 1}}, {{{1, 1}, {2, 1}}}},
      {"in the hole", {{4, 4}, {6, 6}}, {}},
      {"outside", {{-5, -5}, {-1, 20}}, {}},
      {"bend inside stays one piece", {{-1, 1}, {1, 1}, {1, -1}}, {{{0, 1}, {1, 1}, {1, 0}}}},
      {"reversed travel", {{15, 1}, {-5, 1}}, {{{10, 1}, {0, 1}}}},
      {"through a corner", {{-1, -1}, {2, 2}}, {{{0, 0}, {2, 2}}}},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = overlay::clip_polylines({c.line}, framed);
    // Must stop the test on a mismatch, because the loops below index both lists together.
    ASSERT_EQ(out.size(), c.expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      ASSERT_EQ(out[i].size(), c.expected[i].size());
      for (std::size_t k = 0; k < out[i].size(); ++k) {
        EXPECT_NEAR(out[i][k].x, c.expected[i][k].x, 1e-12);
        EXPECT_NEAR(out[i][k].y, c.expected[i][k].y, 1e-12);
      }
    }
  }
  // With no shapes there is no inside, so nothing of the line survives.
  EXPECT_TRUE(overlay::clip_polylines({{{0, 0}, {1, 1}}}, {}).empty());
}

// A traced-like rough ring: bends of radius ~25 and a 0.05 stair between
// neighbours.
Ring jagged_ring(std::size_t n) {
  Ring ring;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = 2 * trig::pi * static_cast<double>(i) / static_cast<double>(n);
    // The waves keep the radius between 907 and about 1093, and even indices stand 0.05 further
    // out. With 20000 points the neighbours are only about 0.3 apart, so the stair makes nearly
    // every second corner a reflex one.
    const double r = 1000 + 60 * std::sin(a * 5) + 25 * std::sin(a * 23 + 1) + 8 * std::sin(a * 71 + 2) +
                     (i % 2 == 0 ? 0.05 : 0.0);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

double distance_to(const Ring& ring, Point p) {
  // Takes the smallest distance over all edges, including the one that closes the ring, so the
  // cost grows with the ring's length on each call.
  double best = INFINITY;
  for (std::size_t j = 0; j < ring.size(); ++j) {
    const Point a = ring[j], b = ring[(j + 1) % ring.size()];
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Projects the point on the edge and clamps to its ends, so the nearest spot is never beyond
    // the segment. Neighbouring points must differ, since the squared edge length is the divisor.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
  }
  return best;
}

TEST(Overlay, RoughOutlineMovedFarBeyondItsBendsIsOneRingAtTheDistance) {
  // Moved by 30 in one go, the raw ring loops back across itself hundreds of
  // thousands of times; the result once came back with stray holes and
  // pieces where crossings were left unsplit.
  const Ring rough = jagged_ring(20000);
  // The raw ring goes through the union first, since offset_shapes takes shapes whose rings are
  // already directed and free of crossings.
  const auto shapes = overlay::union_rings({rough});
  // The negative distance moves the outline inwards, where the outward bends are the ones that
  // fold over.
  for (double d : {30.0, -30.0}) {
    const auto moved = overlay::offset_shapes(shapes, d, JoinKind::Round, std::sqrt(0.2));
    ASSERT_EQ(moved.size(), 1u) << d;
    EXPECT_EQ(hole_count(moved), 0u) << d;
    const Ring& ring = moved[0].outer;
    // A single distance walks all 20000 edges of the rough ring, so a sample of the points is
    // checked.
    for (std::size_t k = 0; k < ring.size(); k += 101) {
      // Round-join chords and the smoothing of the stair pull points inwards.
      const double gap = distance_to(rough, ring[k]) - std::fabs(d);
      ASSERT_GT(gap, -0.08) << d << " at " << ring[k].x << ", " << ring[k].y;
      ASSERT_LT(gap, 1e-3) << d << " at " << ring[k].x << ", " << ring[k].y;
    }
  }
}

TEST(Overlay, RepeatedRoundOffsetsOfACurveKeepItsPointCount) {
  // A hole of 200 points grown twenty times by a small step: gentle bends
  // take one point each, so the ring does not double its points with every
  // offset.
  Ring hole;
  for (int i = 0; i < 200; ++i) {
    // The negative angle runs the ring clockwise, as a hole must.
    const double a = -2 * trig::pi * i / 200;
    hole.push_back({10 * trig::cos(a), 10 * trig::sin(a)});
  }
  std::vector<Shape> shapes = {{rect(-30, -30, 30, 30), {hole}}};
  // Shrinking the shape by 0.06 widens its hole by as much, so twenty rounds take the radius from
  // 10 to 10 + 20 * 0.06 = 11.2. Each round feeds on the last, so a ring that gained a point per
  // corner would double every time.
  for (int k = 0; k < 20; ++k) shapes = overlay::offset_shapes(shapes, -0.06, JoinKind::Round, std::sqrt(0.4 / 0.06));
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_EQ(shapes[0].holes.size(), 1u);
  // Leaves room for a few extra points over the original 200, far less than even one doubling.
  EXPECT_LE(shapes[0].holes[0].size(), 250u);
  for (const Point& p : shapes[0].holes[0]) EXPECT_NEAR(std::hypot(p.x, p.y), 11.2, 0.01);
}

// The same bits natively and in the engine: a digest of the coordinates of a
// union, a round offset and a clip over inputs built without libm.
std::uint64_t digest(const std::vector<Shape>& shapes, const std::vector<overlay::Polyline>& lines) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](double v) {
    // The raw bits are mixed, so a difference in the last place changes the digest, and so does 0
    // against -0.
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) {
      // Bytes are taken by shifting, lowest first, which makes the result independent of the
      // machine's byte order.
      h ^= (bits >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  // Goes through outers, their holes and then the lines in the order given. Ring sizes and
  // boundaries are not mixed in, but a change in the order of shapes or in a ring's starting point
  // does alter the result.
  for (const Shape& s : shapes) {
    for (const Point& p : s.outer) mix(p.x), mix(p.y);
    for (const Ring& r : s.holes)
      for (const Point& p : r) mix(p.x), mix(p.y);
  }
  for (const auto& l : lines)
    for (const Point& p : l) mix(p.x), mix(p.y);
  return h;
}

TEST(Overlay, ResultsAreTheSameOnEveryPlatform) {
  std::vector<Ring> rings;
  for (int k = 0; k < 17; ++k) {
    const double a = k * trig::pi / 17;
    // Uses the project's own sine and cosine, because those of the standard library may differ in
    // the last bits between platforms. std::sqrt is fine below, as IEEE 754 fixes its rounding.
    const double c = trig::cos(a), s = trig::sin(a);
    Ring r;
    for (const auto& [u, v] : {std::pair{-10.0, -0.7}, {10.0, -0.7}, {10.0, 0.7}, {-10.0, 0.7}}) {
      r.push_back({u * c - v * s + 0.123, u * s + v * c - 0.456});
    }
    rings.push_back(r);
  }
  const auto united = overlay::union_rings(rings);
  const auto grown = overlay::offset_shapes(united, 0.7, JoinKind::Round, std::sqrt(0.4 / 0.7));
  const auto shrunk = overlay::offset_shapes(united, -0.3, JoinKind::Miter, trig::pi / 3);
  std::vector<overlay::Polyline> lines;
  // 25 lines about 0.9 apart, each falling by 0.1 from left to right, so the cuts land at uneven
  // coordinates.
  for (int i = -12; i <= 12; ++i) lines.push_back({{-15, i * 0.9 + 0.05}, {15, i * 0.9 - 0.05}});
  const auto clipped = overlay::clip_polylines(lines, shrunk);
  std::vector<Shape> all = united;
  // The order of united, grown and shrunk is part of the expected digest.
  all.insert(all.end(), grown.begin(), grown.end());
  all.insert(all.end(), shrunk.begin(), shrunk.end());
  // Any intended change to rounding, point order or ring order in these operations needs a new
  // number here. The counts in the message help to tell which operation moved.
  EXPECT_EQ(digest(all, clipped), 17400142970302617275ull) << "union " << united.size() << " grown " << grown.size()
                                      << " shrunk " << shrunk.size() << " clipped " << clipped.size();
}

TEST(OverlayTest, DifferenceAndIntersectionByArea) {
  // Operands pass through the union first, which is why direction and doubling drop out: two
  // clockwise copies of a square become one plain square.
  auto shapes = [](std::vector<Ring> rings) { return overlay::union_rings(rings); };
  struct Row {
    const char* name;
    std::vector<Ring> a, b;
    double difference, intersection;
    // Tells a real hole from a notch: punching 4 to 6 out of the square leaves 100 - 4 = 96 with
    // one hole.
    std::size_t difference_holes;
  };
  const std::vector<Row> rows = {
      {"overlap", {rect(0, 0, 10, 10)}, {rect(5, 0, 15, 10)}, 50, 50, 0},
      {"apart", {rect(0, 0, 10, 10)}, {rect(20, 0, 30, 10)}, 100, 0, 0},
      {"punched", {rect(0, 0, 10, 10)}, {rect(4, 4, 6, 6)}, 96, 4, 1},
      {"covered", {rect(2, 2, 4, 4)}, {rect(0, 0, 10, 10)}, 0, 4, 0},
      // Orientation and self-overlap of an operand do not count.
      {"clockwise, doubled", {reversed(rect(0, 0, 10, 10)), reversed(rect(0, 0, 10, 10))}, {reversed(rect(5, 0, 15, 10))}, 50, 50, 0},
      {"empty subtrahend", {rect(0, 0, 10, 10)}, {}, 100, 0, 0},
  };
  for (const auto& r : rows) {
    auto a = shapes(r.a), b = shapes(r.b);
    // The order matters: b is taken from a, so the covered row leaves nothing while its
    // intersection is still the full 4.
    auto d = overlay::difference(a, b);
    EXPECT_NEAR(total_area(d), r.difference, 1e-6) << r.name;
    EXPECT_EQ(hole_count(d), r.difference_holes) << r.name;
    EXPECT_NEAR(total_area(overlay::intersection(a, b)), r.intersection, 1e-6) << r.name;
  }
}

}  // namespace overlay_test
