/*
 * Unites vector paths as polygons. Contours are nested into outers with holes, snapped to a grid,
 * given a fixed winding and handed to the overlay, whose rings come back as closed subpaths with
 * straight sides. Rings that collapse on the way are dropped.
 */
#include "zarvik-core/geom/boolean.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "zarvik-core/geom/extrude.h"
#include "zarvik-core/geom/path.h"

namespace boolean {
namespace {

double snap(double v) { return std::round(v / kSnapGrid) * kSnapGrid; }

}  // namespace

// Removes neighbouring points that fall on the same grid position, including a last point equal to
// the first. Gives nothing when fewer than three points remain or a coordinate is not finite.
std::optional<overlay::Ring> snap_ring(const overlay::Ring& ring) {
  overlay::Ring out;
  out.reserve(ring.size());
  for (const overlay::Point& p : ring) {
    const overlay::Point q{snap(p.x), snap(p.y)};
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  if (out.size() < 3) return std::nullopt;
  return out;
}

std::vector<overlay::Shape> path_shapes(const std::vector<model::VectorPath>& paths) {
  std::vector<overlay::Shape> out;
  for (const model::VectorPath& path : paths) append_path_shapes(path, out);
  return out;
}

void append_path_shapes(const model::VectorPath& path, std::vector<overlay::Shape>& out) {
  {
    for (const overlay::Shape& shape : extrude::nest_contours(path::to_bezpath(path))) {
      std::optional<overlay::Ring> outer = snap_ring(shape.outer);
      if (!outer) continue;
      // Outers get positive area and holes negative, so under the NonZero rule a hole sums to 1 -
      // 1 = 0 and stays empty. Snapping comes first because it can change the area.
      if (!(overlay::ring_area(*outer) > 0)) std::reverse(outer->begin(), outer->end());
      overlay::Shape prepared{std::move(*outer), {}};
      for (const overlay::Ring& h : shape.holes) {
        std::optional<overlay::Ring> hole = snap_ring(h);
        if (!hole) continue;
        if (overlay::ring_area(*hole) > 0) std::reverse(hole->begin(), hole->end());
        prepared.holes.push_back(std::move(*hole));
      }
      out.push_back(std::move(prepared));
    }
  }
}

model::VectorPath union_paths(const std::vector<model::VectorPath>& paths) {
  if (paths.empty()) return {};
  // A single path is returned as it is, with its handles and without snapping; two or more go
  // through the polygon route.
  if (paths.size() == 1) return paths[0];
  return boolean::union_shapes(path_shapes(paths));
}

model::VectorPath union_shapes(const std::vector<overlay::Shape>& shapes) {
  if (shapes.empty()) return {};
  return shapes_to_path(overlay::union_shapes(shapes, overlay::FillRule::NonZero));
}

model::VectorPath shapes_to_path(const std::vector<overlay::Shape>& shapes) {
  model::VectorPath out;
  auto add = [&](const overlay::Ring& ring) {
    if (ring.size() <= 2) return;
    model::SubPath sub;
    sub.closed = true;
    sub.anchors.reserve(ring.size());
    for (const overlay::Point& p : ring) sub.anchors.push_back({{p.x, p.y}, std::nullopt, std::nullopt});
    out.subpaths.push_back(std::move(sub));
  };
  for (const overlay::Shape& s : shapes) {
    add(s.outer);
    for (const overlay::Ring& h : s.holes) add(h);
  }
  return out;
}

}  // namespace boolean
