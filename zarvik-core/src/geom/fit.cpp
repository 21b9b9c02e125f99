/*
 * Fits a chain of points with lines and cubic Béziers that stay near a given tolerance. Repeated
 * points are dropped, sharp corners are found from turning angles, and the chain is cut there so
 * that corners stay sharp. Each section is optionally smoothed, then fitted by least squares and
 * halved at its worst point until the error is small enough. All pieces are appended in order to
 * one path, whose starting move is written before the first section, so the helpers add only lines
 * and curves.
 */
#include "zarvik-core/geom/fit.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace fit {

using curve::CubicBez;
using curve::Point;
using curve::Vec2;

namespace {

constexpr double kSamePoint = 1e-9;
constexpr double kTiny = 1e-12;
// Bounds the recursion of fit_cubic; at this depth the current curve is accepted even if it misses
// the tolerance.
constexpr int kMaxDepth = 40;
constexpr int kReparameterizations = 4;

std::size_t step(std::size_t i, int direction, std::size_t n) {
  return direction > 0 ? (i + 1 == n ? 0 : i + 1) : (i == 0 ? n - 1 : i - 1);
}

// Keeps one corner per neighbourhood by walking up to radius both ways and giving way to a sharper
// point. Equal angles go to the lower index: with 0.9, 1.2, 1.2 at points 4, 5, 6, point 5
// survives.
bool is_corner(std::span<const Point> pts, const std::vector<double>& angles, std::size_t k, bool closed,
               double radius) {
  std::size_t n = pts.size();
  for (int direction : {-1, 1}) {
    double covered = 0;
    std::size_t j = k;
    while (covered < radius) {
      if (!closed && ((direction < 0 && j == 0) || (direction > 0 && j + 1 == n))) break;
      std::size_t next = step(j, direction, n);
      if (next == k) break;
      covered += curve::distance(pts[j], pts[next]);
      // A single long step can overshoot the radius. With radius 1, a neighbour 1.5 away is still
      // compared, but one 2.5 away is too far to compete.
      if (covered > 2 * radius) break;
      if (angles[next] > angles[k] || (angles[next] == angles[k] && next < k)) return false;
      j = next;
    }
  }
  return true;
}

Vec2 end_tangent(std::span<const Point> pts, std::size_t from, std::size_t far, std::size_t near) {
  Vec2 d = pts[far] - pts[from];
  double len = curve::hypot(d);
  if (len < kTiny) {
    d = pts[near] - pts[from];
    // The floor avoids a division by zero when both candidates coincide with the start; the result
    // is then shorter than a unit vector.
    len = std::max(curve::hypot(d), kTiny);
  }
  return d / len;
}

void fit_section(std::span<const Point> section, std::uint64_t smoothing, double tolerance, curve::BezPath& out) {
  std::size_t n = section.size();
  if (n == 2) {
    out.line_to(section[1]);
    return;
  }
  std::vector<Point> pts(section.begin(), section.end());
  // n >= 2w + 3, written so that a huge w cannot overflow.
  if (smoothing > 0 && n >= 3 && smoothing <= (n - 3) / 2) {
    for (std::size_t i = 1; i + 1 < n; ++i) {
      // The window shrinks near the ends and the end points are never averaged, so neighbouring
      // sections still meet. With smoothing 2, point 1 averages three points and point 2 averages
      // five. Sums read from section, not pts, so smoothed values do not feed into later ones.
      std::size_t w = std::min<std::size_t>({static_cast<std::size_t>(smoothing), i, n - 1 - i});
      Point sum;
      for (std::size_t j = i - w; j <= i + w; ++j) sum += section[j];
      pts[i] = sum / static_cast<double>(2 * w + 1);
    }
  }
  // Looking up to three points in makes the tangent less sensitive to jitter in the first step.
  std::size_t reach = std::min<std::size_t>(3, n - 1);
  Vec2 t1 = end_tangent(pts, 0, reach, 1);
  // Both tangents point into the section, as generate_bezier expects when it adds them to the end
  // points.
  Vec2 t2 = end_tangent(pts, n - 1, n - 1 - reach, n - 2);
  fit_cubic(pts, t1, t2, tolerance, out, 0);
}

}  // namespace

// Returns an existing point, the first at or beyond corner_radius along the chain, with no
// interpolation. An open chain that ends sooner gives nothing; a closed one stops after n steps
// even if it is shorter than the radius.
std::optional<Point> neighbour_at_distance(std::span<const Point> points, std::size_t index, int direction,
                                           bool closed, double corner_radius) {
  std::size_t n = points.size();
  if (index >= n) return std::nullopt;
  double sum = 0;
  std::size_t j = index;
  for (std::size_t steps = 0; sum < corner_radius && steps < n; ++steps) {
    if (!closed && ((direction < 0 && j == 0) || (direction > 0 && j + 1 == n))) return std::nullopt;
    std::size_t next = step(j, direction, n);
    sum += curve::distance(points[j], points[next]);
    j = next;
  }
  return points[j];
}

