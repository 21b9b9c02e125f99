/*
 * Tests the steps that turn raw strokes into SVG: refining ends, pairing them at junctions and
 * across gaps, merging, fitting and writing. Strokes are built by hand and most tests call a
 * single step, so no image is involved. Links are pairs of end ids, where stroke k owns 2k for its
 * start and 2k + 1 for its end; the link {1, 2} joins the end of stroke 0 to the start of stroke
 * 1. Points where strokes touch are also kept in junction_points, which is where fitting breaks
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawing.h"
#include "zarvik-core/geom/path.h"

namespace {

using namespace centerline;

// k should be the position of the stroke in its list, as the expected links are written in terms
// of the ids derived from it.
TracedStroke stroke(std::vector<Point> pts, Attach a = Attach::free, Attach b = Attach::free, std::uint64_t k = 0) {
  TracedStroke s;
  s.points = std::move(pts);
  s.start.kind = a, s.end.kind = b;
  s.start_id = 2 * k, s.end_id = 2 * k + 1;
  return s;
}

// Gives n + 1 evenly spaced points with both ends included; n must be above 0. With n equal to the
// length the points lie one pixel apart, like those of a walked skeleton.
std::vector<Point> run(Point from, Point to, int n) {
  std::vector<Point> out;
  for (int i = 0; i <= n; ++i) out.push_back(from + (to - from) * (static_cast<double>(i) / n));
  return out;
}

// The path is 4 + 3 = 7 long. From the start, 5.5 uses up the first 4 and goes 1.5 down the second
// side to (4, 1.5); from the end, 5 uses up 3 and goes 2 back to (2, 0). A distance beyond the
// length stops at the far end.
TEST(CenterlineRefine, PointAtLengthAndEndDirection) {
  const std::vector<Point> pts{{0, 0}, {4, 0}, {4, 3}};
  struct {
    bool from_start;
    double d;
    Point want;
  } cases[] = {{true, 0, {0, 0}}, {true, 2, {2, 0}}, {true, 5.5, {4, 1.5}}, {true, 99, {4, 3}},
               {false, 1, {4, 2}}, {false, 3, {4, 0}}, {false, 5, {2, 0}}};
  for (const auto& c : cases) {
    const Point p = point_at_length(pts, c.from_start, c.d);
    EXPECT_NEAR(p.x, c.want.x, 1e-12) << c.d;
    EXPECT_NEAR(p.y, c.want.y, 1e-12) << c.d;
  }
  EXPECT_EQ(point_at_length(std::vector<Point>{{7, 7}}, true, 3), (Point{7, 7}));

  auto s = stroke(run({0, 0}, {20, 0}, 20));
  // Directions point out of the stroke, so the start of a line running right faces left. A stroke
  // of one point has no direction and must give zero, not a division by zero.
  EXPECT_EQ(end_direction(s, true, 1), (Point{-1, 0}));
  EXPECT_EQ(end_direction(s, false, 1), (Point{1, 0}));
  EXPECT_EQ(end_direction(stroke({{3, 3}}), true, 1), (Point{0, 0}));
}

TEST(CenterlineRefine, FreeEndsGrowByHalfTheWidth) {
  std::vector<TracedStroke> v{stroke(run({10, 10}, {30, 10}, 20))};
  auto ring = stroke({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  ring.closed = true;
  v.push_back(ring);
  // Width 4 moves each free end outwards by 2. The ring is closed and has no ends, so its four
  // points stay although its kinds say free.
  extend_free_ends(v, 4);
  EXPECT_EQ(v[0].points.front(), (Point{8, 10}));
  EXPECT_EQ(v[0].points.back(), (Point{32, 10}));
  EXPECT_EQ(v[1].points.size(), 4u);
}

TEST(CenterlineRefine, FreeEndSnapsOntoTheLineInFront) {
  // A vertical line stopping 3 short of a horizontal one; w = 2, radius 4.
  auto make = [](double stop_y) {
    return std::vector<TracedStroke>{stroke(run({0, 20}, {40, 20}, 40), Attach::free, Attach::free, 0),
                                     stroke(run({20, 0}, {20, stop_y}, 17), Attach::free, Attach::free, 1)};
  };
  auto v = make(17);
  // The tip at (20, 17) is 3 from the horizontal line, within the radius of 4. The end moves onto
  // the line, and the same point is recorded on the line that was hit, so both strokes know where
  // they touch.
  snap_free_ends(v, 2);
  EXPECT_EQ(v[1].end.kind, Attach::snapped);
  EXPECT_EQ(v[1].points.back(), (Point{20, 20}));
  ASSERT_EQ(v[0].junction_points.size(), 1u);
  EXPECT_EQ(v[0].junction_points[0], (Point{20, 20}));
  EXPECT_EQ(v[1].start.kind, Attach::free) << "nothing within reach of the far end";
  EXPECT_EQ(v[0].start.kind, Attach::free) << "the tips of a free end are never targets";

  // The nearest point of the other line lies behind the free end.
  std::vector<TracedStroke> away{stroke(run({22, 14}, {40, 14}, 18), Attach::junction),
                                 stroke(run({20, 17}, {20, 0}, 17), Attach::free, Attach::free, 1)};
  // The start at (20, 17) faces towards larger y. The nearest point (22, 14) is about 3.6 away and
  // within the radius, but it lies behind that start, and snapping to it would fold the stroke
  // back on itself.
  snap_free_ends(away, 2);
  EXPECT_EQ(away[1].start.kind, Attach::free);
}

TEST(CenterlineRefine, JunctionMovesToWhereTangentsMeet) {
  // Four arms of a cross whose cluster centroid sits 1 off the true crossing.
  const Point c{51, 50};
  std::vector<NodeCluster> clusters{{c, true}};
  std::vector<TracedStroke> v;
  const Point tips[] = {{10, 50}, {90, 50}, {50, 10}, {50, 90}};
  for (std::uint64_t k = 0; k < 4; ++k) {
    auto pts = run(tips[k], {50, 50}, 40);
    // Only the last point is moved to the centroid. The rest of each arm still aims at (50, 50),
    // which is where the tangents have to meet.
    pts.back() = c;
    auto s = stroke(pts, Attach::free, Attach::junction, k);
    s.junction_points = {c};
    v.push_back(s);
  }
  refine_junctions(v, clusters, 3);
  for (const auto& s : v) {
    EXPECT_NEAR(s.points.back().x, 50, 1e-9);
    EXPECT_NEAR(s.points.back().y, 50, 1e-9);
    // The recorded junction point must move together with the end, or the two would no longer name
    // the same place.
    EXPECT_EQ(s.junction_points[0], s.points.back());
  }
  // With one arm long enough the count stays below 2 and nothing moves.
  std::vector<TracedStroke> one{v[0], stroke({{49, 50}, {50, 50}, c}, Attach::free, Attach::junction, 1)};
  // This arm was already moved by the call above, so its end is put back on the centroid first.
  // The other arm is only 2 long, too short to give a tangent.
  one[0].points.back() = c;
  refine_junctions(one, clusters, 3);
  EXPECT_EQ(one[0].points.back(), c);
}

TEST(CenterlineRefine, JunctionEndsAreStraightened) {
  auto s = stroke(run({0, 0}, {20, 0}, 20), Attach::junction, Attach::free);
  std::vector<TracedStroke> v{s};
  straighten_junction_ends(v, 3);
  // The points closer than w to the point next to the junction go.
  ASSERT_EQ(v[0].points.size(), 18u);
  // Measured from (1, 0), the points at x = 1, 2 and 3 are closer than 3 and go, while x = 4 is
  // exactly 3 away and stays. That leaves 21 - 3 = 18 points, and the junction point itself is
  // kept.
  EXPECT_EQ(v[0].points[0], (Point{0, 0}));
  EXPECT_EQ(v[0].points[1], (Point{4, 0}));
  // By distance alone the middle point would go, being next to a junction. A stroke of three
  // points is left as it is.
  std::vector<TracedStroke> short3{stroke({{0, 0}, {5, 0}, {10, 0}}, Attach::junction, Attach::junction)};
  straighten_junction_ends(short3, 1);
  EXPECT_EQ(short3[0].points.size(), 3u);
}

TEST(CenterlineLink, JunctionPairsOnlyNearlyOpposite) {
  // Ends at one junction (cluster 0) at the origin, arms at the given angles.
  auto arms = [](std::vector<double> degrees) {
    std::vector<TracedStroke> v;
    for (std::uint64_t k = 0; k < degrees.size(); ++k) {
      const double a = degrees[k] * 3.141592653589793 / 180;
      v.push_back(stroke(run({0, 0}, {30 * std::cos(a), 30 * std::sin(a)}, 30), Attach::junction, Attach::free, k));
    }
    return v;
  };
  struct {
    std::vector<double> degrees;
    std::vector<Link> links;
  } cases[] = {
      {{0, 120, 240}, {}},                    // a Y: every dot product is -0.5
      {{0, 90, 180, 270}, {{0, 4}, {2, 6}}},  // an X
      {{0, 180, 90}, {{0, 2}}},               // a T
      {{0, 40, 180, 220}, {{0, 4}, {2, 6}}},  // lines crossing at 40 degrees
  };
  // Two arms continue each other when their outward directions are nearly opposite, with a dot
  // product near -1. In the 40 degree crossing, arms 0 and 220 reach only about -0.77, so the true
  // opposites at exactly -1 must win.
  for (const auto& c : cases) EXPECT_EQ(pair_at_junctions(arms(c.degrees), 1, 2), c.links) << c.degrees.size();
}

// The reach is join divided by scale: 8 / 2 = 4 falls short of a gap of 5, and NaN links nothing.
// An offset of 3.5 is refused although the ends are just 6.1 apart, because the gap then runs
// about 35 degrees off the strokes; with 1.5 it is about 17 degrees and passes.
TEST(CenterlineLink, GapsLinkFacingEndsWithinReach) {
  auto pair = [](double gap, double offset) {
    return std::vector<TracedStroke>{stroke(run({0, 10}, {20, 10}, 20), Attach::free, Attach::free, 0),
                                     stroke(run({20 + gap, 10 + offset}, {40 + gap, 10 + offset}, 20),
                                            Attach::free, Attach::free, 1)};
  };
  struct {
    double gap, offset, join, scale;
    bool linked;
  } cases[] = {{5, 0, 8, 1, true}, {5, 0, 0, 1, false}, {5, 0, 8, 2, false}, {5, 0, NAN, 1, false},
               {5, 3.5, 8, 1, false}, {5, 1.5, 8, 1, true}, {9, 0, 8, 1, false}};
  for (const auto& c : cases) {
    // The list starts empty, so what it holds afterwards comes from gap joining alone.
    std::vector<Link> links;
    join_gaps(pair(c.gap, c.offset), c.join, c.scale, 2, links);
    const std::vector<Link> want = c.linked ? std::vector<Link>{{1, 2}} : std::vector<Link>{};
    EXPECT_EQ(links, want)
        << c.gap << " " << c.offset << " " << c.join << " " << c.scale;
  }
}

TEST(CenterlineLink, MergingChainsAndClosesStrokes) {
  // Three collinear pieces linked end to end become one stroke.
  std::vector<TracedStroke> v{stroke({{0, 0}, {1, 0}}, Attach::free, Attach::free, 0),
                              stroke({{3, 0}, {2, 0}}, Attach::free, Attach::free, 1),
                              stroke({{4, 0}, {5, 0}}, Attach::free, Attach::free, 2),
                              stroke({{9, 9}, {9, 8}}, Attach::free, Attach::free, 3)};
  v[0].junction_points = {{1, 0}};
  // The link {1, 3} meets the middle stroke at its end, so that stroke is walked backwards from
  // (2, 0) to (3, 0) and left through its start by {2, 4}. The chain keeps the ids of its two
  // outer ends, 0 and 5.
  auto m = merge_linked(v, {{1, 3}, {2, 4}});
  ASSERT_TRUE(m.ok());
  ASSERT_EQ(m->size(), 2u);
  EXPECT_EQ((*m)[0].start_id, 6u) << "untouched strokes first";
  const auto& chain = (*m)[1];
  EXPECT_EQ(chain.points, (std::vector<Point>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
  EXPECT_EQ(chain.start_id, 0u);
  EXPECT_EQ(chain.end_id, 5u);
  // Junction points of the pieces must survive merging, since fitting still needs to break there.
  EXPECT_EQ(chain.junction_points.size(), 1u);

  // A C whose two ends face each other closes.
  auto c = merge_linked({stroke({{0, 0}, {5, 5}, {0, 10}}, Attach::junction, Attach::snapped, 0)}, {{0, 1}});
  ASSERT_TRUE(c.ok());
  // A link between both ends of one stroke makes a loop. Its former ends are no longer attached to
  // anything, so their kinds fall back to free.
  EXPECT_TRUE((*c)[0].closed);
  EXPECT_EQ((*c)[0].start.kind, Attach::free);
  EXPECT_EQ((*c)[0].end.kind, Attach::free);

  // No strokes at all is an error with its own message, not an empty list.
  auto none = merge_linked({}, {});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.message(), kNoStroke);
}

zarvik_trace::TraceOptions mode(zarvik_trace::CurveMode m, double accuracy = 0.5) {
  zarvik_trace::TraceOptions o;
  o.mode = m;
  o.accuracy = accuracy;
  return o;
}

TEST(CenterlineFit, StrokesBreakAtTheirJunctionPoints) {
  using zarvik_trace::CurveMode;
  // An L through a junction point at its corner, with the corner repeated.
  auto l = stroke({{0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 5}, {10, 10}});
  l.junction_points = {{10, 0}};
  auto pixel = stroke_to_path(l, mode(CurveMode::pixel), 1);
  ASSERT_EQ(pixel.subpaths.size(), 1u);
  EXPECT_EQ(pixel.subpaths[0].anchors.size(), 5u) << "the repeated point is kept once";
  auto spline = stroke_to_path(l, mode(CurveMode::spline), 1);
  // Each leg fits one segment, giving 2 + 2 anchors less the shared corner. Without the break at
  // the junction point the curve could round the corner off.
  ASSERT_EQ(spline.subpaths[0].anchors.size(), 3u) << "two straight pieces sharing the corner anchor";
  EXPECT_EQ(spline.subpaths[0].anchors[1].point, (model::Point{10, 0}));

  // Nearly straight in spline mode: one segment whatever the point count.
  auto straight = stroke(run({0, 0}, {50, 0.3}, 50));
  EXPECT_EQ(path::anchor_count(stroke_to_path(straight, mode(CurveMode::spline), 1)), 2u);

  // Polygon tolerance: floor 1 at accuracy 0.5, accuracy 8 at scale 2 is 4.
  auto zig = stroke({{0, 0}, {20, 3}, {40, 0}});
  // The middle point lies 3 off the straight line between the ends. That exceeds a tolerance of 1,
  // so it stays, but not a tolerance of 4, so only the two ends are left.
  EXPECT_EQ(path::anchor_count(stroke_to_path(zig, mode(CurveMode::polygon, 0.5), 1)), 3u);
  EXPECT_EQ(path::anchor_count(stroke_to_path(zig, mode(CurveMode::polygon, 8), 2)), 2u);
}

TEST(CenterlineFit, LoopsCloseOrReopenAtAJunctionPoint) {
  using zarvik_trace::CurveMode;
  std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  auto loop = stroke(square);
  loop.closed = true;
  auto whole = stroke_to_path(loop, mode(CurveMode::pixel), 1);
  EXPECT_TRUE(whole.subpaths[0].closed);
  // A closed path does not repeat its first anchor at the end.
  EXPECT_EQ(whole.subpaths[0].anchors.size(), 4u);

  loop.junction_points = {{10, 10}};
  auto reopened = stroke_to_path(loop, mode(CurveMode::pixel), 1);
  EXPECT_FALSE(reopened.subpaths[0].closed) << "one junction point: an open path starting and ending there";
  // The loop is cut at (10, 10) and walked once round, so its four corners are followed by the
  // first one again.
  ASSERT_EQ(reopened.subpaths[0].anchors.size(), 5u);
  EXPECT_EQ(reopened.subpaths[0].anchors.front().point, (model::Point{10, 10}));
  EXPECT_EQ(reopened.subpaths[0].anchors.back().point, (model::Point{10, 10}));

  loop.junction_points = {{10, 10}, {0, 0}};
  auto pieces = stroke_to_path(loop, mode(CurveMode::pixel), 1);
  EXPECT_TRUE(pieces.subpaths[0].closed) << "two pieces joined back into a loop";
  // Each piece has three anchors and they share both junction points: 3 + 3 - 2 = 4.
  EXPECT_EQ(pieces.subpaths[0].anchors.size(), 4u);
}

// The path data is taken from to_svg_data itself, so what is pinned here is the text around it:
// the root, the attribute order, and widths rounded to two decimals even when whole.
TEST(CenterlineSvg, StrokesWithTwoDecimalWidths) {
  centerline::CenterlineTrace t;
  model::VectorPath p;
  p.subpaths.push_back({{{{1, 2}, {}, {}}, {{3, 4}, {}, {}}}, false});
  // The same path is used twice, so 2 x 2 anchors must be counted as 4 nodes, and each copy must
  // be written out.
  t.paths = {p, p};
  for (const auto& [w, text] : std::vector<std::pair<double, std::string>>{{5, "5.00"}, {3.4567, "3.46"}, {1, "1.00"}}) {
    t.stroke_width = w;
    const auto svg = zarvik_trace::centerline_svg(t, 30, 20);
    EXPECT_EQ(svg.paths, 2u);
    EXPECT_EQ(svg.nodes, 4u);
    const std::string path = "<path d=\"" + path::to_svg_data(p) +
                             "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"" + text +
                             "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
    EXPECT_EQ(svg.svg, "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">\n" + path +
                           path + "</svg>\n");
  }
}

}  // namespace
