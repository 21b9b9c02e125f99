/*
 * Checks boolean operations on curved paths by area. Rectangles have areas known by hand; random
 * circles are compared with a second route that flattens both operands, runs the polygon overlay
 * and sums ring areas. The curved results must also still contain cubics, so an answer made only
 * of chords would fail.
 */
#include "zarvik-core/geom/curve_boolean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/curve_shapes.h"
#include "zarvik-core/geom/overlay.h"

namespace curve_boolean_test {

using curve_boolean::Op;

curve::BezPath rect(double x0, double y0, double x1, double y1) {
  curve::BezPath p;
  p.move_to({x0, y0});
  p.line_to({x1, y0});
  p.line_to({x1, y1});
  p.line_to({x0, y1});
  p.close_path();
  return p;
}

// The circle is built to 1e-9, far finer than the tolerances of the area comparison.
curve::BezPath circle(double cx, double cy, double r) {
  return curve::ellipse_path({cx, cy}, {r, r}, 0, 1e-9);
}

// Flattens to within 0.001, then lets the union sort the rings into outers and holes, the form the
// overlay operations take.
std::vector<overlay::Shape> polygons(const curve::BezPath& p) {
  std::vector<overlay::Ring> rings;
  for (const auto& line : curve::flatten_polylines(p, 0.001)) {
    overlay::Ring r;
    for (const auto& q : line.points) r.push_back({q.x, q.y});
    rings.push_back(r);
  }
  return overlay::union_rings(rings);
}

double area(const std::vector<overlay::Shape>& shapes) {
  double a = 0;
  for (const auto& s : shapes) {
    a += overlay::ring_area(s.outer);
    // Hole rings wind the other way and have negative area, so adding them subtracts the hole.
    for (const auto& h : s.holes) a += overlay::ring_area(h);
  }
  return a;
}

// The same operation on polygons flattened finely.
double polygon_area(const curve::BezPath& a, const curve::BezPath& b, Op op) {
  const auto pa = polygons(a), pb = polygons(b);
  switch (op) {
    case Op::unite: {
      // The union takes a single list, so the shapes of both operands are joined first.
      auto both = pa;
      both.insert(both.end(), pb.begin(), pb.end());
      return area(overlay::union_shapes(both));
    }
    case Op::intersect: return area(overlay::intersection(pa, pb));
    case Op::subtract: return area(overlay::difference(pa, pb));
    // The two differences cannot overlap, so their areas simply add up.
    case Op::exclude: return area(overlay::difference(pa, pb)) + area(overlay::difference(pb, pa));
  }
  return 0;
}

bool has_cubic(const curve::BezPath& p) {
  for (const auto& el : p.els)
    if (el.kind == curve::ElKind::curve_to) return true;
  return false;
}

TEST(CurveBooleanTest, RectanglesGiveTheExpectedAreas) {
  struct Row {
    Op op;
    double area;
  };
  const auto a = rect(0, 0, 10, 10), b = rect(5, 5, 15, 15);
  // The squares share 5 by 5 = 25, which gives 200 - 25 = 175, 100 - 25 = 75 and 200 - 50 = 150.
  for (const Row& r : std::vector<Row>{{Op::unite, 175}, {Op::intersect, 25}, {Op::subtract, 75}, {Op::exclude, 150}})
    EXPECT_NEAR(curve::signed_area(curve_boolean::apply(a, b, r.op)), r.area, 1e-9) << static_cast<int>(r.op);
}

TEST(CurveBooleanTest, ContainedDisjointAndSharedEdgeCases) {
  struct Row {
    curve::BezPath a, b;
    Op op;
    double area;
  };
  // Touching or coinciding edges are the delicate rows: the shared side must vanish without adding
  // or losing area, and a square minus itself must leave nothing.
  const std::vector<Row> rows = {
      {rect(0, 0, 10, 10), rect(2, 2, 4, 4), Op::subtract, 96},   // hole punched
      {rect(0, 0, 10, 10), rect(2, 2, 4, 4), Op::intersect, 4},
      {rect(0, 0, 10, 10), rect(20, 0, 30, 10), Op::unite, 200},  // two outlines
      {rect(0, 0, 10, 10), rect(20, 0, 30, 10), Op::intersect, 0},
      {rect(0, 0, 10, 10), rect(10, 0, 20, 10), Op::unite, 200},  // shared edge
      {rect(0, 0, 10, 10), rect(0, 0, 10, 10), Op::unite, 100},   // the same square twice
      {rect(0, 0, 10, 10), rect(0, 0, 10, 10), Op::subtract, 0},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(std::fabs(curve::signed_area(curve_boolean::apply(r.a, r.b, r.op))), r.area, 1e-9)
        << static_cast<int>(r.op) << " " << r.area;
}

TEST(CurveBooleanTest, RandomCurvedPairsMatchFinePolygonsAndKeepTheirCurves) {
  // A fixed seed repeats the engine's sequence, though the distributions may map it differently in
  // another standard library.
  std::mt19937 rng(20);
  std::uniform_real_distribution<double> pos(0, 40), rad(5, 25);
  for (int i = 0; i < 40; ++i) {
    const auto a = circle(pos(rng), pos(rng), rad(rng));
    const auto b = circle(pos(rng), pos(rng), rad(rng));
    for (Op op : {Op::unite, Op::intersect, Op::subtract, Op::exclude}) {
      const curve::BezPath r = curve_boolean::apply(a, b, op);
      const double want = polygon_area(a, b, op);
      const double got = std::fabs(curve::signed_area(r));
      // The tolerance is 0.1 percent of the area but at least 0.05, which takes over below an area
      // of 50. Without that floor, an empty result would have to match exactly.
      EXPECT_NEAR(got, want, std::max(1e-3 * want, 0.05)) << i << " op " << static_cast<int>(op);
      // Tiny or empty results, such as the intersection of separate circles, need not contain a
      // curve.
      if (want > 1) EXPECT_TRUE(has_cubic(r)) << i << " op " << static_cast<int>(op);
    }
  }
}

}  // namespace curve_boolean_test
