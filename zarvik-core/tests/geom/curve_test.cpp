#include "zarvik-core/geom/curve.h"

#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/curve_shapes.h"
#include "zarvik-core/geom/polyroots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace curve;

// The engine is standard, the mapping ours: the same numbers natively and
// under node (library distributions differ between standard libraries).
struct Rng {
  std::mt19937_64 engine;
  explicit Rng(std::uint64_t seed) : engine(seed) {}
  double unit() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
  Point point(double size) { return {range(0, size), range(0, size)}; }
  CubicBez cubic(double size) { return {point(size), point(size), point(size), point(size)}; }
};

double distance_to_polyline(Point p, const std::vector<Point>& poly) {
  double best = INFINITY;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
    best = std::min(best, std::sqrt(nearest(PathSeg::of(Line{poly[i], poly[i + 1]}), p).distance_sq));
  }
  return best;
}

// Extremum of one coordinate found without derivative roots: coarse samples,
// then ternary search around the best one.
double extreme(const CubicBez& c, bool use_x, bool want_max) {
  auto value = [&](double t) {
    Point p = eval(c, t);
    double v = use_x ? p.x : p.y;
    return want_max ? -v : v;
  };
  int best = 0;
  for (int i = 1; i <= 256; ++i)
    if (value(i / 256.0) < value(best / 256.0)) best = i;
  double lo = std::max(0.0, (best - 1) / 256.0), hi = std::min(1.0, (best + 1) / 256.0);
  for (int i = 0; i < 200; ++i) {
    double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    if (value(a) < value(b)) hi = b;
    else lo = a;
  }
  double v = std::min({value(lo), value(0), value(1)});
  return want_max ? -v : v;
}

TEST(CurveProperty, RandomCubicsFlattenMeasureAndBound) {
  Rng rng(20261215);
  for (int n = 0; n < 1000; ++n) {
    CubicBez c = rng.cubic(100);
    PathSeg seg = PathSeg::of(c);

    // Flattening: chord ends on the curve, every curve point near the chords.
    std::vector<Point> poly{c.p0};
    flatten_append(seg, 0.05, poly);
    ASSERT_TRUE(poly.back() == c.p3);
    for (int i = 0; i <= 200; ++i) {
      ASSERT_LE(distance_to_polyline(eval(c, i / 200.0), poly), 0.05) << n << " t=" << i / 200.0;
    }

    // Arc length against a fine polyline.
    double reference = 0;
    Point prev = c.p0;
    for (int i = 1; i <= 100000; ++i) {
      Point p = eval(c, i / 100000.0);
      reference += distance(prev, p);
      prev = p;
    }
    for (double accuracy : {0.05, 1e-3}) {
      ASSERT_NEAR(arclen(c, accuracy), reference, accuracy) << n;
    }

    // Exact bounds: contain every sample and are reached by the curve.
    Rect box = bounding_box(c);
    for (int i = 0; i <= 1000; ++i) {
      Point p = eval(c, i / 1000.0);
      ASSERT_TRUE(p.x >= box.x0 - 1e-12 && p.x <= box.x1 + 1e-12 && p.y >= box.y0 - 1e-12 && p.y <= box.y1 + 1e-12)
          << n;
    }
    ASSERT_NEAR(box.x0, extreme(c, true, false), 1e-9) << n;
    ASSERT_NEAR(box.x1, extreme(c, true, true), 1e-9) << n;
    ASSERT_NEAR(box.y0, extreme(c, false, false), 1e-9) << n;
    ASSERT_NEAR(box.y1, extreme(c, false, true), 1e-9) << n;
  }
}

TEST(CurveProperty, InverseArcLengthAndNearestPoint) {
  Rng rng(7);
  for (int n = 0; n < 300; ++n) {
    CubicBez c = rng.cubic(100);
    double total = arclen(c, 1e-6);
    for (double accuracy : {0.05, 1e-4}) {
      double s = rng.unit() * total;
      double t = inv_arclen(c, s, accuracy);
      ASSERT_NEAR(arclen(subsegment(c, 0, t), 1e-7), s, accuracy) << n;
    }
    // Nearest point: no dense sample is closer.
    Point q = rng.point(120);
    Nearest near = nearest(c, q);
    double brute = INFINITY;
    for (int i = 0; i <= 20000; ++i) brute = std::min(brute, hypot2(eval(c, i / 20000.0) - q));
    ASSERT_LE(std::sqrt(near.distance_sq), std::sqrt(brute) + 1e-9) << n;
    ASSERT_NEAR(near.distance_sq, hypot2(eval(c, near.t) - q), 1e-9);
  }
}