std::vector<double> corner_angles(std::span<const Point> points, bool closed, double corner_radius) {
  std::vector<double> angles(points.size(), 0.0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto a = neighbour_at_distance(points, i, -1, closed, corner_radius);
    auto b = neighbour_at_distance(points, i, 1, closed, corner_radius);
    // Points too close to an open end keep angle 0 and so do not register as corners for a
    // positive threshold.
    if (!a || !b) continue;
    Vec2 in = points[i] - *a, outv = *b - points[i];
    double li = curve::hypot(in), lo = curve::hypot(outv);
    if (li < kSamePoint || lo < kSamePoint) continue;
    // This is the turning angle: 0 for straight on, pi/2 for a right-angled turn, pi for a
    // reversal. Rounding can push the cosine just past 1, where acos would return NaN, hence the
    // clamp.
    angles[i] = std::acos(std::clamp(curve::dot(in, outv) / (li * lo), -1.0, 1.0));
  }
  return angles;
}

// The end points and tangent directions are fixed, so only the two handle lengths are unknown.
// They come from a 2x2 least-squares system solved by Cramer's rule. Needs at least one point and
// a parameter for each.
CubicBez generate_bezier(std::span<const Point> points, std::span<const double> u, Vec2 t1, Vec2 t2) {
  Point p0 = points.front(), p3 = points.back();
  double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    double t = u[i], mt = 1 - t;
    double b0 = mt * mt * mt, b1 = 3 * t * mt * mt, b2 = 3 * t * t * mt, b3 = t * t * t;
    Vec2 a1 = t1 * b1, a2 = t2 * b2;
    // What remains of the point once both handles are taken as zero length; the handles have to
    // explain this part.
    Vec2 r = points[i] - (p0 * (b0 + b1) + p3 * (b2 + b3));
    c11 += curve::dot(a1, a1);
    c12 += curve::dot(a1, a2);
    c22 += curve::dot(a2, a2);
    x1 += curve::dot(a1, r);
    x2 += curve::dot(a2, r);
  }
  double det = c11 * c22 - c12 * c12;
  double alpha1 = 0, alpha2 = 0;
  if (std::abs(det) > kTiny) {
    alpha1 = (x1 * c22 - c12 * x2) / det;
    alpha2 = (c11 * x2 - c12 * x1) / det;
  }
  double len = curve::distance(p0, p3);
  // Negative or tiny lengths would turn a handle backwards or kill it, so a third of the chord is
  // used instead. This also covers a near-zero determinant, which leaves both at 0.
  if (!std::isfinite(alpha1) || !std::isfinite(alpha2) || alpha1 < 1e-6 * len || alpha2 < 1e-6 * len) {
    alpha1 = alpha2 = len / 3;
  }
  // When the ends coincide, as in a closed chain with a single split, this collapses the curve to
  // a point; its error then makes fit_cubic split, unless the points all lie within tolerance.
  alpha1 = std::min(alpha1, len);
  alpha2 = std::min(alpha2, len);
  return {p0, p0 + t1 * alpha1, p3 + t2 * alpha2, p3};
}

// The distance returned is squared, so compare it with a squared tolerance. End points are skipped
// because the curve passes through them, and with no error at all the middle index is reported.
std::pair<std::size_t, double> max_error(std::span<const Point> points, const CubicBez& bez,
                                         std::span<const double> u) {
  std::size_t n = points.size();
  std::pair<std::size_t, double> worst{n / 2, 0.0};
  if (n < 3) return worst;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    double d = curve::hypot2(curve::eval(bez, u[i]) - points[i]);
    if (d > worst.second) worst = {i, d};
  }
  return worst;
}

namespace {

// One Newton step for each point's parameter, in place (each step reads
// only its own point's parameter), so the fitting loop allocates nothing.
void reparameterize_in_place(std::span<const Point> points, const CubicBez& bez, std::span<double> u) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    Point q = curve::eval(bez, u[i]);
    Vec2 d1 = curve::deriv(bez, u[i]), d2 = curve::deriv2(bez, u[i]);
    Vec2 diff = q - points[i];
    // Derivative of dot(q - point, q'), whose zero is where the curve comes closest; near zero it
    // gives no usable step, and the parameter stays put.
    double den = curve::dot(d1, d1) + curve::dot(diff, d2);
    if (std::abs(den) < kTiny) continue;
    u[i] = std::clamp(u[i] - curve::dot(diff, d1) / den, 0.0, 1.0);
  }
}

}  // namespace

// Works on a copy, so the caller's parameters stay as they were.
std::vector<double> reparameterize(std::span<const Point> points, const CubicBez& bez, std::span<const double> u) {
  std::vector<double> out(u.begin(), u.end());
  reparameterize_in_place(points, bez, std::span<double>(out).first(std::min(out.size(), points.size())));
  return out;
}

void emit_cubic(const CubicBez& bez, double tolerance, curve::BezPath& out) {
  Vec2 chord = bez.p3 - bez.p0;
  double len = curve::hypot(chord);
  if (len > kSamePoint) {
    auto on_chord = [&](Point c) {
      Vec2 d = c - bez.p0;
      double along = curve::dot(d, chord) / len;
      // The range check on along keeps handles that overshoot the chord as curves, even when they
      // lie on its line. With tolerance 1, a handle 0.2 off the chord still counts as straight,
      // one 0.3 off does not.
      return std::abs(curve::cross(chord, d)) / len <= 0.25 * tolerance && along >= 0 && along <= len;
    };
    if (on_chord(bez.p1) && on_chord(bez.p2)) {
      out.line_to(bez.p3);
      return;
    }
  }
  out.curve_to(bez.p1, bez.p2, bez.p3);
}

