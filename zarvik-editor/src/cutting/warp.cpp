/*
 * Bends an object's outline along another object's path. Both are flattened in world coordinates;
 * x within the object's width becomes a distance along the guide, and the offset from its mid
 * height becomes a distance across it. Edges are cut short before mapping so that they can follow
 * the bend, and the resulting anchors are smoothed. The checks that return false all come before
 * the first write, so a refused call leaves the object as it was.
 */
#include "zarvik-editor/cutting/warp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/along.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/simplify.h"

namespace cutting {
namespace {

using curve::Point;

constexpr double kGuideAccuracy = 0.05;
constexpr double kOutlineAccuracy = 0.01;
constexpr double kSamePoint = 1e-9;
constexpr double kStepOfLength = 0.005;

struct Ring {
  std::vector<Point> points;
  bool closed = false;
};

// Near-duplicate neighbours go, and a closed ring loses a last point that repeats the first,
// because its closing edge is implied. Empty rings are dropped, which lets as_lines read the first
// point.
std::vector<Ring> flattened(const curve::BezPath& path, double accuracy) {
  std::vector<Ring> out;
  for (const curve::Polyline& line : curve::flatten_polylines(path, accuracy)) {
    Ring r{{}, line.closed};
    for (Point p : line.points)
      if (r.points.empty() || curve::distance(r.points.back(), p) > kSamePoint) r.points.push_back(p);
    if (r.closed && r.points.size() > 1 && curve::distance(r.points.back(), r.points.front()) <= kSamePoint)
      r.points.pop_back();
    if (!r.points.empty()) out.push_back(std::move(r));
  }
  return out;
}

curve::BezPath as_lines(const std::vector<Ring>& rings) {
  curve::BezPath out;
  for (const Ring& r : rings) {
    out.move_to(r.points.front());
    for (std::size_t i = 1; i < r.points.size(); ++i) out.line_to(r.points[i]);
    if (r.closed) out.close_path();
  }
  return out;
}

// Every edge (a closed ring's closing edge too) cut into pieces no longer
// than `step`.
void subdivide(Ring& r, double step) {
  const std::size_t n = r.points.size();
  if (n < 2) return;
  std::vector<Point> out;
  const std::size_t edges = r.closed ? n : n - 1;
  for (std::size_t i = 0; i < edges; ++i) {
    const Point a = r.points[i], b = r.points[(i + 1) % n];
    out.push_back(a);
    const double pieces = std::ceil(curve::distance(a, b) / step);
    // Length 10 with step 4 gives 3 pieces. Counts of 1e7 and more, or NaN, leave the edge uncut,
    // which bounds the number of points.
    const std::size_t k = pieces > 1 && pieces < 1e7 ? static_cast<std::size_t>(pieces) : 1;
    for (std::size_t j = 1; j < k; ++j) out.push_back(curve::lerp(a, b, static_cast<double>(j) / k));
  }
  if (!r.closed) out.push_back(r.points.back());
  r.points = std::move(out);
}

struct Guide {
  along::PathWalker walker;
  double length = 0;
  bool closed = false;

  double wrap(double s) const {
    if (!closed) return s;
    // fmod keeps the sign, so on a length of 10, -1 is lifted to 9.
    s = std::fmod(s, length);
    return s < 0 ? s + length : s;
  }
  // The chord around s; a closed guide's chord runs across its seam.
  double angle(double s) const {
    const double h = std::max(0.001 * length, 0.01);
    const Point p0 = walker.point_at(wrap(s - h)), p1 = walker.point_at(wrap(s + h));
    return std::atan2(p1.y - p0.y, p1.x - p0.x);
  }
};

bool all_closed(const std::vector<Ring>& rings) {
  return !rings.empty() && std::all_of(rings.begin(), rings.end(), [](const Ring& r) { return r.closed; });
}

}  // namespace

bool warp_to_path(model::Document& doc, std::uint64_t id, std::uint64_t guide_id, const WarpOptions& options) {
  model::Object* o = edit::find_mut(doc, id);
  const model::Object* g = edit::find_object(doc, guide_id);
  if (!o || !g || o->image || g->image) return false;
  // A NaN amount counts as 1, and so does anything above 1; 0.5 moves each point halfway to its
  // target.
  const double amount = std::isnan(options.amount) ? 1.0 : std::min(options.amount, 1.0);
  if (amount < 0) return false;

  const std::vector<Ring> guide_rings = flattened(object_paths::world_path(*g), kGuideAccuracy);
  along::PathWalker walker(as_lines(guide_rings));
  const double L = walker.total;
  if (!std::isfinite(L) || !(L > 0)) return false;
  const Guide on{std::move(walker), L, all_closed(guide_rings)};

  std::vector<Ring> rings = flattened(object_paths::world_path(*o), kOutlineAccuracy);
  double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x, min_y = min_x, max_y = -min_x;
  for (const Ring& r : rings)
    for (Point p : r.points) {
      min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
  const double W = max_x - min_x;
  // An outline with no points has width minus infinity, and an upright straight line has 0; u
  // could not be formed for either.
  if (!std::isfinite(W) || !(W > 0)) return false;

  double span = L, offset = 0;
  if (!options.fit) {
    // Without fit the width is kept unless the guide is shorter. Width 40 on length 100 has 60 to
    // spare, so the offset is 0, 60 or 30 for start, end and any other position.
    span = std::min(W, L);
    if (options.position == "start") offset = 0;
    else if (options.position == "end") offset = L - span;
    else offset = (L - span) / 2;
  }
  const double mid_y = (min_y + max_y) / 2;
  const auto warped = [&](Point p) {
    double u = std::clamp((p.x - min_x) / W, 0.0, 1.0);
    if (options.reverse) u = 1 - u;
    const double s = on.wrap(offset + span * u);
    const Point at = on.walker.point_at(s);
    const double a = on.angle(s);
    double v = p.y - mid_y;
    if (options.flip) v = -v;
    // Reversing turns both u and v, which makes a half turn and not a mirror image. With flip as
    // well, the two sign changes cancel.
    if (options.reverse) v = -v;
    const Point target{at.x - v * std::sin(a), at.y + v * std::cos(a)};
    return curve::lerp(p, target, amount);
  };

  model::VectorPath out;
  for (Ring& r : rings) {
    // Steps of 1/200 of the guide length; a long straight edge would otherwise map to a single
    // chord.
    subdivide(r, kStepOfLength * L);
    model::SubPath sub;
    sub.closed = r.closed;
    sub.anchors.reserve(r.points.size());
    for (Point p : r.points) sub.anchors.push_back(model::Anchor{path::to_model(warped(p)), {}, {}});
    out.subpaths.push_back(std::move(sub));
  }
  simplify::smooth_anchors(out, simplify::kCornerAngle);
  if (out.subpaths.empty()) return false;
  if (o->transform == model::kIdentity && out == object_paths::geometry_vector_path(o->geometry)) return false;
  o->geometry = model::Geometry{std::move(out)};
  // The anchors are already in world coordinates, so the old transform would be applied twice if
  // it stayed.
  o->transform = model::kIdentity;
  o->text.reset();
  o->stroke_profile.reset();
  return true;
}

}  // namespace cutting
