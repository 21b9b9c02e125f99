/*
 * Builds paths for arcs, SVG arcs, rectangles, rounded rectangles and ellipses. The round shapes
 * go through append_arc, which picks a number of cubics from the tolerance and lays them between
 * points and tangents of the ellipse. append_svg_arc first converts end points to a centre, radii
 * and angles, and draws a straight line where that has no finite answer.
 */
#include "zarvik-core/geom/curve_shapes.h"

#include "zarvik-core/base/numeric.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace curve {

// The error of a cubic arc piece falls with the sixth power of its angle, hence the sixth root.
// Radius 1000 at tolerance 0.1 gives 4.73 pieces per turn: 5 for a full turn, 3 for a half.
int arc_cubic_count(double max_radius, double sweep, double tolerance) {
  double per_turn = std::pow(1.1163 * std::abs(max_radius) / tolerance, 1.0 / 6.0);
  // std::max would pass a NaN through; the count needs a number.
  if (!(per_turn > 3.999999)) per_turn = 3.999999;
  double n = std::ceil(per_turn * (std::abs(sweep) / (2 * std::numbers::pi)));
  // Reached with a zero tolerance, for example. It uses the floor rate over at most one turn, so
  // no more than 4 pieces.
  if (!std::isfinite(n)) n = std::ceil(3.999999 * std::min(1.0, std::abs(sweep) / (2 * std::numbers::pi)));
  return std::clamp(kv::saturate_cast<int>(n), 1, kMaxArcCubics);
}

// std::cos(pi / 2) is about 6e-17, not 0. Snapping angles next to a quarter turn keeps axis points
// exact.
Vec2 unit_vector(double angle) {
  constexpr double quarter = std::numbers::pi / 2;
  double k = std::round(angle / quarter);
  if (std::isfinite(k) && std::abs(angle - k * quarter) <= 1e-15 * std::max(1.0, std::abs(angle))) {
    // fmod of a whole double is exact, also for quarter counts far past any
    // integer type (an arc rotated by 1e21 degrees).
    double quadrant = std::fmod(k, 4.0);
    // fmod keeps the sign: k = -1 becomes 3, which is {0, -1}.
    if (quadrant < 0) quadrant += 4;
    switch (static_cast<int>(quadrant)) {
      case 0: return {1, 0};
      case 1: return {0, 1};
      case 2: return {-1, 0};
      default: return {0, -1};
    }
  }
  return {std::cos(angle), std::sin(angle)};
}

namespace {

// rot is the cosine and sine of the angle and must have unit length, or the result is scaled.
Vec2 rotate(Vec2 v, Vec2 rot) { return {rot.x * v.x - rot.y * v.y, rot.y * v.x + rot.x * v.y}; }

// The derivative of arc_point with respect to the angle.
Vec2 arc_tangent(const Arc& arc, double angle) {
  Vec2 u = unit_vector(angle);
  // Subtracting from 0.0 yields +0 where a plain minus would yield -0.
  return rotate({0.0 - arc.radii.x * u.y, arc.radii.y * u.x}, unit_vector(arc.x_rotation));
}

}  // namespace

// The angle is the ellipse's parameter before rotation, so with unequal radii it is not the
// direction seen from the centre.
Point arc_point(const Arc& arc, double angle) {
  Vec2 u = unit_vector(angle);
  return arc.center + rotate({arc.radii.x * u.x, arc.radii.y * u.y}, unit_vector(arc.x_rotation));
}

// Without with_move the path must already stand at the arc's start, as the first cubic takes its
// start from there.
void append_arc(BezPath& path, const Arc& arc, double tolerance, bool with_move) {
  int n = arc_cubic_count(std::max(std::abs(arc.radii.x), std::abs(arc.radii.y)), arc.sweep, tolerance);
  double step = arc.sweep / n;
  // Handle length as a share of the tangent, about 0.5523 for a quarter turn. A negative sweep
  // makes it negative, which turns the handles the right way.
  double h = 4.0 / 3.0 * std::tan(step / 4);
  double a = arc.start_angle;
  Point p0 = arc_point(arc, a);
  if (with_move) path.move_to(p0);
  for (int i = 0; i < n; ++i) {
    // The last angle is taken from the sweep itself, so rounding in step does not shift the end.
    double b = i + 1 == n ? arc.start_angle + arc.sweep : arc.start_angle + step * (i + 1);
    Point p1 = arc_point(arc, b);
    path.curve_to(p0 + arc_tangent(arc, a) * h, p1 - arc_tangent(arc, b) * h, p1);
    p0 = p1;
    a = b;
  }
}

