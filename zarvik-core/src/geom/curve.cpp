/*
 * Evaluates, measures and tests lines, quadratic and cubic Beziers, and whole paths built from
 * them. The cubic routines do the numerical work: the PathSeg overloads answer lines directly and
 * pass other kinds on through to_cubic(), except where a quadratic has a short closed form. Path
 * functions then sum or merge the results per segment. Length and bounds walk the path with
 * for_each_segment, while area and winding use for_each_filled_segment, which closes open subpaths
 * first. Winding can be asked of a path directly or of a WindingIndex built once for many queries,
 * and both end in the same two crossing tests.
 */
#include "zarvik-core/geom/curve.h"

#include "zarvik-core/geom/polyroots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace curve {

Rect union_rect(const Rect& a, const Rect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Rect union_point(const Rect& r, Point p) {
  return {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
}

// Entries are stored column by column, so (1, 0) maps to (cos, sin): a positive angle turns the x
// axis towards the y axis.
Affine Affine::rotate(double radians) {
  double s = std::sin(radians), c = std::cos(radians);
  return {c, s, -s, c, 0, 0};
}

// The determinant must be non-zero, since a singular matrix divides by zero here. For scale 2 and
// shift (6, 0), the determinant is 4 and inv 0.25, giving scale 0.5 and shift (0 - 2 * 6) * 0.25 =
// -3, so x = 8 goes back to 1.
Affine inverse(const Affine& m) {
  double inv = 1.0 / m.determinant();
  return {m.d * inv, -m.b * inv, -m.c * inv, m.a * inv, (m.c * m.f - m.d * m.e) * inv,
          (m.b * m.e - m.a * m.f) * inv};
}

// Moving the control points is enough because a Bezier curve is affine invariant: the mapped
// points define exactly the mapped curve.
void apply_affine(BezPath& path, const Affine& m) {
  for (PathEl& el : path.els)
    for (int i = 0; i < el.point_count(); ++i) el.p[static_cast<std::size_t>(i)] = m * el.p[static_cast<std::size_t>(i)];
}

BezPath transformed(const BezPath& path, const Affine& m) {
  BezPath out = path;
  apply_affine(out, m);
  return out;
}

// ---- Cubic ----

Point eval(const CubicBez& c, double t) {
  // Bernstein weights, which sum to 1. At t = 0 and t = 1 one weight is 1 and the others 0, so
  // finite end points come back exactly.
  double mt = 1 - t;
  double a = mt * mt * mt, b = 3 * mt * mt * t, d = 3 * mt * t * t, e = t * t * t;
  return {a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x, a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y};
}

Vec2 deriv(const CubicBez& c, double t) {
  double mt = 1 - t;
  Vec2 d0 = c.p1 - c.p0, d1 = c.p2 - c.p1, d2 = c.p3 - c.p2;
  return (d0 * (mt * mt) + d1 * (2 * mt * t) + d2 * (t * t)) * 3.0;
}

// Blends the second differences of the control points at each end, times 6. The result is the
// second derivative by t, not the curvature.
Vec2 deriv2(const CubicBez& c, double t) {
  Vec2 a = c.p2 - c.p1 * 2.0 + c.p0, b = c.p3 - c.p2 * 2.0 + c.p1;
  return (a * (1 - t) + b * t) * 6.0;
}

// A cubic leaves its start at three times its first handle, so the new handles are the old
// derivatives scaled by (t1 - t0) / 3. For t0 = 0, t1 = 0.5 the first handle is p0 + 3 (p1 - p0) /
// 6, the midpoint of p0 and p1, as subdivide gives. Parameters of exactly 0 or 1 reuse the stored
// end points, so neighbouring pieces still compare equal there. With t1 < t0 the piece runs
// backwards.
CubicBez subsegment(const CubicBez& c, double t0, double t1) {
  Point p0 = t0 == 0 ? c.p0 : t0 == 1 ? c.p3 : eval(c, t0);
  Point p3 = t1 == 0 ? c.p0 : t1 == 1 ? c.p3 : eval(c, t1);
  double scale = (t1 - t0) / 3.0;
  return {p0, p0 + deriv(c, t0) * scale, p3 - deriv(c, t1) * scale, p3};
}

std::pair<CubicBez, CubicBez> subdivide(const CubicBez& c, double t) {
  // De Casteljau: the two halves share their joint point exactly.
  Point a = lerp(c.p0, c.p1, t), b = lerp(c.p1, c.p2, t), d = lerp(c.p2, c.p3, t);
  Point ab = lerp(a, b, t), bd = lerp(b, d, t);
  Point mid = lerp(ab, bd, t);
  return {CubicBez{c.p0, a, ab, mid}, CubicBez{mid, bd, d, c.p3}};
}

namespace {

// Grows r by the points where x or y turns around inside the curve. Roots at or outside 0 and 1
// are skipped because the caller has already put both ends in r. For x values 0, 1, 1, 0 the
// coefficients are a = 0, b = -2, k = 1, so the root is 0.5 and x there is 0.75.
void extend_by_roots(Rect& r, const CubicBez& c) {
  // Coefficients of the derivative per axis, over 3: a t^2 + b t + k.
  auto axis = [&](double p0, double p1, double p2, double p3, double out[2]) {
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double k = p1 - p0;
    // The coefficients go in with the constant term first.
    return polyroots::solve_quadratic(k, b, a, out);
  };
  double roots[2];
  int n = axis(c.p0.x, c.p1.x, c.p2.x, c.p3.x, roots);
  for (int i = 0; i < n; ++i)
    if (roots[i] > 0 && roots[i] < 1) r = union_point(r, eval(c, roots[i]));
  n = axis(c.p0.y, c.p1.y, c.p2.y, c.p3.y, roots);
  for (int i = 0; i < n; ++i)
    if (roots[i] > 0 && roots[i] < 1) r = union_point(r, eval(c, roots[i]));
}

// Gauss-Legendre nodes and weights on [-1, 1], positive half.
constexpr double kGauss16[8][2] = {
    {0.09501250983763744, 0.18945061045506847}, {0.2816035507792589, 0.1826034150449236},
    {0.45801677765722737, 0.16915651939500256}, {0.6178762444026438, 0.14959598881657682},
    {0.755404408355003, 0.12462897125553395},   {0.8656312023878318, 0.0951585116824929},
    {0.9445750230732326, 0.062253523938647776}, {0.9894009349916499, 0.027152459411754058},
};

// Integrates |B'(t)| over [0, 1] with a 16-point rule. Only positive nodes are stored, so each one
// is used on both sides of the middle. Mapping [-1, 1] onto [0, 1] halves the interval, which is
// where the final 0.5 comes from.
double gauss_arclen(const CubicBez& c) {
  double sum = 0;
  for (const auto& [x, w] : kGauss16) {
    sum += w * (hypot(deriv(c, 0.5 + 0.5 * x)) + hypot(deriv(c, 0.5 - 0.5 * x)));
  }
  return 0.5 * sum;
}

// Adaptive length: estimate the whole, then halve where the estimate isn't settled. Each half gets
// half the tolerance, so the tolerances of the leaves add up to no more than the caller's. The
// depth limit bounds the recursion, and a non-finite polygon length stops at once because
// splitting can't make it finite.
double arclen_rec(const CubicBez& c, double accuracy, int depth) {
  double chord = distance(c.p0, c.p3);
  double poly = distance(c.p0, c.p1) + distance(c.p1, c.p2) + distance(c.p2, c.p3);
  double whole = gauss_arclen(c);
  // The length lies between the chord and the control polygon, so when they
  // are close the clamped estimate is provably within the accuracy.
  if (poly - chord <= accuracy || depth >= 30 || !std::isfinite(poly)) return std::clamp(whole, chord, poly);
  auto [a, b] = subdivide(c);
  double ga = gauss_arclen(a), gb = gauss_arclen(b);
  // Otherwise accept when halving no longer changes the quadrature: for a
  // smooth piece its error is then far below the difference seen.
  if (std::abs(ga + gb - whole) <= accuracy * 0.25) return ga + gb;
  return arclen_rec(a, accuracy * 0.5, depth + 1) + arclen_rec(b, accuracy * 0.5, depth + 1);
}

// Zero, negative and NaN accuracies all fail the comparison and become 1e-12, so the recursion
// isn't asked for a tolerance it can't reach.
double effective_accuracy(double accuracy) {
  return accuracy > 1e-12 ? accuracy : 1e-12;
}

}  // namespace

// Starts from the two ends and adds the interior turning points. The control points are not used
// as bounds, so the box is tight around the curve itself.
Rect bounding_box(const CubicBez& c) {
  Rect r = union_point(Rect::from_point(c.p0), c.p3);
  extend_by_roots(r, c);
  return r;
}

double arclen(const CubicBez& c, double accuracy) {
  return arclen_rec(c, effective_accuracy(accuracy), 0);
}

// Finds the parameter at which the length from the start reaches s. A zero, negative or NaN s
// gives 0, and an s at or past the full length gives 1, so the search below has a target strictly
// inside the curve and a total above zero to divide by.
double inv_arclen(const CubicBez& c, double s, double accuracy) {
  accuracy = effective_accuracy(accuracy);
  if (!(s > 0)) return 0;
  double total = arclen(c, accuracy * 0.25);
  if (s >= total) return 1;
  // Safeguarded Newton on f(t) = length(0..t) - s, f' = |B'(t)|.
  double lo = 0, hi = 1, t = s / total;
  for (int i = 0; i < 100; ++i) {
    // Lengths are measured at a quarter of the tolerance and accepted at half, which leaves room
    // for the measuring error in the final result.
    double f = arclen(subsegment(c, 0, t), accuracy * 0.25) - s;
    if (std::abs(f) <= accuracy * 0.5) return t;
    // Length grows with t, so the sign of f tells which end of the bracket moves to t.
    if (f < 0) lo = t;
    else hi = t;
    double speed = hypot(deriv(c, t));
    // At zero speed the Newton step is undefined. Setting next to lo makes it fail the strict test
    // below, so the search bisects instead, as it does when a step leaves the bracket.
    double next = speed > 0 ? t - f / speed : lo;
    t = (next > lo && next < hi) ? next : 0.5 * (lo + hi);
    if (hi - lo <= 1e-16) break;
  }
  return t;
}

// One segment's share of the area integral, half of x y' - y x'. Alone it depends on the origin,
// being the area swept by a line from the origin to the curve; only the sum over a closed outline
// is the enclosed area.
double signed_area(const CubicBez& c) {
  // x y' - y x' has degree 5, which three Gauss-Legendre nodes integrate exactly.
  constexpr double k = 0.3872983346207417;  // sqrt(3/5) / 2
  constexpr double nodes[3] = {0.5 - k, 0.5, 0.5 + k};
  constexpr double weights[3] = {5.0 / 18.0, 8.0 / 18.0, 5.0 / 18.0};
  double sum = 0;
  for (int i = 0; i < 3; ++i) sum += weights[i] * cross(eval(c, nodes[i]), deriv(c, nodes[i]));
  return 0.5 * sum;
}

// At an interior nearest point the vector from p to the curve is perpendicular to the tangent, so
// the candidates are the roots in [0, 1] of the quintic (B(t) - p) · B'(t).
Nearest nearest(const CubicBez& c, Point p) {
  // B(t) - p = a t^3 + b t^2 + k t + d, B'(t) = 3a t^2 + 2b t + k.
  Vec2 a = c.p3 - c.p0 + (c.p1 - c.p2) * 3.0;
  Vec2 b = (c.p0 - c.p1 * 2.0 + c.p2) * 3.0;
  Vec2 k = (c.p1 - c.p0) * 3.0;
  Vec2 d = c.p0 - p;
  // The product of the two polynomials above, constant term first.
  const double coeffs[6] = {
      dot(d, k),
      dot(k, k) + 2 * dot(d, b),
      3 * dot(k, b) + 3 * dot(d, a),
      2 * dot(b, b) + 4 * dot(k, a),
      5 * dot(b, a),
      3 * dot(a, a),
  };
  // The ends are compared separately because the closest point may be an end where the quintic has
  // no root. Comparisons are strict, so on a tie the earlier candidate stays, beginning with t =
  // 0.
  Nearest best{0, hypot2(c.p0 - p)};
  double end = hypot2(c.p3 - p);
  if (end < best.distance_sq) best = {1, end};
  for (double t : polyroots::roots_in_interval(coeffs, 0, 1)) {
    double dist = hypot2(eval(c, t) - p);
    if (dist < best.distance_sq) best = {t, dist};
  }
  return best;
}

// ---- Any segment ----

namespace {

Point eval_quad(const PathSeg& s, double t) {
  double mt = 1 - t;
  double a = mt * mt, b = 2 * mt * t, e = t * t;
  return {a * s.p[0].x + b * s.p[1].x + e * s.p[2].x, a * s.p[0].y + b * s.p[1].y + e * s.p[2].y};
}

Vec2 deriv_quad(const PathSeg& s, double t) {
  return ((s.p[1] - s.p[0]) * (1 - t) + (s.p[2] - s.p[1]) * t) * 2.0;
}

// Returns the stored end at t = 1 instead of relying on how lerp rounds, so that joints still
// compare equal.
Point eval_line(const PathSeg& s, double t) {
  if (t == 1) return s.p[1];
  return lerp(s.p[0], s.p[1], t);
}

}  // namespace

Point eval(const PathSeg& s, double t) {
  switch (s.kind) {
    case SegKind::line: return eval_line(s, t);
    case SegKind::quad: return eval_quad(s, t);
    case SegKind::cubic: return eval(s.to_cubic(), t);
  }
  // Reached only if kind holds a value outside the enum.
  return {};
}

Vec2 deriv(const PathSeg& s, double t) {
  switch (s.kind) {
    case SegKind::line: return s.p[1] - s.p[0];
    case SegKind::quad: return deriv_quad(s, t);
    case SegKind::cubic: return deriv(s.to_cubic(), t);
  }
  return {};
}

// For a quadratic the new handle is the start plus the derivative at t0 times half the parameter
// span, because a quadratic leaves its start at twice its handle. Over the full range this gives
// p0 + 2 (p1 - p0) * 0.5 = p1, the original handle.
PathSeg subsegment(const PathSeg& s, double t0, double t1) {
  switch (s.kind) {
    case SegKind::line: return PathSeg::of(Line{eval_line(s, t0), eval_line(s, t1)});
    case SegKind::quad: {
      Point p0 = eval_quad(s, t0), p2 = eval_quad(s, t1);
      return PathSeg::of(QuadBez{p0, p0 + deriv_quad(s, t0) * ((t1 - t0) * 0.5), p2});
    }
    case SegKind::cubic: return PathSeg::of(subsegment(s.to_cubic(), t0, t1));
  }
  return s;
}

Rect bounding_box(const PathSeg& s) {
  switch (s.kind) {
    case SegKind::line: return union_point(Rect::from_point(s.p[0]), s.p[1]);
    case SegKind::quad: {
      Rect r = union_point(Rect::from_point(s.p[0]), s.p[2]);
      // The derivative on each axis is zero at t = num / den. For x values 0, 2, 0 that is -2 / -4
      // = 0.5, where x is 1. If den is zero the quotient is infinite or NaN, which fails both
      // range tests, so no separate guard is needed.
      Vec2 den = s.p[0] - s.p[1] * 2.0 + s.p[2];
      Vec2 num = s.p[0] - s.p[1];
      double tx = num.x / den.x, ty = num.y / den.y;
      if (tx > 0 && tx < 1) r = union_point(r, eval_quad(s, tx));
      if (ty > 0 && ty < 1) r = union_point(r, eval_quad(s, ty));
      return r;
    }
    case SegKind::cubic: return bounding_box(s.to_cubic());
  }
  return {};
}

double arclen(const PathSeg& s, double accuracy) {
  if (s.kind == SegKind::line) return distance(s.p[0], s.p[1]);
  return arclen(s.to_cubic(), accuracy);
}

// For a line the parameter is proportional to length, so accuracy plays no part. The negated tests
// also send NaN and zero-length lines to 0 before the division.
double inv_arclen(const PathSeg& s, double length, double accuracy) {
  if (s.kind == SegKind::line) {
    double total = distance(s.p[0], s.p[1]);
    if (!(total > 0) || !(length > 0)) return 0;
    return std::min(1.0, length / total);
  }
  return inv_arclen(s.to_cubic(), length, accuracy);
}

// For a line the integral reduces to half the cross product of its ends. Around the square (0,0),
// (1,0), (1,1), (0,1) the four edges give 0, 0.5, 0.5 and 0: area 1, positive when the turn is
// from the x axis towards the y axis.
double signed_area(const PathSeg& s) {
  if (s.kind == SegKind::line) return 0.5 * cross(s.p[0], s.p[1]);
  return signed_area(s.to_cubic());
}

// Projects p on the line and clamps to the segment. From (0, 0) to (4, 0) with p = (6, 3), t is 24
// / 16 = 1.5, clamped to 1, and the squared distance is 4 + 9 = 13. A zero-length line uses t = 0.
Nearest nearest(const PathSeg& s, Point p) {
  if (s.kind == SegKind::line) {
    Vec2 d = s.p[1] - s.p[0];
    double len2 = hypot2(d);
    double t = len2 > 0 ? std::clamp(dot(p - s.p[0], d) / len2, 0.0, 1.0) : 0.0;
    return {t, hypot2(eval_line(s, t) - p)};
  }
  return nearest(s.to_cubic(), p);
}

// The same curve with t replaced by 1 - t, so reversing twice restores the original control
// points.
PathSeg reversed(const PathSeg& s) {
  switch (s.kind) {
    case SegKind::line: return PathSeg::of(Line{s.p[1], s.p[0]});
    case SegKind::quad: return PathSeg::of(QuadBez{s.p[2], s.p[1], s.p[0]});
    case SegKind::cubic: return PathSeg::of(CubicBez{s.p[3], s.p[2], s.p[1], s.p[0]});
  }
  return s;
}

// ---- Paths ----

std::vector<PathSeg> segments(const BezPath& path) {
  std::vector<PathSeg> out;
  out.reserve(path.size());
  for_each_segment(path, [&](const PathSeg& s) { out.push_back(s); });
  return out;
}

// Stays empty when the path yields no segments, which callers can tell apart from a box of zero
// size.
std::optional<Rect> bounding_box(const BezPath& path) {
  std::optional<Rect> out;
  for_each_segment(path, [&](const PathSeg& s) {
    Rect r = bounding_box(s);
    out = out ? union_rect(*out, r) : r;
  });
  return out;
}

namespace {

// Segments with every subpath closed, as a fill sees them.
template <class F>
void for_each_filled_segment(const BezPath& path, F&& f) {
  bool started = false;
  Point start, last;
  // Adds the missing closing line, and nothing when the pen is already back at the start. It runs
  // on a move, on a close and at the end of the path, so an open subpath is closed whichever way
  // it ends.
  auto finish = [&] {
    if (started && !(last == start)) f(PathSeg::of(Line{last, start}));
  };
  for (const PathEl& el : path.els) {
    switch (el.kind) {
      case ElKind::move_to:
        finish();
        start = last = el.p[0];
        started = true;
        break;
      case ElKind::line_to:
        if (!started) break;
        f(PathSeg::of(Line{last, el.p[0]}));
        last = el.p[0];
        break;
      case ElKind::quad_to:
        if (!started) break;
        f(PathSeg::of(QuadBez{last, el.p[0], el.p[1]}));
        last = el.p[1];
        break;
      case ElKind::curve_to:
        if (!started) break;
        f(PathSeg::of(CubicBez{last, el.p[0], el.p[1], el.p[2]}));
        last = el.p[2];
        break;
      case ElKind::close:
        finish();
        // With the pen back at the start, the next finish() adds no second closing line, and
        // drawing that follows without a move continues from that point.
        last = start;
        break;
    }
  }
  finish();
}

// Counts whether a rightward ray from p crosses the edge: 1 if y increases along it, -1 if y
// decreases. The lower end belongs to the edge and the upper end doesn't, so a vertex shared by
// two rising edges counts once and a horizontal edge not at all. For a = (0, 0), b = (0, 2), p =
// (-1, 1) the cross product is 2, so the result is 1; from p = (1, 1) it is -2 and the result is
// 0.
int winding_line(Point a, Point b, Point p) {
  if (a.y <= p.y) {
    if (b.y > p.y && cross(b - a, p - a) > 0) return 1;
  } else if (b.y <= p.y && cross(b - a, p - a) < 0) {
    return -1;
  }
  return 0;
}

int winding_cubic(const CubicBez& c, Point p) {
  double ymin = std::min({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
  double ymax = std::max({c.p0.y, c.p1.y, c.p2.y, c.p3.y});
  double xmin = std::min({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
  double xmax = std::max({c.p0.x, c.p1.x, c.p2.x, c.p3.x});
  // The curve stays in its control hull, so a ray that misses the hull's
  // extent crosses nothing.
  if (p.y < ymin || p.y >= ymax || p.x >= xmax) return 0;
  // Split into pieces monotonic in y; each crosses the ray's line at most
  // once, counted with the half-open rule [low, high) so that joints and
  // tangent touches are counted consistently.
  double cuts[4] = {0, 0, 0, 1};
  int ncuts = 1;
  {
    double a = -c.p0.y + 3 * c.p1.y - 3 * c.p2.y + c.p3.y;
    double b = 2 * (c.p0.y - 2 * c.p1.y + c.p2.y);
    double k = c.p1.y - c.p0.y;
    double r[2];
    int n = polyroots::solve_quadratic(k, b, a, r);
    for (int i = 0; i < n; ++i)
      if (r[i] > 0 && r[i] < 1) cuts[ncuts++] = r[i];
    cuts[ncuts++] = 1;
  }
  int total = 0;
  double ya = c.p0.y;
  for (int i = 0; i + 1 < ncuts; ++i) {
    double ta = cuts[i], tb = cuts[i + 1];
    // The stored end is used at t = 1 so that this curve and the next segment agree on the joint's
    // y to the last bit. Otherwise a ray through the joint could be counted twice or missed.
    double yb = tb == 1 ? c.p3.y : eval(c, tb).y;
    bool up = ya < yb;
    double low = up ? ya : yb, high = up ? yb : ya;
    if (ya != yb && p.y >= low && p.y < high) {
      int dir = up ? 1 : -1;
      // Left of the whole hull the crossing must be to the right of p, so its position needn't be
      // found.
      if (p.x < xmin) {
        total += dir;
      } else {
        double lo = ta, hi = tb;
        // Bisects for the t where the piece reaches p.y. The comparison with up keeps the crossing
        // between lo and hi for rising and falling pieces alike, and the loop ends early once no
        // double lies between them.
        for (int it = 0; it < 64; ++it) {
          double mid = 0.5 * (lo + hi);
          if (!(mid > lo && mid < hi)) break;
          double y = eval(c, mid).y;
          if ((y < p.y) == up) lo = mid;
          else hi = mid;
        }
        if (eval(c, 0.5 * (lo + hi)).x > p.x) total += dir;
      }
    }
    ya = yb;
  }
  return total;
}

}  // namespace

// Returns the signed count, not inside or outside, so the caller picks the fill rule.
int winding(const BezPath& path, Point p) {
  int total = 0;
  for_each_filled_segment(path, [&](const PathSeg& s) {
    if (s.kind == SegKind::line) total += winding_line(s.p[0], s.p[1], p);
    else total += winding_cubic(s.to_cubic(), p);
  });
  return total;
}

// A segment adds nothing to a rightward ray from p when p lies below its
// lowest point, at or above its highest, or at or right of its rightmost:
// winding_line's tests then fail on the y comparisons or on the sign of
// the cross product (rounding is monotonic), and winding_cubic returns
// early on its control hull. So a whole run outside its span adds nothing.
WindingIndex winding_index(const BezPath& path) {
  constexpr std::uint32_t kRun = 8;
  WindingIndex index;
  for_each_filled_segment(path, [&](const PathSeg& s) {
    // Curves are stored as cubics so that the loop below can read their hull from four points, and
    // queries need one curve test.
    index.segs.push_back(s.kind == SegKind::line ? s : PathSeg::of(s.to_cubic()));
  });
  const auto count = static_cast<std::uint32_t>(index.segs.size());
  for (std::uint32_t begin = 0; begin < count; begin += kRun) {
    // The span starts inverted at the infinities so that the first point replaces it. Twenty
    // segments make runs [0, 8), [8, 16) and [16, 20). No left edge is kept, because a point left
    // of a run can still have its ray cross it.
    WindingIndex::Run run{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), begin, std::min(count, begin + kRun)};
    // Tracked separately because std::min and std::max drop a NaN given as the second argument, so
    // the span alone wouldn't show it.
    bool nan = false;
    for (std::uint32_t k = run.begin; k < run.end; ++k) {
      const PathSeg& s = index.segs[k];
      for (int j = 0; j < (s.kind == SegKind::line ? 2 : 4); ++j) {
        run.y0 = std::min(run.y0, s.p[j].y);
        run.y1 = std::max(run.y1, s.p[j].y);
        run.x1 = std::max(run.x1, s.p[j].x);
        nan = nan || std::isnan(s.p[j].x) || std::isnan(s.p[j].y);
      }
    }
    // A run with a NaN point is never skipped: its span says nothing.
    if (nan) run.y0 = -std::numeric_limits<double>::infinity(), run.y1 = run.x1 = std::numeric_limits<double>::infinity();
    index.runs.push_back(run);
  }
  return index;
}

// Gives the same count as the path version for the path the index was built from, since skipped
// runs would add zero. The index holds its own segments, so later edits to the path need a new
// one.
int winding(const WindingIndex& index, Point p) {
  int total = 0;
  for (const WindingIndex::Run& run : index.runs) {
    if (p.y < run.y0 || p.y >= run.y1 || p.x >= run.x1) continue;
    for (std::uint32_t k = run.begin; k < run.end; ++k) {
      const PathSeg& s = index.segs[k];
      if (s.kind == SegKind::line) total += winding_line(s.p[0], s.p[1], p);
      else total += winding_cubic(s.to_cubic(), p);
    }
  }
  return total;
}

// Loops that run in opposite directions cancel, so a hole traced against its outer outline is
// subtracted.
double signed_area(const BezPath& path) {
  double total = 0;
  for_each_filled_segment(path, [&](const PathSeg& s) { total += signed_area(s); });
  return total;
}

// The accuracy applies to each segment, so the error of the total can grow with the number of
// segments.
double arclen(const BezPath& path, double accuracy) {
  double total = 0;
  for_each_segment(path, [&](const PathSeg& s) { total += arclen(s, accuracy); });
  return total;
}

// Reverses each subpath in place, keeping the order of the subpaths. Segments are gathered until a
// move, a draw after a close, or the end of the path, and flush then writes them backwards.
BezPath reverse_subpaths(const BezPath& path) {
  BezPath out;
  out.els.reserve(path.size());
  std::vector<PathSeg> segs;
  bool started = false, closed = false;
  Point start, last;
  auto flush = [&] {
    if (!started) return;
    std::size_t n = segs.size();
    // An open subpath now begins where it used to end. A closed one keeps its start, and a move
    // with nothing drawn after it is written back as it was.
    Point first = n ? segs.back().end() : start;
    if (closed) first = start;
    out.move_to(first);
    for (std::size_t i = n; i-- > 0;) {
      PathSeg r = reversed(segs[i]);
      // The close redraws a final straight line back to the start itself.
      if (closed && i == 0 && r.kind == SegKind::line && r.end() == first) break;
      out.push(r.as_element());
    }
    if (closed) out.close_path();
    segs.clear();
    started = closed = false;
  };
  for (const PathEl& el : path.els) {
    switch (el.kind) {
      case ElKind::move_to:
        flush();
        start = last = el.p[0];
        started = true;
        break;
      case ElKind::line_to:
      case ElKind::quad_to:
      case ElKind::curve_to: {
        if (!started) break;
        if (closed) {
          // Drawing after a close starts a new subpath at the same point.
          flush();
          // flush() cleared the flag, and without it the drawing that follows would be ignored.
          started = true;
          last = start;
        }
        PathSeg s = el.kind == ElKind::line_to   ? PathSeg::of(Line{last, el.p[0]})
                    : el.kind == ElKind::quad_to ? PathSeg::of(QuadBez{last, el.p[0], el.p[1]})
                                                 : PathSeg::of(CubicBez{last, el.p[0], el.p[1], el.p[2]});
        segs.push_back(s);
        last = s.end();
        break;
      }
      case ElKind::close:
        if (!started || closed) break;
        // The implied closing line is made a real segment because, reversed, it becomes the first
        // edge drawn. Triangle A B C gathers AB, BC, CA and is written as A, C, B, close.
        if (!(last == start)) segs.push_back(PathSeg::of(Line{last, start}));
        last = start;
        closed = true;
        break;
    }
  }
  flush();
  return out;
}

}  // namespace curve
