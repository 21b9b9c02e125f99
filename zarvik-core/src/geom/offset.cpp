/*
 * Grows or shrinks outlines and turns strokes into filled outlines. Areas go through the overlay
 * library, while open lines, which have no area of their own, become bands that are united with
 * the grown areas. A band is built by flattening a subpath, pushing each point out along its
 * normal on both sides, and closing the ends with half circles. Later steps divide by segment
 * lengths, so points that nearly coincide are merged first.
 */
#include "zarvik-core/geom/offset.h"

#include <algorithm>
#include <cmath>

#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/base/trig.h"

namespace offset {
namespace {

bool has_anchor(const model::VectorPath& path) {
  return std::any_of(path.subpaths.begin(), path.subpaths.end(),
                     [](const model::SubPath& s) { return !s.anchors.empty(); });
}

// sqrt of the sum rather than std::hypot: the engine's libm rounds hypot
// differently, and outlines must match the native build bit for bit.
double dist(model::Point a, model::Point b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)); }

model::Anchor plain(model::Point p) { return {p, std::nullopt, std::nullopt}; }

}  // namespace

// Unknown codes fall back to bevel instead of failing.
overlay::JoinKind join_from_code(std::uint8_t code) {
  switch (code) {
    case 0: return overlay::JoinKind::Round;
    case 1: return overlay::JoinKind::Miter;
    default: return overlay::JoinKind::Bevel;
  }
}

// Larger offsets get a finer step: 0.4 gives 1 and 10 gives 0.2. The floor of 0.05 limits the
// result to about 2.83 and keeps a zero offset from dividing by zero.
double round_step(double d) { return std::sqrt(0.4 / std::max(std::fabs(d), 0.05)); }

model::VectorPath offset_path(const model::VectorPath& path, double d, std::uint8_t join) {
  // A zero or non-finite distance, or a path without anchors, returns the input unchanged.
  if (!std::isfinite(d) || d == 0 || !has_anchor(path)) return path;
  const overlay::JoinKind kind = join_from_code(join);
  const double value = kind == overlay::JoinKind::Round ? round_step(d) : kMiterLimitAngle;
  model::VectorPath areas = offset_shapes(path, d, kind, value);
  // Shrinking stops here, since an open line has no interior to pull inwards.
  if (!(d > 0)) return areas;
  model::VectorPath open;
  for (const model::SubPath& s : path.subpaths) {
    if (!s.closed) open.subpaths.push_back(s);
  }
  if (!has_anchor(open)) return areas;
  // The width is 2 * d because the band reaches d to either side of the line.
  model::VectorPath bands = stroke_outline(open, 2 * d);
  // The union runs only when both parts have anchors; otherwise the one that has them is returned
  // alone.
  if (!has_anchor(bands)) return areas;
  if (!has_anchor(areas)) return bands;
  return boolean::union_paths({areas, bands});
}

model::VectorPath offset_shapes(const model::VectorPath& path, double d, overlay::JoinKind join, double value) {
  std::vector<overlay::Shape> shapes;
  boolean::append_path_shapes(path, shapes);
  if (shapes.empty()) return {};
  return boolean::shapes_to_path(overlay::offset_shapes(shapes, d, join, value));
}

model::VectorPath stroke_outline(const model::VectorPath& path, double w) {
  model::VectorPath out;
  if (!(w > 0) || !has_anchor(path)) return out;
  for (const model::SubPath& sub : path.subpaths) {
    // A single anchor has no direction, so it yields no band.
    if (sub.anchors.size() < 2) continue;
    // Each subpath is flattened alone, so points from separate lines never join into one band.
    const model::VectorPath alone{{sub}};
    std::vector<model::Point> points;
    for (const curve::Polyline& line : curve::flatten_polylines(path::to_bezpath(alone), kFlattenAccuracy)) {
      for (const curve::Point& p : line.points) {
        const model::Point q{p.x, p.y};
        if (points.empty() || dist(points.back(), q) > kMergeDistance) points.push_back(q);
      }
    }
    if (sub.closed) {
      if (points.size() < 2) continue;
      // The closing point repeats the first; keeping it would give the wrapped neighbours in
      // variable_width_outline a near-zero segment.
      if (dist(points.back(), points.front()) <= kMergeDistance) points.pop_back();
    }
    if (points.size() < 2) continue;
    const std::vector<double> widths(points.size(), w);
    if (auto rings = variable_width_outline(points, widths, sub.closed)) {
      for (model::SubPath& r : *rings) out.subpaths.push_back(std::move(r));
    }
  }
  return out;
}