// The path must already stand at from. Equal end points add nothing, and a zero or non-finite
// radius gives a line.
void append_svg_arc(BezPath& path, Point from, Vec2 radii, double x_rotation, bool large_arc, bool sweep_positive,
                    Point to, double tolerance) {
  if (from == to) return;
  double rx = std::abs(radii.x), ry = std::abs(radii.y);
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    path.line_to(to);
    return;
  }
  Vec2 rot = unit_vector(x_rotation);
  Vec2 half = (from - to) * 0.5;
  // The end points in the ellipse's own axes, centred between them.
  const Vec2 p_full{rot.x * half.x + rot.y * half.y, -rot.y * half.x + rot.x * half.y};
  // The centre and the radii at a scale: the construction does not depend
  // on it, but far-apart end points (1e189) overflow its squares at scale 1.
  auto solve = [&](double k, Vec2& p, double& sx, double& sy, Vec2& cp) {
    p = p_full * k;
    sx = rx * k, sy = ry * k;
    double lambda = (p.x * p.x) / (sx * sx) + (p.y * p.y) / (sy * sy);
    // The radii are too small to span the end points and grow by the same factor. End points 100
    // apart with radii 30 give lambda 2.78 and a factor of 1.67, so radii of 50 and a half circle.
    if (lambda > 1) {
      double s = std::isfinite(lambda) ? std::sqrt(lambda) : std::hypot(p.x / sx, p.y / sy);
      sx *= s;
      sy *= s;
    }
    double num = sx * sx * sy * sy - sx * sx * p.y * p.y - sy * sy * p.x * p.x;
    double den = sx * sx * p.y * p.y + sy * sy * p.x * p.x;
    // Rounding can push num just below zero once the radii have grown; the centre then falls
    // midway between the end points.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    // Two ellipses fit the end points; the flags choose between their centres.
    if (large_arc == sweep_positive) coef = -coef;
    cp = {coef * sx * p.y / sy, -coef * sy * p.x / sx};
    return std::isfinite(sx) && std::isfinite(sy) && std::isfinite(num) && std::isfinite(den) && is_finite(cp);
  };
  Vec2 p, cp;
  double srx = 0, sry = 0, scale = 1;
  if (!solve(1, p, srx, sry, cp)) {
    // A power of two scales exactly.
    scale = std::ldexp(1.0, -std::ilogb(std::max({std::fabs(p_full.x), std::fabs(p_full.y), rx, ry})));
    if (!solve(scale, p, srx, sry, cp)) {
      path.line_to(to);
      return;
    }
  }
  Point mid = (from + to) * 0.5;
  Point center = mid + rotate(cp * (1 / scale), rot);
  auto angle_between = [](Vec2 u, Vec2 v) { return std::atan2(cross(u, v), dot(u, v)); };
  // The start and end points seen from the centre, on the unit circle.
  Vec2 u{(p.x - cp.x) / srx, (p.y - cp.y) / sry};
  Vec2 v{(-p.x - cp.x) / srx, (-p.y - cp.y) / sry};
  double start = angle_between({1, 0}, u);
  double sweep = angle_between(u, v);
  // atan2 gives the shorter way round, so a whole turn is added or removed when its sign disagrees
  // with the asked direction.
  if (!sweep_positive && sweep > 0) sweep -= 2 * std::numbers::pi;
  if (sweep_positive && sweep < 0) sweep += 2 * std::numbers::pi;
  std::size_t first = path.els.size();
  append_arc(path, Arc{center, {srx / scale, sry / scale}, x_rotation, start, sweep}, tolerance, false);
  // An arc whose pieces still leave the doubles is drawn as its chord.
  for (std::size_t i = first; i < path.els.size(); ++i)
    for (const Point& q : path.els[i].p)
      if (!is_finite(q)) {
        path.els.resize(first);
        path.line_to(to);
        return;
      }
  // The exact end point replaces the computed one, so whatever follows joins without a gap.
  if (path.els.size() > first) path.els.back().p[2] = to;
}

BezPath rect_path(const Rect& r) {
  BezPath p;
  p.move_to({r.x0, r.y0});
  p.line_to({r.x1, r.y0});
  p.line_to({r.x1, r.y1});
  p.line_to({r.x0, r.y1});
  p.close_path();
  return p;
}

// Swapped corners are sorted first, and the radius is held to half the shorter side: a 100 by 40
// rectangle with radius 30 gets 20, and its upright edges shrink to nothing.
BezPath rounded_rect_path(const Rect& rect, double radius, double tolerance) {
  double x0 = std::min(rect.x0, rect.x1), x1 = std::max(rect.x0, rect.x1);
  double y0 = std::min(rect.y0, rect.y1), y1 = std::max(rect.y0, rect.y1);
  double r = std::min(std::abs(radius), 0.5 * std::min(x1 - x0, y1 - y0));
  constexpr double pi = std::numbers::pi;
  auto corner = [&](BezPath& p, Point c, double from_deg) {
    // No move is made, so the edge before each corner must end where its quarter turn begins.
    append_arc(p, Arc{c, {r, r}, 0, from_deg * (pi / 180), pi / 2}, tolerance, false);
  };
  BezPath p;
  p.move_to({x0, y0 + r});
  corner(p, {x0 + r, y0 + r}, 180);
  p.line_to({x1 - r, y0});
  corner(p, {x1 - r, y0 + r}, 270);
  p.line_to({x1, y1 - r});
  corner(p, {x1 - r, y1 - r}, 0);
  p.line_to({x0 + r, y1});
  corner(p, {x0 + r, y1 - r}, 90);
  p.close_path();
  return p;
}

BezPath ellipse_path(Point center, Vec2 radii, double x_rotation, double tolerance) {
  BezPath p;
  append_arc(p, Arc{center, radii, x_rotation, 0, 2 * std::numbers::pi}, tolerance, true);
  // The turn ends where it began, bit for bit.
  if (p.els.size() > 1) p.els.back().p[2] = p.els.front().p[0];
  p.close_path();
  return p;
}

}  // namespace curve
