/*
 * Turns polyline bulges into cubic curves, extrusion directions into flat 2-D placements, and
 * ellipses into sampled points. A polyline goes vertex by vertex: each segment is offered to the
 * arc builder, and one it refuses becomes a straight cubic, so curved and straight pieces can
 * share a shape. Plane and ellipse work is plain vector algebra whose z is dropped at the end. No
 * state is kept between calls.
 */
#include "dxf_geometry.h"

#include <cmath>

namespace imports {
namespace {

constexpr double kPi = 3.141592653589793;
// Below this a bulge's arc lies within a billionth of the chord's length
// of the chord: drawn straight.
constexpr double kStraightBulge = 1e-9;
constexpr double kCloseDistance = 1e-6;

DxfVector cross(DxfVector a, DxfVector b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

std::optional<DxfVector> unit(DxfVector v) {
  const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Written as a negation so that a NaN length is refused along with zero.
  if (!(len > 0) || !std::isfinite(len)) return std::nullopt;
  return DxfVector{v.x / len, v.y / len, v.z / len};
}

bool finite(DxfPoint p) { return std::isfinite(p.first) && std::isfinite(p.second); }

// The cubics of the arc from `from` to `to` with this bulge, appended to
// `shape`; false (nothing appended) when the arc cannot be drawn.
bool append_arc(DxfShape& shape, DxfPoint from, DxfPoint to, double bulge, bool end_point) {
  const double dx = to.first - from.first, dy = to.second - from.second;
  const double chord = std::hypot(dx, dy);
  if (!(chord > 0) || !std::isfinite(chord) || !(std::fabs(bulge) >= kStraightBulge) || !std::isfinite(bulge))
    return false;
  // The centre sits off the chord's middle, to its left, by chord/4 · (1/b − b).
  const double off = chord / 4 * (1 / bulge - bulge);
  // For bulge 1 over a chord of 2, `off` is 0, the radius 1 and the sweep π: a half circle about
  // the chord's middle.
  const double radius = chord / 4 * (std::fabs(bulge) + 1 / std::fabs(bulge));
  const DxfPoint centre{(from.first + to.first) / 2 - dy / chord * off, (from.second + to.second) / 2 + dx / chord * off};
  const double sweep = 4 * std::atan(bulge);
  // The small subtraction keeps rounding from adding a piece: a half circle gives 2, not 3.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // Carries the sign of the sweep, so the tangent formulas below also serve clockwise arcs.
  const double handle = 4.0 / 3 * std::tan(step / 4) * radius;
  const double start = std::atan2(from.second - centre.second, from.first - centre.first);
  // Collected apart from `shape`, so a non-finite point midway leaves the caller's shape
  // untouched.
  DxfShape arc;
  DxfPoint p0 = from;
  for (int i = 0; i < pieces; ++i) {
    const double a0 = start + step * i, a1 = start + step * (i + 1);
    // The last piece ends on `to` itself rather than a computed point, so the next segment joins
    // without a rounding gap.
    const DxfPoint p3 = i + 1 == pieces
                            ? to
                            : DxfPoint{centre.first + radius * std::cos(a1), centre.second + radius * std::sin(a1)};
    const DxfPoint c1{p0.first - handle * std::sin(a0), p0.second + handle * std::cos(a0)};
    const DxfPoint c2{p3.first + handle * std::sin(a1), p3.second - handle * std::cos(a1)};
    if (!finite(c1) || !finite(c2) || !finite(p3)) return false;
    arc.controls.push_back({c1, c2});
    if (i + 1 < pieces || end_point) arc.points.push_back(p3);
    p0 = p3;
  }
  shape.controls.insert(shape.controls.end(), arc.controls.begin(), arc.controls.end());
  shape.points.insert(shape.points.end(), arc.points.begin(), arc.points.end());
  return true;
}

}  // namespace

DxfVector dxf_normal(DxfVector extrusion) { return unit(extrusion).value_or(DxfVector{0, 0, 1}); }

DxfPlace dxf_plane(DxfVector n, double z) {
  constexpr double kNearPole = 1.0 / 64;
  // Near the pole Z × n would be almost zero, so Y is crossed instead. A normal of (0, 0, -1)
  // gives x = (-1, 0, 0) and y = (0, 1, 0): the drawing mirrored left to right.
  const DxfVector ax = std::fabs(n.x) < kNearPole && std::fabs(n.y) < kNearPole ? cross({0, 1, 0}, n)
                                                                                 : cross({0, 0, 1}, n);
  const DxfVector x = unit(ax).value_or(DxfVector{1, 0, 0});
  const DxfVector y = unit(cross(n, x)).value_or(DxfVector{0, 1, 0});
  return {x.x, x.y, y.x, y.y, n.x * z, n.y * z};
}

std::vector<DxfPoint> dxf_ellipse_points(DxfVector c, DxfVector major, double ratio, DxfVector normal, double t0,
                                         double t1, int steps) {
  // With a unit normal at right angles to `major`, this has the major axis's length, so `ratio`
  // alone sets the minor axis.
  const DxfVector across = cross(normal, major);
  const DxfVector minor{across.x * ratio, across.y * ratio, across.z * ratio};
  std::vector<DxfPoint> pts;
  pts.reserve(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    // `steps` must be at least 1, since it divides here; t1 below t0 walks the ellipse backwards.
    const double t = t0 + (t1 - t0) * i / steps;
    pts.emplace_back(c.x + major.x * std::cos(t) + minor.x * std::sin(t),
                     c.y + major.y * std::cos(t) + minor.y * std::sin(t));
  }
  return pts;
}

DxfShape dxf_polyline(std::vector<DxfVertex> v, bool closed, const char* entity) {
  DxfShape shape;
  shape.entity = entity;
  shape.closed = closed;
  // A closed polyline that repeats its first vertex closes through the
  // segment of the vertex before.
  if (closed && v.size() > 2 &&
      std::hypot(v.back().x - v.front().x, v.back().y - v.front().y) <= kCloseDistance)
    v.pop_back();
  // An open polyline's last vertex starts no segment, so its bulge is ignored. Without a usable
  // bulge, `controls` stays empty.
  bool bulged = false;
  for (std::size_t i = 0; i < v.size(); ++i)
    if ((closed || i + 1 < v.size()) && std::fabs(v[i].bulge) >= kStraightBulge && std::isfinite(v[i].bulge))
      bulged = true;
  if (!bulged) {
    for (const DxfVertex& p : v) shape.points.emplace_back(p.x, p.y);
    return shape;
  }
  if (v.empty()) return shape;
  shape.points.emplace_back(v[0].x, v[0].y);
  bool any_arc = false;
  // Open shapes end with one control pair fewer than points, closed ones with equal counts: two
  // vertices of bulge 1, closed, give 4 and 4.
  const std::size_t segments = closed ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const DxfPoint from{v[i].x, v[i].y};
    const DxfVertex& next = v[(i + 1) % v.size()];
    const DxfPoint to{next.x, next.y};
    const bool end_point = i + 1 < v.size();  // the closing segment ends at the first point
    if (append_arc(shape, from, to, v[i].bulge, end_point)) {
      any_arc = true;
      continue;
    }
    // Straight: its controls are its ends.
    shape.controls.push_back({from, to});
    if (end_point) shape.points.push_back(to);
  }
  // Reached without an arc when, for example, the bulged segments have no length; the points alone
  // then describe the shape.
  if (!any_arc) shape.controls.clear();
  return shape;
}

}  // namespace imports