// Offsets each point by half its width along the normal. Closed lines give two rings, open ones a
// single ring with caps. Returns nothing for fewer than two points, mismatched sizes or no
// positive width.
std::optional<std::vector<model::SubPath>> variable_width_outline(const std::vector<model::Point>& points,
                                                                  const std::vector<double>& widths, bool closed) {
  const std::size_t n = points.size();
  if (n < 2 || widths.size() != n) return std::nullopt;
  if (!std::any_of(widths.begin(), widths.end(), [](double w) { return w > 0; })) return std::nullopt;
  std::vector<model::Point> a(n), b(n);
  for (std::size_t j = 0; j < n; ++j) {
    // The direction at a point runs from its previous to its next neighbour. Closed lines wrap
    // around; open ones reuse the end point itself, which leaves a one-sided direction there.
    const model::Point prev = closed ? points[(j + n - 1) % n] : points[j == 0 ? 0 : j - 1];
    const model::Point next = closed ? points[(j + 1) % n] : points[std::min(j + 1, n - 1)];
    const double tx = next.x - prev.x, ty = next.y - prev.y;
    const double len = std::sqrt(tx * tx + ty * ty);
    model::Point normal{0, 1};
    // The tangent turned a quarter: (1, 0) gives (0, 1). Where the neighbours coincide the
    // fallback normal stays.
    if (len > 1e-9) normal = {-ty / len, tx / len};
    // Negative widths count as zero, so both sides meet at the centre point.
    const double h = std::max(widths[j] / 2, 0.0);
    a[j] = {points[j].x + h * normal.x, points[j].y + h * normal.y};
    b[j] = {points[j].x - h * normal.x, points[j].y - h * normal.y};
  }
  auto ring_of = [](const std::vector<model::Point>& pts) {
    model::SubPath sub;
    sub.closed = true;
    sub.anchors.reserve(pts.size());
    for (const model::Point& p : pts) sub.anchors.push_back(plain(p));
    return sub;
  };
  std::vector<model::SubPath> out;
  if (closed) {
    out.push_back(ring_of(a));
    // Reversing one side makes the two rings run opposite ways, so the space between them is what
    // gets filled under a non-zero rule as well.
    std::reverse(b.begin(), b.end());
    out.push_back(ring_of(b));
    return out;
  }
  auto direction = [](model::Point from, model::Point to, model::Point fallback) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    return len > 1e-9 ? model::Point{dx / len, dy / len} : fallback;
  };
  // The ring runs along side a, around the far cap, back along side b and around the near cap.
  // This order matters, as each cap starts from the point pushed just before it.
  std::vector<model::Point> ring(a.begin(), a.end());
  round_cap(points[n - 1], a[n - 1], direction(points[n - 2], points[n - 1], {1, 0}), widths[n - 1] / 2, ring);
  for (std::size_t j = n; j-- > 0;) ring.push_back(b[j]);
  round_cap(points[0], b[0], direction(points[1], points[0], {-1, 0}), widths[0] / 2, ring);
  out.push_back(ring_of(ring));
  return out;
}

// Adds the inner points of a half circle around c that starts at q and bulges towards u. A radius
// near zero adds nothing, so the end stays pointed.
void round_cap(model::Point c, model::Point q, model::Point u, double r, std::vector<model::Point>& out) {
  if (!(r > 1e-9)) return;
  const double a = trig::atan2(q.y - c.y, q.x - c.x);
  double delta = trig::atan2(u.y, u.x) - a;
  // Bringing the difference into -pi..pi makes its sign tell which way round u lies, and the sweep
  // follows that sign.
  if (delta > trig::pi) delta -= 2 * trig::pi;
  if (delta < -trig::pi) delta += 2 * trig::pi;
  const double sweep = delta >= 0 ? trig::pi : -trig::pi;
  // Steps of 18 degrees; the ends at k = 0 and 10 are skipped because the caller supplies them.
  // With q at 90 degrees and u at 0, the sweep is negative and the points run from 72 down to -72.
  for (int k = 1; k <= 9; ++k) {
    const double angle = a + k * sweep / 10;
    out.push_back({c.x + r * trig::cos(angle), c.y + r * trig::sin(angle)});
  }
}

}  // namespace offset
