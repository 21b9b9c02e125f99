/*
 * Merges overlapping shapes, either the subpaths of one object or several whole objects. For one
 * object, closed subpaths are flattened to rings and a grid search looks for two rings that meet;
 * the union is taken when such a pair turns up, otherwise the geometry stays. Several objects are
 * first brought into world space, then united and handed on as a replacement for the originals.
 */
#include "zarvik-editor/cutting/weld.h"

#include <algorithm>
#include <cmath>

#include "../edit/document_ops.h"
#include "result.h"
#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"

namespace cutting {
namespace {

constexpr double kFlatten = 0.05;

struct Box {
  // Starts inside out, so the first add sets all four sides and a box without points overlaps
  // nothing.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void add(overlay::Point p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool overlaps(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// Twice the signed area of abc; its sign is c's side of line ab, 0 when collinear.
double orient(overlay::Point a, overlay::Point b, overlay::Point c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
int sign(double v) { return (v > 0) - (v < 0); }
bool within(overlay::Point a, overlay::Point b, overlay::Point p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Proper, touching or collinear-overlapping.
bool segments_meet(overlay::Point a, overlay::Point b, overlay::Point c, overlay::Point d) {
  const int o1 = sign(orient(a, b, c)), o2 = sign(orient(a, b, d));
  const int o3 = sign(orient(c, d, a)), o4 = sign(orient(c, d, b));
  // A zero counts as a different sign, so an end resting on the other segment passes here:
  // (0,0)-(4,0) with (4,0)-(4,3) gives 0, 1 and 1, 0. Collinear segments give four zeros and are
  // left to the box tests below.
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) || (o3 == 0 && within(c, d, a)) ||
         (o4 == 0 && within(c, d, b));
}

struct Edge {
  std::size_t ring = 0;
  overlay::Point a, b;
};

}  // namespace

std::vector<overlay::Ring> subpath_rings(const model::VectorPath& path) {
  std::vector<overlay::Ring> out;
  for (const model::SubPath& sp : path.subpaths) {
    if (!sp.closed || sp.anchors.size() < 2) continue;
    for (const curve::Polyline& line : curve::flatten_polylines(path::to_bezpath({{sp}}), kFlatten)) {
      overlay::Ring ring;
      ring.reserve(line.points.size());
      for (const curve::Point& p : line.points) ring.push_back({p.x, p.y});
      if (auto snapped = boolean::snap_ring(ring)) out.push_back(std::move(*snapped));
    }
  }
  return out;
}

// Touching counts, but a ring crossing itself does not. A hole lying clear inside its outline has
// no meeting edges, so it gives false.
bool rings_cross(const std::vector<overlay::Ring>& rings) {
  std::vector<Box> boxes(rings.size());
  Box all;
  std::size_t n = 0;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    for (const auto& p : rings[i]) boxes[i].add(p);
    all.add({boxes[i].x0, boxes[i].y0});
    all.add({boxes[i].x1, boxes[i].y1});
    n += rings[i].size();
  }
  // Only rings whose box meets another's take part.
  std::vector<bool> active(rings.size(), false);
  bool any = false;
  for (std::size_t i = 0; i < rings.size(); ++i)
    for (std::size_t j = i + 1; j < rings.size(); ++j)
      if (boxes[i].overlaps(boxes[j])) active[i] = active[j] = any = true;
  // Past this point at least two rings have points, so n and cells are above zero and cells - 1
  // cannot wrap.
  if (!any) return false;

  const auto cells = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  const double w = std::max(all.x1 - all.x0, 1e-12) / static_cast<double>(cells);
  const double h = std::max(all.y1 - all.y0, 1e-12) / static_cast<double>(cells);
  // The far edge would index one past the end: with 10 cells over 0..100, v = 100 gives 10 and is
  // clamped to 9.
  auto cell = [&](double v, double lo, double step) {
    return std::min(cells - 1, static_cast<std::size_t>(std::max(0.0, (v - lo) / step)));
  };
  std::vector<std::vector<Edge>> grid(cells * cells);
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (!active[r]) continue;
    const overlay::Ring& ring = rings[r];
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const Edge e{r, ring[k], ring[(k + 1) % ring.size()]};
      // An edge enters the cells its box spans, so two edges that meet share the cell holding the
      // meeting point.
      const std::size_t cx0 = cell(std::min(e.a.x, e.b.x), all.x0, w), cx1 = cell(std::max(e.a.x, e.b.x), all.x0, w);
      const std::size_t cy0 = cell(std::min(e.a.y, e.b.y), all.y0, h), cy1 = cell(std::max(e.a.y, e.b.y), all.y0, h);
      for (std::size_t cy = cy0; cy <= cy1; ++cy)
        for (std::size_t cx = cx0; cx <= cx1; ++cx) {
          auto& bucket = grid[cy * cells + cx];
          for (const Edge& o : bucket)
            if (o.ring != r && boxes[o.ring].overlaps(boxes[r]) && segments_meet(o.a, o.b, e.a, e.b)) return true;
          bucket.push_back(e);
        }
    }
  }
  return false;
}

std::optional<model::VectorPath> weld_path(const model::VectorPath& path) {
  const std::vector<overlay::Ring> rings = subpath_rings(path);
  if (!rings_cross(rings)) return std::nullopt;
  // Overlapping rings of the same direction merge; with opposite directions the windings cancel
  // and the overlap becomes a hole.
  model::VectorPath out = boolean::shapes_to_path(overlay::union_rings(rings, overlay::FillRule::NonZero));
  for (const model::SubPath& sp : path.subpaths)
    if (!sp.closed && !sp.anchors.empty()) out.subpaths.push_back(sp);
  return out;
}

// Works in the object's own space, so its transform stays valid. A false return leaves the
// document as it was.
bool weld_self(model::Document& doc, std::uint64_t id) {
  model::Object* o = edit::find_mut(doc, id);
  if (!o || o->image) return false;
  auto welded = weld_path(object_paths::geometry_vector_path(o->geometry));
  if (!welded) return false;
  o->geometry = model::Geometry{std::move(*welded)};
  o->text.reset();
  o->stroke_profile.reset();
  return true;
}

std::optional<std::uint64_t> union_all(model::Document& doc, const std::vector<std::uint64_t>& ids) {
  const std::vector<std::uint64_t> found = existing_once(doc, ids);
  if (found.size() < 2) return std::nullopt;
  std::vector<model::VectorPath> paths;
  for (std::uint64_t id : found) {
    const model::Object& o = *edit::find_object(doc, id);
    model::VectorPath p = object_paths::geometry_vector_path(o.geometry);
    path::apply_affine(p, object_paths::world_transform(o));
    paths.push_back(std::move(p));
  }
  // A copy, because replace_by_result may change the layers, and a reference into them could then
  // dangle.
  const model::Object first = *edit::find_object(doc, found.front());
  return replace_by_result(doc, "Union", boolean::union_paths(paths), first, found);
}

}  // namespace cutting
