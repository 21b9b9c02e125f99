/*
 * Turns an object into closed polygon rings in world coordinates for the cutting code. Paths are
 * flattened and near-duplicate points merged; the filled area and the band covered by the stroke
 * can be had separately or together. The combined outline falls back to a bounding box when
 * neither yields a ring.
 */
#include "zarvik-editor/cutting/outline.h"

#include <algorithm>
#include <cmath>

#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/offset.h"
#include "zarvik-core/geom/path.h"

namespace cutting {
namespace {

struct Bounds {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool finite() const { return x0 <= x1 && y0 <= y1; }
};

// Appends the closed rings of `path`; every point, closed or not, widens `b`.
void add_rings(const curve::BezPath& path, std::vector<overlay::Ring>& out, Bounds& b) {
  for (const curve::Polyline& line : curve::flatten_polylines(path, kOutlineFlatten)) {
    overlay::Ring ring;
    ring.reserve(line.points.size());
    for (const curve::Point& p : line.points) {
      b.add(p.x, p.y);
      // Points are measured against the last one kept, so a run of tiny steps still adds a point
      // once it has moved far enough.
      if (!ring.empty() && std::hypot(p.x - ring.back().x, p.y - ring.back().y) < kOutlineMerge) continue;
      ring.push_back({p.x, p.y});
    }
    // The closing point repeating the first is the implied edge.
    while (ring.size() > 1 && std::hypot(ring.back().x - ring.front().x, ring.back().y - ring.front().y) < kOutlineMerge)
      ring.pop_back();
    if (line.closed && ring.size() >= 3) out.push_back(std::move(ring));
  }
}

// A profiled stroke is used before the plain width is looked at, so it does not need a valid
// width. The band is built in the object's own space and then transformed, so the stroke scales
// with the object.
std::optional<curve::BezPath> world_stroke_band(const model::Object& o) {
  if (o.image || !o.style.stroke) return std::nullopt;
  const curve::Affine world = object_paths::world_transform(o);
  if (auto profiled = object_paths::profile_outline(o)) return curve::transformed(path::to_bezpath(*profiled), world);
  const double w = o.style.stroke->width;
  if (!std::isfinite(w) || w <= 0) return std::nullopt;
  const model::VectorPath band = offset::stroke_outline(object_paths::geometry_vector_path(o.geometry), w);
  return curve::transformed(path::to_bezpath(band), world);
}

}  // namespace

std::vector<overlay::Ring> area_rings(const model::Object& object) {
  std::vector<overlay::Ring> out;
  Bounds ignored;
  add_rings(object_paths::world_path(object), out, ignored);
  return out;
}

std::vector<overlay::Ring> stroke_band_rings(const model::Object& object) {
  std::vector<overlay::Ring> out;
  Bounds ignored;
  if (auto band = world_stroke_band(object)) add_rings(*band, out, ignored);
  return out;
}

std::vector<overlay::Ring> object_outline(const model::Object& object) {
  std::vector<overlay::Ring> out;
  Bounds b;
  add_rings(object_paths::world_path(object), out, b);
  if (auto band = world_stroke_band(object)) {
    Bounds ignored;
    add_rings(*band, out, ignored);
  }
  if (!out.empty()) return out;
  if (!b.finite()) return {};
  // A flat box gets a thickness of 1: an unstroked line from (0, 5) to (10, 5) becomes a box with
  // y from 4.5 to 5.5.
  if (b.x1 - b.x0 <= 0) b.x0 -= 0.5, b.x1 += 0.5;
  if (b.y1 - b.y0 <= 0) b.y0 -= 0.5, b.y1 += 0.5;
  return {{{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}};
}

}  // namespace cutting