TEST(Curve, NearestOnLineAndTangentCase) {
  // Symmetric arch: the nearest point to a point above its apex is the apex.
  CubicBez arch{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  Nearest n = nearest(arch, {5, 20});
  EXPECT_NEAR(n.t, 0.5, 1e-9);
  EXPECT_NEAR(std::sqrt(n.distance_sq), 20 - 7.5, 1e-9);
  Nearest line = nearest(PathSeg::of(Line{{0, 0}, {10, 0}}), {4, 3});
  EXPECT_DOUBLE_EQ(line.t, 0.4);
  EXPECT_DOUBLE_EQ(line.distance_sq, 9);
}

TEST(Curve, SubsegmentKeepsTheCurve) {
  CubicBez c{{0, 0}, {30, 80}, {70, -20}, {100, 40}};
  CubicBez part = subsegment(c, 0.25, 0.75);
  for (double u : {0.0, 0.3, 0.5, 1.0}) {
    Point a = eval(part, u), b = eval(c, 0.25 + 0.5 * u);
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
  }
  EXPECT_TRUE(subsegment(c, 0, 1).p3 == c.p3);
  auto [left, right] = subdivide(c, 0.3);
  EXPECT_TRUE(left.p3 == right.p0);
  // Quadratic and line segments stay of their kind.
  PathSeg q = PathSeg::of(QuadBez{{0, 0}, {5, 10}, {10, 0}});
  PathSeg qh = subsegment(q, 0, 0.5);
  EXPECT_EQ(qh.kind, SegKind::quad);
  EXPECT_NEAR(qh.end().x, 5, 1e-12);
  EXPECT_NEAR(qh.end().y, 5, 1e-12);
}

TEST(Curve, AreaWindingAndBounds) {
  BezPath square = rect_path({0, 0, 10, 10});
  EXPECT_DOUBLE_EQ(signed_area(square), 100);
  EXPECT_DOUBLE_EQ(signed_area(reverse_subpaths(square)), -100);
  BezPath circle = ellipse_path({0, 0}, {10, 10}, 0, 0.05);
  EXPECT_NEAR(signed_area(circle), std::numbers::pi * 100, 0.05 * 2 * std::numbers::pi * 10);

  // A ring: an outer circle and a reversed inner one.
  BezPath ring = circle;
  ring.append(reverse_subpaths(ellipse_path({0, 0}, {4, 4}, 0, 0.05)));
  struct Case {
    const BezPath* path;
    Point p;
    int expected;
  } cases[] = {
      {&square, {5, 5}, 1},        {&square, {15, 5}, 0},       {&square, {-1, 5}, 0},
      {&circle, {9.9, 0.1}, 1},    {&circle, {7.2, 7.2}, 0},    {&circle, {0, -9.9}, 1},
      {&ring, {7, 0}, 1},          {&ring, {0, 0}, 0},          {&ring, {0, 3.9}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(winding(*c.path, c.p), c.expected) << c.p.x << "," << c.p.y;
  BezPath twice = square;
  twice.append(square);
  EXPECT_EQ(winding(twice, {5, 5}), 2);
  // An open subpath counts as closed for the fill.
  BezPath open;
  open.move_to({0, 0});
  open.line_to({10, 0});
  open.line_to({10, 10});
  EXPECT_EQ(winding(open, {8, 2}), 1);

  auto box = bounding_box(circle);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x0, -10, 1e-9);
  EXPECT_NEAR(box->y1, 10, 1e-9);
  EXPECT_FALSE(bounding_box(BezPath{}));
}

TEST(Curve, WindingAgreesWithFlattenedPolygon) {
  Rng rng(99);
  for (int n = 0; n < 200; ++n) {
    BezPath p;
    p.move_to(rng.point(100));
    for (int k = 0; k < 3; ++k) {
      // Named in turn: the order of function arguments is unspecified.
      Point c1 = rng.point(100), c2 = rng.point(100), end = rng.point(100);
      p.curve_to(c1, c2, end);
    }
    p.close_path();
    // A fine flattening decides the same except within its tolerance of the
    // outline; skip such points.
    BezPath flat = flatten(p, 1e-4);
    for (int k = 0; k < 20; ++k) {
      Point q = rng.point(100);
      double near = INFINITY;
      for_each_segment(p, [&](const PathSeg& s) { near = std::min(near, nearest(s, q).distance_sq); });
      if (near < 1e-4) continue;
      ASSERT_EQ(winding(p, q), winding(flat, q)) << n << " " << q.x << "," << q.y;
    }
  }
}

// The index must answer exactly as the path, on the outline too: points on
// a small integer grid fall on vertices, horizontal edges and curve ends.
TEST(Curve, WindingIndexAnswersAsThePath) {
  Rng rng(7);
  auto grid_point = [&] { return Point{std::floor(rng.range(0, 12)), std::floor(rng.range(0, 12))}; };
  std::vector<BezPath> paths;
  for (int n = 0; n < 150; ++n) {
    BezPath p;
    if (n % 7 == 0) p.line_to(grid_point());  // before any move: not drawn
    const int subpaths = 1 + n % 3;
    for (int s = 0; s < subpaths; ++s) {
      p.move_to(grid_point());
      const int segs = 1 + (n * 5 + s) % 40;
      for (int k = 0; k < segs; ++k) {
        const Point a = grid_point(), b = grid_point(), c = grid_point();
        switch ((n + k) % 3) {
          case 0: p.line_to(a); break;
          case 1: p.quad_to(a, b); break;
          default: p.curve_to(a, b, c); break;
        }
      }
      if (s % 2 == 0) p.close_path();
    }
    paths.push_back(p);
  }
  BezPath with_nan = rect_path({0, 0, 10, 10});
  with_nan.move_to({2, 2});
  with_nan.curve_to({NAN, 3}, {4, NAN}, {5, 5});
  paths.push_back(with_nan);
  for (std::size_t n = 0; n < paths.size(); ++n) {
    const WindingIndex index = winding_index(paths[n]);
    for (double y = -0.5; y <= 12; y += 0.5)
      for (double x = -0.5; x <= 12; x += 0.5)
        ASSERT_EQ(winding(index, {x, y}), winding(paths[n], {x, y})) << n << " " << x << "," << y;
  }
}

TEST(Curve, SegmentsSkipLeadingElementsAndCloseOnlyWhenNeeded) {
  BezPath p;
  p.close_path();
  p.line_to({5, 5});
  p.move_to({0, 0});
  p.line_to({10, 0});
  p.line_to({10, 10});
  p.line_to({0, 0});
  p.close_path();
  auto segs = segments(p);
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_TRUE(segs[0].start() == (Point{0, 0}));
  EXPECT_DOUBLE_EQ(arclen(p, 0.05), 20 + std::sqrt(200.0));
}

TEST(Curve, AffineMapsAndInverts) {
  Affine m{2, 0, 0, 2, 10, 20};
  EXPECT_TRUE((m * Point{1, 1} == Point{12, 22}));
  Affine r = Affine::rotate(0.7) * m;
  Point back = inverse(r) * (r * Point{3, -4});
  EXPECT_NEAR(back.x, 3, 1e-12);
  EXPECT_NEAR(back.y, -4, 1e-12);
  BezPath p = transformed(rect_path({0, 0, 1, 1}), m);
  EXPECT_TRUE((p.els[2].p[0] == Point{12, 22}));
}

TEST(Curve, ReverseSubpaths) {
  BezPath p;
  p.move_to({0, 0});
  p.line_to({10, 0});
  p.curve_to({10, 5}, {5, 10}, {0, 10});
  p.close_path();
  p.move_to({20, 0});
  p.quad_to({25, 5}, {30, 0});
  BezPath r = reverse_subpaths(p);
  BezPath expected;
  expected.move_to({0, 0});
  expected.line_to({0, 10});
  expected.curve_to({5, 10}, {10, 5}, {10, 0});
  expected.close_path();
  expected.move_to({30, 0});
  expected.quad_to({25, 5}, {20, 0});
  EXPECT_EQ(r, expected);
}

TEST(CurveFlatten, CountsAndCaps) {
  CubicBez c{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  int n = flatten_count(PathSeg::of(c), 0.05);
  EXPECT_GT(n, 10);
  EXPECT_LT(n, 100);
  EXPECT_EQ(flatten_count(PathSeg::of(c), 0), kMaxFlattenChords);
  EXPECT_EQ(flatten_count(PathSeg::of(c), 1e-300), kMaxFlattenChords);
  EXPECT_EQ(flatten_count(PathSeg::of(Line{{0, 0}, {1, 1}}), 0), 1);
  CubicBez huge{{0, 0}, {0, 1e300}, {1e300, 1e300}, {1e300, 0}};
  EXPECT_EQ(flatten_count(PathSeg::of(huge), 0.05), kMaxFlattenChords);

  BezPath p;
  p.move_to({0, 0});
  p.curve_to({0, 100}, {100, 100}, {100, 0});
  p.close_path();
  p.line_to({0, -10});  // drawing on after a close starts at the subpath start
  BezPath flat = flatten(p, 0.05);
  for (const PathEl& el : flat.els) EXPECT_NE(el.kind, ElKind::curve_to);
  EXPECT_EQ(flat.els.back().kind, ElKind::line_to);
  EXPECT_EQ(flat.els[flat.size() - 2].kind, ElKind::move_to);
  auto polys = flatten_polylines(p, 0.05);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_TRUE(polys[0].closed);
  EXPECT_EQ(polys[0].points.size(), static_cast<std::size_t>(n + 1));
  EXPECT_FALSE(polys[1].closed);
}

std::vector<BezPath> pieces_of(const BezPath& p) {
  std::vector<BezPath> out;
  for (const PathEl& el : p.els) {
    if (el.kind == ElKind::move_to) out.emplace_back();
    out.back().push(el);
  }
  return out;
}

TEST(CurveDash, ClosedSquareJoinsTheDashThroughItsStart) {
  BezPath square = rect_path({0, 0, 10, 10});
  const double pattern[] = {7, 2};
  auto pieces = pieces_of(dash(square, pattern, 0, 1e-3));
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_DOUBLE_EQ(arclen(pieces[0], 1e-3), 11);
  EXPECT_TRUE(pieces[0].els[0].p[0] == (Point{0, 4}));   // starts 36 along, on the left side
  EXPECT_TRUE(pieces[0].els.back().p[0] == (Point{7, 0}));
  for (std::size_t i = 1; i < 4; ++i) EXPECT_DOUBLE_EQ(arclen(pieces[i], 1e-3), 7);
  EXPECT_TRUE(pieces[1].els[0].p[0] == (Point{9, 0}));
}

TEST(CurveDash, PatternsAndCurves) {
  BezPath line;
  line.move_to({0, 0});
  line.line_to({10, 0});
  struct Case {
    std::vector<double> pattern;
    double offset;
    std::size_t pieces;
    double first_start_x;
  } cases[] = {
      {{2, 3}, 0, 2, 0},     // 0-2, 5-7
      {{3}, 0, 2, 0},        // odd: 3 on, 3 off, ... 0-3, 6-9
      {{2, 3}, 1, 3, 0},     // 0-1, 4-6, 9-10
      {{2, 3}, 3, 2, 2},     // starts in the gap: 2-4, 7-9
      {{0, 5}, 0, 3, 0},     // dots at 0, 5 and 10
  };
  for (const Case& c : cases) {
    auto pieces = pieces_of(dash(line, c.pattern, c.offset, 1e-3));
    EXPECT_EQ(pieces.size(), c.pieces) << c.pattern[0] << " " << c.offset;
    ASSERT_FALSE(pieces.empty());
    EXPECT_DOUBLE_EQ(pieces[0].els[0].p[0].x, c.first_start_x);
  }
  // Patterns that cannot dash leave the path alone.
  for (std::vector<double> bad : {std::vector<double>{}, {0, 0}, {-1, 2}, {NAN, 1}, {INFINITY, 1}})
    EXPECT_EQ(dash(line, bad, 0, 1e-3), line);
  // A closed path drawn without a gap stays one closed piece.
  BezPath square = rect_path({0, 0, 10, 10});
  BezPath whole = dash(square, std::vector<double>{100, 1}, 0, 1e-3);
  EXPECT_EQ(pieces_of(whole).size(), 1u);
  EXPECT_EQ(whole.els.back().kind, ElKind::close);
  // Curves are cut at arc lengths.
  BezPath circle = ellipse_path({0, 0}, {10, 10}, 0, 0.05);
  double total = arclen(circle, 1e-6);
  auto dashes = pieces_of(dash(circle, std::vector<double>{5, 5}, 0, 1e-6));
  double drawn = 0;
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    double len = arclen(dashes[i], 1e-6);
    if (i > 0) EXPECT_NEAR(len, 5, 1e-5);
    drawn += len;
  }
  EXPECT_EQ(dashes.size(), 6u);  // 62.8 long: the seventh dash joins the first
  EXPECT_NEAR(drawn, std::floor(total / 10) * 5 + std::min(5.0, std::fmod(total, 10)), 1e-5);
  // Too many dashes give nothing rather than hang: 1e-6 on a 100-long line
  // would be 5e7 dashes.
  BezPath hundred;
  hundred.move_to({0, 0});
  hundred.line_to({100, 0});
  EXPECT_TRUE(dash(hundred, std::vector<double>{1e-6}, 0, 1e-3).empty());
  EXPECT_FALSE(dash(hundred, std::vector<double>{1e-3}, 0, 1e-3).empty());
  BezPath longline;
  longline.move_to({0, 0});
  longline.line_to({1e9, 0});
  EXPECT_TRUE(dash(longline, std::vector<double>{1e-3, 1e-3}, 0, 1e-3).empty());
}

TEST(CurveShapes, ArcCounts) {
  constexpr double quarter = std::numbers::pi / 2, turn = 2 * std::numbers::pi;
  struct Case {
    double radius, sweep;
    int expected;
  } cases[] = {
      {10, turn, 4},    {183, turn, 4},     {184, turn, 5},   {200, turn, 5},    {699, turn, 5},
      {700, turn, 6},   {25, quarter, 1},   {183, quarter, 1}, {184, quarter, 2}, {0, quarter, 1},
      {1e300, turn, kMaxArcCubics},       {INFINITY, turn, 4}, {NAN, turn, 4},    {-10, turn, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(arc_cubic_count(c.radius, c.sweep, 0.05), c.expected) << c.radius;
}

TEST(CurveShapes, EllipseAndRoundedRect) {
  BezPath e = ellipse_path({0, 0}, {10, 10}, 0, 0.05);
  ASSERT_EQ(e.size(), 6u);  // move, 4 cubics, close
  EXPECT_TRUE(e.els[0].p[0] == (Point{10, 0}));
  EXPECT_TRUE(e.els[1].p[2] == (Point{0, 10}));
  EXPECT_TRUE(e.els[4].p[2] == (Point{10, 0}));
  EXPECT_NEAR(e.els[1].p[0].y, 4.0 / 3.0 * std::tan(std::numbers::pi / 8) * 10, 1e-12);
  // Turned a quarter: starts on +y, exactly.
  BezPath turned = ellipse_path({0, 0}, {20, 5}, std::numbers::pi / 2, 0.05);
  EXPECT_TRUE(turned.els[0].p[0] == (Point{0, 20}));
  EXPECT_TRUE(turned.els[1].p[2] == (Point{-5, 0}));
  // Arcs lie on the circle within the accuracy.
  for (const PathSeg& s : segments(e))
    for (int i = 0; i <= 20; ++i) EXPECT_NEAR(hypot(eval(s, i / 20.0)), 10, 0.05);

  BezPath rr = rounded_rect_path({0, 0, 100, 50}, 40, 0.05);
  std::vector<Point> ends;
  for (const PathEl& el : rr.els)
    if (el.kind != ElKind::close) ends.push_back(el.end());
  std::vector<Point> expected{{0, 25}, {25, 0}, {75, 0}, {100, 25}, {100, 25}, {75, 50}, {25, 50}, {0, 25}};
  ASSERT_EQ(ends.size(), expected.size());
  for (std::size_t i = 0; i < ends.size(); ++i) EXPECT_TRUE(ends[i] == expected[i]) << i;
  // Negative sizes are normalised; a zero radius keeps its (empty) arcs.
  BezPath sharp = rounded_rect_path({0, 0, -10, 10}, 0, 0.05);
  EXPECT_EQ(sharp.size(), 9u);  // move, four arcs, three lines, close
  EXPECT_TRUE(sharp.els[0].p[0] == (Point{-10, 0}));
}

TEST(CurveShapes, SvgArcReachesItsEnd) {
  BezPath p;
  p.move_to({0, 0});
  append_svg_arc(p, {0, 0}, {5, 5}, 0, false, true, {10, 0}, 0.05);
  ASSERT_GE(p.size(), 2u);
  EXPECT_TRUE(p.els.back().p[2] == (Point{10, 0}));
  // A half circle through (5, -5) when sweeping positively in y-down axes? It
  // runs from +x towards +y from angle pi, so through (5, -5).
  Point mid = eval(segments(p)[0], 1.0);
  EXPECT_NEAR(mid.x, 5, 1e-9);
  EXPECT_NEAR(mid.y, -5, 1e-9);
  // Radii too small are scaled up; zero radius gives a line.
  BezPath q;
  q.move_to({0, 0});
  append_svg_arc(q, {0, 0}, {1, 1}, 0, false, true, {10, 0}, 0.05);
  EXPECT_NEAR(hypot(eval(segments(q)[0], 1.0) - Point{5, 0}), 5, 1e-9);
  BezPath l;
  l.move_to({0, 0});
  append_svg_arc(l, {0, 0}, {0, 1}, 0, false, true, {10, 0}, 0.05);
  EXPECT_EQ(l.els.back().kind, ElKind::line_to);
}

// End points so far apart that the radii's squares overflow still give a
// finite half ellipse through both ends (SVG path data reaches here with
// any number a double holds); past every scale the arc is its chord.
TEST(CurveShapes, SvgArcBetweenFarPointsStaysFinite) {
  struct Row {
    Point to;
    Vec2 radii;
    bool curved;
  };
  const Row rows[] = {{{5.4e189, 1}, {5, 70}, true},
                      {{-3e200, 2e200}, {1, 1}, true},
                      {{1e300, 1e300}, {1, 1}, true},
                      {{1.7e308, 0}, {1e-320, 1e-320}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.to.x);
    BezPath p;
    p.move_to({0, 0});
    append_svg_arc(p, {0, 0}, row.radii, 0.035, true, false, row.to, 0.05);
    for (const PathEl& el : p.els)
      for (const Point& q : el.p) EXPECT_TRUE(is_finite(q));
    EXPECT_EQ(p.els.back().kind, row.curved ? ElKind::curve_to : ElKind::line_to);
    const PathEl& last = p.els.back();
    EXPECT_EQ(row.curved ? last.p[2] : last.p[0], row.to);
  }
}

// Quarter turns are exact, also for counts beyond every integer type (an
// arc rotated by 1e21 degrees reaches here through SVG path data).
TEST(CurveShapes, UnitVectorOfQuarterTurns) {
  constexpr double q = std::numbers::pi / 2;
  struct Row {
    double angle;
    Vec2 expected;
  };
  const Row rows[] = {{0, {1, 0}}, {q, {0, 1}}, {-q, {0, -1}}, {2 * q, {-1, 0}}, {7 * q, {0, -1}}, {-6 * q, {-1, 0}},
                      {0x1p70 * q, {1, 0}}, {-0x1p70 * q, {1, 0}}, {1e21 * std::numbers::pi / 180, {1, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    Vec2 u = unit_vector(row.angle);
    EXPECT_EQ(u.x, row.expected.x);
    EXPECT_EQ(u.y, row.expected.y);
  }
  Vec2 u = unit_vector(1.0);
  EXPECT_DOUBLE_EQ(u.x, std::cos(1.0));
}

TEST(PolyRoots, Table) {
  struct Case {
    std::vector<double> coeffs;
    std::vector<double> roots;  // within [-10, 10]
  } cases[] = {
      {{-2, 0, 1}, {-std::sqrt(2.0), std::sqrt(2.0)}},
      {{1, -2, 1}, {1}},                       // double root
      {{1, 0, 1}, {}},
      {{-6, 11, -6, 1}, {1, 2, 3}},
      {{0, 0, 0, 1}, {0}},                     // triple root
      {{-1, 3, -3, 1}, {1}},                   // (x - 1)^3
      {{2, -1}, {2}},
      {{2e-9, -3e-9, 1e-9}, {1, 2}},           // tiny coefficients
      {{-0.25, 0, 1, 0, 0, 0}, {-0.5, 0.5}},  // zero leading terms
      {{0.0144, 0, -0.25, 0, 1}, {-0.4, -0.3, 0.3, 0.4}},
  };
  for (const Case& c : cases) {
    auto roots = polyroots::roots_in_interval(c.coeffs, -10, 10);
    ASSERT_EQ(roots.size(), c.roots.size()) << c.coeffs[0];
    for (std::size_t i = 0; i < roots.size(); ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-6) << c.coeffs[0];
  }
  double out[3];
  ASSERT_EQ(polyroots::solve_cubic(-6, 11, -6, 1, out), 3);
  EXPECT_NEAR(out[2], 3, 1e-12);
  ASSERT_EQ(polyroots::solve_quadratic(-4, 0, 1, out), 2);
  EXPECT_DOUBLE_EQ(out[0], -2);
  EXPECT_EQ(polyroots::solve_quadratic(3, 0, 0, out), 0);
  ASSERT_EQ(polyroots::solve_quadratic(3, -1, 0, out), 1);
  EXPECT_DOUBLE_EQ(out[0], 3);
}

}  // namespace