// Expects out to end at points[0] already, and appends pieces that lead to the last point.
void fit_cubic(std::span<const Point> points, Vec2 t1, Vec2 t2, double tolerance, curve::BezPath& out, int depth) {
  std::size_t n = points.size();
  if (n < 2) return;
  if (n == 2) {
    out.line_to(points[1]);
    return;
  }
  std::vector<double> u(n, 0.0);
  // Parameters follow the distance travelled: points at 0, 1 and 4 along the chain get 0, 0.25 and
  // 1.
  for (std::size_t i = 1; i < n; ++i) u[i] = u[i - 1] + curve::distance(points[i], points[i - 1]);
  double total = u[n - 1];
  if (total > 0)
    for (double& v : u) v /= total;

  double limit = tolerance * tolerance;
  CubicBez bez = generate_bezier(points, u, t1, t2);
  auto [worst, error] = max_error(points, bez, u);
  if (error <= limit) {
    emit_cubic(bez, tolerance, out);
    return;
  }
  // Errors are squared, so 16 means up to four times the tolerance in distance. Anything worse
  // goes straight to splitting, as shifting parameters is unlikely to rescue it.
  if (error <= 16 * limit) {
    for (int i = 0; i < kReparameterizations; ++i) {
      reparameterize_in_place(points, bez, u);
      bez = generate_bezier(points, u, t1, t2);
      std::tie(worst, error) = max_error(points, bez, u);
      if (error <= limit) {
        emit_cubic(bez, tolerance, out);
        return;
      }
    }
  }
  if (depth >= kMaxDepth) {
    emit_cubic(bez, tolerance, out);
    return;
  }
  // Staying off both ends gives each half at least two points and fewer than n, so the recursion
  // shrinks.
  std::size_t m = std::clamp<std::size_t>(worst, 1, n - 2);
  Vec2 centre = points[m - 1] - points[m + 1];
  double len = curve::hypot(centre);
  centre = len < kTiny ? Vec2{1, 0} : centre / len;
  // The halves share point m and use opposite directions of one tangent, so they join smoothly.
  // The left half must go first because out is only appended to.
  fit_cubic(points.subspan(0, m + 1), t1, centre, tolerance, out, depth + 1);
  fit_cubic(points.subspan(m), -centre, t2, tolerance, out, depth + 1);
}

curve::BezPath fit_curves(std::span<const Point> input, bool closed, const FitParams& params) {
  std::vector<Point> pts;
  pts.reserve(input.size());
  for (Point p : input)
    if (pts.empty() || curve::distance(pts.back(), p) > kSamePoint) pts.push_back(p);
  if (closed && pts.size() > 1 && curve::distance(pts.back(), pts.front()) <= kSamePoint) pts.pop_back();

  curve::BezPath out;
  std::size_t n = pts.size();
  if (n == 0) return out;
  if (n <= 2) {
    out.move_to(pts[0]);
    if (n == 2) out.line_to(pts[1]);
    if (closed) out.close_path();
    return out;
  }

  std::vector<double> angles = corner_angles(pts, closed, params.corner_radius);
  std::vector<std::size_t> splits;
  for (std::size_t k = 0; k < n; ++k)
    if (angles[k] >= params.corner_angle && is_corner(pts, angles, k, closed, params.corner_radius))
      splits.push_back(k);
  // An open chain needs both ends as splits, so that at least one section exists and no points are
  // lost.
  if (!closed) {
    if (splits.empty() || splits.front() != 0) splits.insert(splits.begin(), 0);
    if (splits.back() != n - 1) splits.push_back(n - 1);
  } else if (splits.empty()) {
    // Without corners a closed chain still needs a seam; the point that turns most is used, the
    // last one on a tie.
    std::size_t best = 0;
    for (std::size_t k = 1; k < n; ++k)
      if (angles[k] >= angles[best]) best = k;
    splits.push_back(best);
  }

  out.move_to(pts[splits[0]]);
  std::vector<Point> section;
  auto run = [&](std::size_t from, std::size_t to) {
    section.clear();
    // A closed chain's section may wrap past the end to index 0.
    for (std::size_t i = from;; i = i + 1 == n ? 0 : i + 1) {
      section.push_back(pts[i]);
      // The size test lets a section start and end at the same index: with one split at 3 and five
      // points it visits 3, 4, 0, 1, 2, 3.
      if (i == to && section.size() > 1) break;
    }
    fit_section(section, params.smoothing, params.tolerance, out);
  };
  for (std::size_t i = 0; i + 1 < splits.size(); ++i) run(splits[i], splits[i + 1]);
  if (closed) {
    run(splits.back(), splits.front());
    out.close_path();
  }
  return out;
}

}  // namespace fit
