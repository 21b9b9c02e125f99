/*
 * Reduces the number of anchors in a path while staying near its shape. Each subpath is flattened
 * to points, thinned by douglas_peucker and rebuilt from anchors without handles; subpaths already
 * at the minimum size are passed through as they are. If asked, smooth_anchors then runs over the
 * whole result and gives handles to the gentle bends, leaving sharp ones as corners.
 */
#include "zarvik-core/geom/simplify.h"

#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace simplify {

using curve::Point;
using model::SubPath;

namespace {

constexpr double kFlatten = 0.05;
constexpr double kSamePoint = 1e-9;
// Guards divisions; it is compared with plain lengths in smooth_anchors but with a squared length
// in douglas_peucker.
constexpr double kDegenerate = 2.220446049250313e-16;

std::vector<Point> flattened_points(const SubPath& sub) {
  curve::BezPath bez = path::to_bezpath(model::VectorPath{{sub}});
  std::vector<Point> raw;
  for (const curve::Polyline& line : curve::flatten_polylines(bez, kFlatten))
    raw.insert(raw.end(), line.points.begin(), line.points.end());
  std::vector<Point> pts;
  pts.reserve(raw.size());
  for (Point p : raw)
    if (pts.empty() || curve::distance(pts.back(), p) > kSamePoint) pts.push_back(p);
  // A closed outline returns to its start; the repeat is dropped because the closed flag already
  // supplies the last edge.
  if (sub.closed && pts.size() > 1 && curve::distance(pts.back(), pts.front()) <= kSamePoint) pts.pop_back();
  return pts;
}

SubPath simplify_subpath(const SubPath& sub, double tolerance) {
  // Fewer anchors than this would leave no area when closed, or no line when open.
  std::size_t minimum = sub.closed ? 3 : 2;
  if (sub.anchors.size() <= minimum) return sub;
  std::vector<Point> pts = flattened_points(sub);
  if (pts.size() <= minimum) return sub;
  std::vector<Point> kept = douglas_peucker(pts, tolerance);
  // Thinning keeps both end points, so an open subpath has its two. A small closed one can drop to
  // two, and is then rebuilt from three spread points.
  if (kept.size() < minimum) kept = even_points(pts, minimum);
  SubPath out;
  out.closed = sub.closed;
  out.anchors.reserve(kept.size());
  for (Point p : kept) out.anchors.push_back(model::Anchor{path::to_model(p), {}, {}});
  return out;
}

}  // namespace

model::VectorPath simplify_path(const model::VectorPath& path, double tolerance, bool smooth) {
  model::VectorPath out;
  out.subpaths.reserve(path.subpaths.size());
  for (const SubPath& sub : path.subpaths) out.subpaths.push_back(simplify_subpath(sub, tolerance));
  if (smooth) smooth_anchors(out, kCornerAngle);
  return out;
}

std::vector<Point> douglas_peucker(std::span<const Point> points, double tolerance) {
  std::size_t n = points.size();
  // Written as a negation so that a NaN tolerance also returns the points unchanged.
  if (n < 3 || !(tolerance > 0)) return {points.begin(), points.end()};
  double limit = tolerance * tolerance;
  std::vector<char> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  // Ranges still to be split, as index pairs, in place of recursion, so a long outline cannot
  // exhaust the call stack. Distances are compared squared throughout.
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
  while (!stack.empty()) {
    auto [s, e] = stack.back();
    if (e - s < 2) {
      stack.pop_back();
      continue;
    }
    Point a = points[s], b = points[e];
    curve::Vec2 ab = b - a;
    double len2 = curve::hypot2(ab);
    double best = 0;
    std::size_t pick = 0;
    for (std::size_t i = s + 1; i < e; ++i) {
      double d;
      // When the ends of the range coincide there is no direction to project on, so distance to
      // that one point is used.
      if (len2 <= kDegenerate) {
        d = curve::hypot2(points[i] - a);
      } else {
        // The clamp measures to the segment and not to the endless line, so points beyond an end
        // count too. For (0,0) to (10,0), the point (5,3) has t = 0.5 and d = 9, and is kept at
        // tolerance 2, where the limit is 4.
        double t = std::clamp(curve::dot(points[i] - a, ab) / len2, 0.0, 1.0);
        d = curve::hypot2(points[i] - (a + ab * t));
      }
      if (d > best) {
        best = d;
        pick = i;
      }
    }
    if (best > limit && pick != 0) {
      keep[pick] = 1;
      // s and e are copies, so they stay valid while the stack entry is overwritten and the vector
      // grows.
      stack.back() = {s, pick};
      stack.push_back({pick, e});  // the right part is worked first
    } else {
      stack.pop_back();
    }
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

// Picks k points spread by index, ends included: 10 points and k = 3 give indices 0, 4 and 9. With
// k above the point count some repeat.
std::vector<Point> even_points(std::span<const Point> points, std::size_t k) {
  std::vector<Point> out;
  if (points.empty()) return out;
  std::size_t n = points.size();
  std::size_t div = k > 1 ? k - 1 : 1;
  out.reserve(k);
  for (std::size_t i = 0; i < k; ++i) out.push_back(points[std::min(n - 1, i * (n - 1) / div)]);
  return out;
}

void smooth_anchors(model::VectorPath& path, double corner_angle) {
  for (SubPath& sub : path.subpaths) {
    std::size_t n = sub.anchors.size();
    if (n < 3) continue;
    std::vector<Point> pos(n);
    for (std::size_t i = 0; i < n; ++i) pos[i] = path::to_curve(sub.anchors[i].point);
    // The end anchors of an open subpath have one neighbour, so they are skipped and keep their
    // handles.
    std::size_t first = sub.closed ? 0 : 1, last = sub.closed ? n : n - 1;
    for (std::size_t i = first; i < last; ++i) {
      Point p = pos[i], a = pos[(i + n - 1) % n], b = pos[(i + 1) % n];
      double t = curve::distance(a, p), o = curve::distance(b, p);
      if (t <= kDegenerate || o <= kDegenerate) continue;
      // Rounding can push the cosine just past 1 or -1, where acos gives NaN.
      double c = std::clamp(curve::dot(b - p, a - p) / (t * o), -1.0, 1.0);
      // Zero means straight on: the neighbours then lie in opposite directions, c is -1 and acos
      // gives pi. A right angle gives pi / 2.
      double turn = std::numbers::pi - std::acos(c);
      model::Anchor& anchor = sub.anchors[i];
      if (corner_angle < turn) {
        anchor.handle_in.reset();
        anchor.handle_out.reset();
        continue;
      }
      double chord = curve::distance(a, b);
      if (!(chord > kDegenerate)) continue;
      // The tangent runs parallel to the line between the neighbours, and each handle is a third
      // of its own side long. For neighbours (0,0) and (9,0) around (3,0), the handles land at
      // (2,0) and (5,0).
      curve::Vec2 d = (b - a) / chord;
      anchor.handle_in = path::to_model(p - d * (t / 3));
      anchor.handle_out = path::to_model(p + d * (o / 3));
    }
  }
}

}  // namespace simplify
