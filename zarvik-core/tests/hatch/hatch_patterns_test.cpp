/*
 * Checks hatch fills from the outside: an outline and a HatchMeta go into generate_hatch, and the
 * subpaths that come back are measured. The helper fill wraps both into an object, while the line
 * budget and the wave steps are also called directly. Line patterns are judged by direction and
 * position, ring and zigzag walks by where their anchors lie, and Voronoi fills largely by
 * comparing whole drawings with each other or with a stored digest. Small slacks allow for clipped
 * coordinates that were snapped to a grid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <limits>

#include "path_builders.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/hatch/hatch.h"
#include "zarvik-core/hatch/hatch_steps.h"

namespace {

using model::HatchPattern;

// The transform keeps its default here, so a test that needs another one sets it on the returned
// object.
model::Object object_of(model::VectorPath path, model::HatchMeta meta) {
  model::Object o;
  o.id = 7;
  o.geometry.value = std::move(path);
  o.hatch = meta;
  return o;
}

model::HatchMeta meta_of(HatchPattern pattern, double spacing, double angle = 0) {
  model::HatchMeta m;
  m.pattern = pattern;
  m.spacing = spacing;
  m.angle_deg = angle;
  return m;
}

// The same meta goes into the object and the call, so the two cannot disagree.
hatch::HatchGeometry fill(const model::VectorPath& path, const model::HatchMeta& meta) {
  return hatch::generate_hatch(object_of(path, meta), meta);
}

model::VectorPath square100() { return testpaths::of({testpaths::square(0, 0, 100)}); }

bool all_inside(const hatch::HatchGeometry& g, const model::VectorPath& outline, double slack) {
  // Every anchor lies in the outline grown by `slack` (the snapping grid).
  const testpaths::Box b = testpaths::bounds(outline);
  for (const model::SubPath& s : g)
    for (const model::Anchor& a : s.anchors)
      if (a.point.x < b.x0 - slack || a.point.x > b.x1 + slack || a.point.y < b.y0 - slack ||
          a.point.y > b.y1 + slack)
        return false;
  return true;
}

TEST(LineBudget, SpacingGrowsUntilTheEstimateFits) {
  struct Row {
    HatchPattern pattern;
    double spacing, radius, expected;
  };
  // Half the diagonal of the square, the farthest a line through its centre has to reach: about
  // 70.7 and 707.1.
  const double r100 = std::hypot(100, 100) / 2, r1000 = std::hypot(1000, 1000) / 2;
  // Spacing grows by a quarter at a time until the estimate fits. Cross at 0.06 needs three steps,
  // 0.06 x 1.25^3 = 0.1171875, and Wave at 0.5 needs four, giving 1.220703125. Lines at 0.06 fit
  // at once, since Cross has two families to pay for.
  const Row rows[] = {
      {HatchPattern::Lines, 10, r100, 10},
      {HatchPattern::Wave, 10, r100, 10},
      {HatchPattern::Lines, 0.06, r1000, 0.06},
      {HatchPattern::Cross, 0.06, r1000, 0.1171875},
      {HatchPattern::Wave, 0.5, r100, 1.220703125},
      {HatchPattern::Lines, 0.01, r100, 0.05},  // below the floor: 0.05 is used
  };
  for (const Row& r : rows) {
    const auto s = hatch::budget_spacing(r.pattern, r.spacing, r.radius);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(*s, r.expected) << static_cast<int>(r.pattern) << " " << r.spacing;
  }
  // Beyond ~1e28 units 256 checks never fit: nothing rather than unbounded lines.
  EXPECT_FALSE(hatch::budget_spacing(HatchPattern::Lines, 1, 1e30));
  model::VectorPath huge = testpaths::of({testpaths::square(-1e30, -1e30, 2e30)});
  EXPECT_TRUE(fill(huge, meta_of(HatchPattern::Lines, 1)).empty());
}

TEST(LinePatterns, FamiliesInOrderAndDirection) {
  struct Row {
    HatchPattern pattern;
    double angle;
    std::vector<double> family_degrees;
  };
  // The pattern's angle turns all its families together: Triangle at 30 adds 0, 60 and 120
  // degrees.
  const Row rows[] = {
      {HatchPattern::Lines, 0, {0}},
      {HatchPattern::Lines, 90, {90}},
      {HatchPattern::Cross, 0, {0, 90}},
      {HatchPattern::Triangle, 30, {30, 90, 150}},
  };
  for (const Row& r : rows) {
    const auto g = fill(square100(), meta_of(r.pattern, 10, r.angle));
    ASSERT_FALSE(g.empty());
    // Pieces of a family run along u = (cos t, -sin t) (either way); walk the
    // result and check families appear in table order.
    std::size_t family = 0;
    for (const model::SubPath& s : g) {
      ASSERT_GE(s.anchors.size(), 2u);
      EXPECT_FALSE(s.closed);
      const double dx = s.anchors.back().point.x - s.anchors.front().point.x;
      const double dy = s.anchors.back().point.y - s.anchors.front().point.y;
      auto matches = [&](double deg) {
        const double t = deg * M_PI / 180;
        // This is the cross product of the piece with u, compared with the piece's length, so it
        // accepts about a thousandth of a radian. Taking the absolute value lets a piece run
        // either way.
        return std::fabs(dx * std::sin(t) + dy * std::cos(t)) < 1e-3 * std::hypot(dx, dy);
      };
      while (family < r.family_degrees.size() && !matches(r.family_degrees[family])) ++family;
      // The family index only moves forward. In a Cross fill, a 0 degree piece after a 90 degree
      // one pushes it to 2, past the table, and fails.
      ASSERT_LT(family, r.family_degrees.size()) << "piece out of family order";
    }
    EXPECT_EQ(family + 1, r.family_degrees.size());
    EXPECT_TRUE(all_inside(g, square100(), 1e-3));
  }
}

TEST(LinePatterns, SquareGetsOneLinePerSpacing) {
  // Lines at offsets -80..80 through the centre 50: those at y 10..90 cut the
  // square (0 and 100 run along its edges, which the clip may keep or not).
  const auto g = fill(square100(), meta_of(HatchPattern::Lines, 10));
  std::vector<double> ys;
  for (const model::SubPath& s : g) {
    const double y = s.anchors.front().point.y;
    // Level lines must stay exactly level after clipping, hence no tolerance.
    for (const model::Anchor& a : s.anchors) EXPECT_EQ(a.point.y, y);
    if (y == 0 || y == 100) continue;
    ASSERT_EQ(s.anchors.size(), 2u);
    EXPECT_NEAR(std::fabs(s.anchors[1].point.x - s.anchors[0].point.x), 100, 1e-3);
    ys.push_back(y);
  }
  // The order counts too: pieces come with y rising.
  EXPECT_EQ(ys, (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST(LinePatterns, HolesAreLeftOut) {
  model::SubPath hole = testpaths::square(30, 30, 40);
  // Reversed so that the hole runs against the outer square.
  std::reverse(hole.anchors.begin(), hole.anchors.end());
  const auto g = fill(testpaths::of({testpaths::square(0, 0, 100), hole}), meta_of(HatchPattern::Lines, 10));
  for (const model::SubPath& s : g)
    for (const model::Anchor& a : s.anchors)
      EXPECT_FALSE(a.point.x > 30.01 && a.point.x < 69.99 && a.point.y > 30.01 && a.point.y < 69.99);
  // Nine lines cross the square, and those at y = 40, 50 and 60 are each cut in two by the hole,
  // so more than nine pieces must come back.
  EXPECT_GT(g.size(), 9u) << "lines through the hole come in two pieces";
}

TEST(WavePattern, AnchorsLieOnTheSineAndRunAlongU) {
  // One wave is four spacings long and swings half a spacing to each side: 40 and 5 here.
  const double s = 10, period = 4 * s, amplitude = s / 2;
  const auto g = fill(square100(), meta_of(HatchPattern::Wave, s));
  ASSERT_FALSE(g.empty());
  for (const model::SubPath& sub : g) {
    ASSERT_GE(sub.anchors.size(), 2u);
    // The pieces are open curves, so the outer ends carry no handle while each inner anchor has
    // both.
    EXPECT_FALSE(sub.anchors.front().handle_in);
    EXPECT_TRUE(sub.anchors.front().handle_out);
    EXPECT_TRUE(sub.anchors.back().handle_in);
    EXPECT_FALSE(sub.anchors.back().handle_out);
    for (std::size_t i = 1; i < sub.anchors.size(); ++i) {
      EXPECT_GT(sub.anchors[i].point.x, sub.anchors[i - 1].point.x);
      if (i + 1 < sub.anchors.size()) EXPECT_TRUE(sub.anchors[i].handle_in && sub.anchors[i].handle_out);
    }
    // On one sine line: y - 50 - A sin(2 pi (x - 50) / P) is a multiple of s.
    for (const model::Anchor& a : sub.anchors) {
      // At x = 60 the sine is a quarter period in and equals 1, so the lines pass through y = 55,
      // 65, 45 and so on. Subtracting the centre and the swing leaves a multiple of 10.
      const double r = (a.point.y - 50 - amplitude * std::sin(2 * M_PI * (a.point.x - 50) / period)) / s;
      EXPECT_NEAR(r, std::round(r), 1e-9);
    }
  }
}

TEST(WavePattern, PiecesWithoutExtentAlongUAreDropped) {
  const hatch::Direction dir = hatch::direction_at(0);
  // The spans are 2 and 3 long. The first handle has to use its own span and end at -3 + 2/3; the
  // second span would put it at -2.
  const std::vector<double> ts{-3, -1, 2};
  const model::SubPath sub = hatch::wave_anchors(ts, 1, {0, 0}, dir, 4);
  ASSERT_EQ(sub.anchors.size(), 3u);
  // handle_out of the first anchor is a third of the span along the tangent.
  EXPECT_NEAR(sub.anchors[0].handle_out->x, -3 + 2.0 / 3, 1e-12);
  const auto line = hatch::wave_line(0, 4, 10, {0, 0}, dir);
  EXPECT_GE(line.size(), 16u);  // ceil(20 / (16 / 12)) + 1, the quotient rounding either way
  EXPECT_LE(line.size(), 17u);
  // A line starts one radius before the centre, whatever the rounding of its step count.
  EXPECT_DOUBLE_EQ(line.front().x, -10);
}

TEST(ConcentricPattern, RingCountsOfTypicalShapes) {
  model::SubPath hole = testpaths::circle(50, 50, 20);
  std::reverse(hole.anchors.begin(), hole.anchors.end());
  // Turning a curve round takes both steps: the anchors in reverse order, and each anchor's two
  // handles exchanged. Without the swap the arcs would bend the wrong way.
  for (model::Anchor& a : hole.anchors) std::swap(a.handle_in, a.handle_out);
  struct Row {
    const char* name;
    model::VectorPath outline;
    double spacing;
    std::size_t paths;
  };
  // Rings that can be reached from one another join into one walk, so the annulus gives one path
  // and two islands give two. The last shape is 3 high, and its first ring would lie 5 inside, so
  // nothing is drawn.
  const Row rows[] = {
      {"convex square", square100(), 10, 1},
      {"annulus ten spacings wide", testpaths::of({testpaths::circle(50, 50, 40), hole}), 2, 1},
      {"islands far apart", testpaths::of({testpaths::square(0, 0, 30), testpaths::square(100, 0, 30)}), 5, 2},
      {"narrower than the spacing", testpaths::of({testpaths::polygon({{0, 0}, {100, 0}, {100, 3}, {0, 3}})}), 10, 0},
  };
  for (const Row& r : rows) {
    // The angle is NaN and the walks still come out, so this pattern must not depend on it.
    const auto g = fill(r.outline, meta_of(HatchPattern::Concentric, r.spacing, std::nan("")));
    ASSERT_EQ(g.size(), r.paths) << r.name;
    for (const model::SubPath& s : g) {
      // The path is left open and ends on a copy of its first point, so equality is exact.
      EXPECT_FALSE(s.closed);
      EXPECT_EQ(s.anchors.front().point, s.anchors.back().point) << r.name << ": a walk ends where it began";
    }
    EXPECT_TRUE(all_inside(g, r.outline, 1e-3)) << r.name;
  }
}

TEST(ConcentricPattern, SquareWalkStartsOnTheOutermostRing) {
  const auto g = fill(square100(), meta_of(HatchPattern::Concentric, 10));
  ASSERT_EQ(g.size(), 1u);
  const model::Point start = g[0].anchors.front().point;
  // Ring 0 lies 5 inside the square.
  const double edge = std::min({start.x - 0, 100 - start.x, start.y - 0, 100 - start.y});
  EXPECT_NEAR(edge, 5, 0.1);
  // Rings lie 5, 15, 25, 35 and 45 deep with four corners each, 20 in all; the repeated end takes
  // the walk past that.
  EXPECT_GT(g[0].anchors.size(), 20u) << "every ring is visited";
}

TEST(ConcentricPattern, HeavyRingsGrowTheSpacing) {
  // 60001 vertices in a round cannot be reached by a square's 4-point rings
  // at spacing 0.06 (about 834 rings); a circle flattened finely can.
  const auto g = fill(testpaths::of({testpaths::circle(0, 0, 500)}), meta_of(HatchPattern::Concentric, 0.06));
  ASSERT_EQ(g.size(), 1u);
  std::uint64_t anchors = g[0].anchors.size();
  // At 0.06 a radius of 500 would hold about 8,333 rings, leaving fewer than 22 anchors for each
  // under this limit. A finely flattened circle needs more than that, so the spacing must have
  // grown.
  EXPECT_LT(anchors, 3 * 60001u);
}

// A traced-looking ring of straight edges with bends tighter than the
// spacing, so deep rings are far from the outline's own vertices.
model::VectorPath wobbly_ring(std::size_t edges, double radius) {
  std::vector<model::Point> points;
  for (std::size_t i = 0; i < edges; ++i) {
    const double t = 2 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(edges);
    // The radius stays within 11 percent of its mean. With 400 edges the faster wave gets fewer
    // than two vertices per period, so neighbouring vertices jump in and out and make sharp bends.
    const double r = radius * (1 + 0.08 * std::sin(37 * t) + 0.03 * std::sin(211 * t));
    points.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return testpaths::of({testpaths::polygon(points)});
}

// Projects the point onto each edge, including the closing one, and keeps the shortest distance.
// Handles are ignored, so the ring must have straight edges, and neighbouring anchors must differ
// or the division has no result.
double distance_to_ring(const model::SubPath& ring, model::Point p) {
  double best = INFINITY;
  const std::size_t n = ring.anchors.size();
  for (std::size_t j = 0; j < n; ++j) {
    const model::Point a = ring.anchors[j].point, b = ring.anchors[(j + 1) % n].point;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Clamping keeps the foot of the projection on the edge; beyond either end the nearest point
    // is the vertex.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
  }
  return best;
}

TEST(ConcentricPattern, EveryPointLiesOnARingAtItsDepth) {
  // Ring k lies (k + 0.5) spacings inside the outline, up to the chords of
  // round joins drawn at the ring's depth and the flattening accuracy; the
  // deepest ring and the vertex count of a single offset per ring are pinned.
  const double s = 1.5;
  const model::VectorPath outline = wobbly_ring(400, 40);
  const auto g = fill(outline, meta_of(HatchPattern::Concentric, s));
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].anchors.front().point, g[0].anchors.back().point);
  EXPECT_LE(g[0].anchors.size(), 2872u);
  EXPECT_GE(g[0].anchors.size(), 1000u);
  // Angle between the points of a round join, about 0.52 radians for this spacing.
  const double join_step = std::sqrt(0.4 / s);
  double deepest = 0;
  for (const model::Anchor& a : g[0].anchors) {
    const double d = distance_to_ring(outline.subpaths[0], a.point);
    // The nearest ring to the measured depth: d = 3.8 gives 3.8 / 1.5 - 0.5 = 2.03, so ring 2,
    // which belongs at 3.75.
    const double level = std::round(d / s - 0.5);
    deepest = std::max(deepest, level);
    // A chord of a round join cuts inside its arc by r(1 - cos(step / 2)), which grows with depth:
    // about 0.025 on ring 0 and 1.17 on ring 23.
    const double chord = (level + 0.5) * s * (1 - std::cos(join_step / 2));
    ASSERT_LE(std::fabs(d - (level + 0.5) * s), chord + 0.05) << a.point.x << ", " << a.point.y;
  }
  // Ring 23 lies 35.25 deep, and the narrowest radius of the outline is at least 0.89 x 40 = 35.6.
  // Ring 24 would need 36.75.
  EXPECT_EQ(deepest, 23);
}

TEST(ContinuousPattern, RectangleIsOneZigzag) {
  const model::VectorPath rect = testpaths::of({testpaths::polygon({{0, 0}, {200, 0}, {200, 100}, {0, 100}})});
  const auto g = fill(rect, meta_of(HatchPattern::Continuous, 10));
  ASSERT_EQ(g.size(), 1u);
  // Nine rows with two ends each already give 18 anchors.
  EXPECT_GE(g[0].anchors.size(), 18u);
  for (std::size_t i = 1; i < g[0].anchors.size(); ++i) {
    const model::Point a = g[0].anchors[i - 1].point, b = g[0].anchors[i].point;
    // Each step either follows a row, with y exactly equal, or goes straight up or down along a
    // side. A slanted step would mean a connector that skipped a corner.
    EXPECT_TRUE(a.y == b.y || std::fabs(a.x - b.x) < 1e-9) << "rows and short connectors only";
  }
}

TEST(ContinuousPattern, ConnectorsNeverCrossTheOpeningOfAU) {
  // A U opening upwards (y down): two arms x 0..40 and 60..100 above a base.
  const model::VectorPath u = testpaths::of({testpaths::polygon(
      {{0, 0}, {40, 0}, {40, 60}, {60, 60}, {60, 0}, {100, 0}, {100, 100}, {0, 100}})});
  const auto g = fill(u, meta_of(HatchPattern::Continuous, 5));
  ASSERT_GE(g.size(), 2u) << "the arms cannot be joined across the gap";
  for (const model::SubPath& s : g)
    for (std::size_t i = 1; i < s.anchors.size(); ++i) {
      const model::Point a = s.anchors[i - 1].point, b = s.anchors[i].point;
      // The midpoint shows a jump between the arms: from (40, 20) to (60, 20) it is (50, 20),
      // inside the gap. The half-unit margin lets connectors run along the walls.
      const model::Point m{(a.x + b.x) / 2, (a.y + b.y) / 2};
      EXPECT_FALSE(m.x > 40.5 && m.x < 59.5 && m.y < 59.5) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    }
}

// Spacing 0 and a NaN angle are passed on purpose-free terms: the cells are steered by the voronoi
// fields alone, and the fills below still draw.
model::HatchMeta voronoi_meta(std::uint32_t seeds, std::uint64_t rng_seed = 1) {
  model::HatchMeta m = meta_of(HatchPattern::Voronoi, 0, std::nan(""));
  m.voronoi.seeds = seeds;
  m.voronoi.rng_seed = rng_seed;
  return m;
}

TEST(VoronoiPattern, SameSeedSameDrawing) {
  const auto a = fill(square100(), voronoi_meta(60, 3));
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, fill(square100(), voronoi_meta(60, 3)));
  EXPECT_NE(a, fill(square100(), voronoi_meta(60, 4)));
  EXPECT_TRUE(fill(square100(), voronoi_meta(2)).empty()) << "fewer than 3 seeds";
  model::HatchMeta sparse = voronoi_meta(60);
  // Four points 90 apart could still fit in the corners of the square, so this result also rests
  // on the draws of generator seed 1.
  sparse.voronoi.min_size = 90;
  EXPECT_TRUE(fill(square100(), sparse).empty()) << "a spacing that leaves fewer than 3 seeds";
}

TEST(VoronoiPattern, SeedCountIsCappedAt4000) {
  model::HatchMeta m5000 = voronoi_meta(5000), m4000 = voronoi_meta(4000);
  // Without relaxation the drawing shows the seeds as drawn, so any seed beyond 4000 would be
  // visible in the comparison.
  m5000.voronoi.relax = m4000.voronoi.relax = 0;
  EXPECT_EQ(fill(square100(), m5000), fill(square100(), m4000));
}

TEST(VoronoiPattern, HugeRelaxCountReturns) {
  model::HatchMeta m = voronoi_meta(20);
  m.voronoi.relax = 4294967295u;
  EXPECT_FALSE(fill(square100(), m).empty());
}

// Relaxation rounds are bounded by the work they take (seeds times rounds),
// so a fill asking for many rounds of many seeds draws as the most rounds
// its seed count is given; the counts the editor offers (up to 20 rounds)
// are drawn exactly up to 2,000 seeds.
TEST(VoronoiPattern, RelaxationWorkIsBoundedBySeedsTimesRounds) {
  struct Row {
    std::uint32_t seeds, relax, other_relax;
    bool same;
  };
  // Both seed counts stop at the same work, 40,000 seeds times rounds: 4000 x 10 and 2000 x 20.
  // Rows just above the limit must match it, and rows just below must differ, which shows that the
  // last permitted round still takes effect.
  const Row rows[] = {
      {4000, 1000, 10, true},
      {4000, 11, 10, true},
      {4000, 10, 9, false},
      {2000, 20, 19, false},
      {2000, 21, 20, true},
  };
  for (const Row& r : rows) {
    // Both fills share the generator seed and differ only in rounds, so a difference can come from
    // nothing else.
    model::HatchMeta a = voronoi_meta(r.seeds, 3), b = a;
    a.voronoi.relax = r.relax;
    b.voronoi.relax = r.other_relax;
    EXPECT_EQ(fill(square100(), a) == fill(square100(), b), r.same)
        << r.seeds << " seeds, " << r.relax << " against " << r.other_relax << " rounds";
  }
}

TEST(VoronoiPattern, DrawingModes) {
  const model::VectorPath disc = testpaths::of({testpaths::circle(50, 50, 50)});
  struct Row {
    const char* name;
    model::VoronoiDraw draw;
    bool clip;
    double gap, round;
    bool closed_cells;
  };
  // Plain cells and centres come as open pieces. A gap pulls each cell away from its neighbours,
  // so it becomes a closed outline of its own, with or without clipping.
  const Row rows[] = {
      {"plain cells, clipped", model::VoronoiDraw::Cells, true, 0, 0, false},
      {"plain cells, whole only", model::VoronoiDraw::Cells, false, 0, 0, false},
      {"gapped cells", model::VoronoiDraw::Cells, false, 2, 0, true},
      {"rounded gapped cells, clipped", model::VoronoiDraw::Cells, true, 2, 3, true},
      {"centres, clipped", model::VoronoiDraw::Centres, true, 0, 0, false},
      {"centres, whole only", model::VoronoiDraw::Centres, false, 0, 0, false},
  };
  for (const Row& r : rows) {
    model::HatchMeta m = voronoi_meta(80, 2);
    m.voronoi.draw = r.draw;
    m.voronoi.clip_to_shape = r.clip;
    m.voronoi.gap = r.gap;
    m.voronoi.round = r.round;
    const auto g = fill(disc, m);
    ASSERT_FALSE(g.empty()) << r.name;
    bool any_closed = false;
    for (const model::SubPath& s : g) {
      // One closed subpath is enough to set the flag, so a row that expects none fails on a single
      // one.
      any_closed |= s.closed;
      for (const model::Anchor& a : s.anchors)
        EXPECT_LE(std::hypot(a.point.x - 50, a.point.y - 50), 50.01) << r.name;
    }
    EXPECT_EQ(any_closed, r.closed_cells) << r.name;
  }
}

TEST(VoronoiPattern, SharedBordersAreDrawnOnce) {
  model::HatchMeta m = voronoi_meta(50, 8);
  m.voronoi.clip_to_shape = false;
  const auto g = fill(square100(), m);
  std::vector<std::array<double, 4>> seen;
  for (const model::SubPath& s : g) {
    ASSERT_EQ(s.anchors.size(), 2u);
    // Two neighbouring cells meet the same border from opposite sides and may run along it in
    // opposite directions. Each segment is therefore looked up both as it stands and with its ends
    // exchanged, by exact coordinates.
    std::array<double, 4> k{s.anchors[0].point.x, s.anchors[0].point.y, s.anchors[1].point.x, s.anchors[1].point.y};
    std::array<double, 4> r{k[2], k[3], k[0], k[1]};
    EXPECT_EQ(std::find(seen.begin(), seen.end(), k), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), r), seen.end());
    seen.push_back(k);
  }
}

// The bits of every anchor and closed flag, so a faster relaxation can be
// held to the drawing it made before.
// The engine's standard library has no std::bit_cast.
std::uint64_t bits_of(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Takes each value byte by byte, lowest first, through an exclusive-or and a multiplication that
// wraps at 64 bits. Shifting, not reading memory, keeps the result independent of byte order.
// Handles do not enter.
std::uint64_t drawing_digest(const hatch::HatchGeometry& g) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t bits) {
    for (int i = 0; i < 8; ++i) {
      h ^= (bits >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  for (const model::SubPath& s : g) {
    // The flag also marks where a subpath begins, so moving an anchor from one subpath to the next
    // changes the digest even if all points stay the same.
    mix(s.closed ? 1 : 2);
    for (const model::Anchor& a : s.anchors) {
      mix(bits_of(a.point.x));
      mix(bits_of(a.point.y));
    }
  }
  return h;
}

TEST(VoronoiPattern, RelaxedDrawingsKeepTheirBits) {
  const model::VectorPath disc = testpaths::of({testpaths::circle(50, 50, 50)});
  struct Row {
    const char* name;
    std::uint32_t seeds, relax;
    double max_size;
    model::VoronoiDraw draw;
    bool clip;
    std::uint64_t digest;
  };
  // These digests cover the whole route from drawn seeds through relaxing, splitting and clipping
  // to the order of the pieces. The second row's maximum size of 9 brings splitting in. A
  // deliberate change to any of these steps needs new values here.
  const Row rows[] = {
      {"cells, clipped", 300, 40, 0, model::VoronoiDraw::Cells, true, 13964900141548566267ull},
      {"cells, whole only, split", 200, 25, 9, model::VoronoiDraw::Cells, false, 10851895017810550100ull},
      {"centres, clipped", 250, 30, 0, model::VoronoiDraw::Centres, true, 719418959133537940ull},
  };
  for (const Row& r : rows) {
    model::HatchMeta m = voronoi_meta(r.seeds, 5);
    m.voronoi.relax = r.relax;
    m.voronoi.max_size = r.max_size;
    m.voronoi.draw = r.draw;
    m.voronoi.clip_to_shape = r.clip;
    EXPECT_EQ(drawing_digest(fill(disc, m)), r.digest) << r.name;
  }
}

TEST(HatchEntry, TransformedObjectsAreFilledInWorldSpace) {
  model::Object o = object_of(square100(), meta_of(HatchPattern::Lines, 10));
  // Doubles x and moves it by 1000, leaving y alone, so the square's 0 to 100 becomes 1000 to
  // 1200. Anchors left in the object's own coordinates would fall below 1000 and fail.
  o.transform = {2, 0, 0, 1, 1000, 0};
  const auto g = hatch::generate_hatch(o, *o.hatch);
  ASSERT_FALSE(g.empty());
  for (const model::SubPath& s : g)
    for (const model::Anchor& a : s.anchors) {
      EXPECT_GE(a.point.x, 1000 - 1e-3);
      EXPECT_LE(a.point.x, 1200 + 1e-3);
    }
}

}  // namespace
