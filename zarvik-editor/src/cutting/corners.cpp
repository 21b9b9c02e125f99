/*
 * Finds the corners of an object's path and reshapes chosen ones. Corners travel as pairs of
 * subpath index and anchor index; corner_list flattens them to plain numbers and corner_pairs
 * turns such a list back into pairs. shape_corners does the editing, and round_all_corners feeds
 * it every corner that can be found.
 */
#include "zarvik-editor/cutting/corners.h"

#include <cmath>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"

namespace cutting {
namespace {

corner::Selection all_corners(const model::VectorPath& p) {
  corner::Selection out;
  for (std::size_t s = 0; s < p.subpaths.size(); ++s) {
    const model::SubPath& sp = p.subpaths[s];
    const auto segs = corner::subpath_segments(sp);
    for (std::size_t i = 0; i < sp.anchors.size(); ++i)
      if (corner::corner_at(sp.anchors.size(), sp.closed, segs, i)) out.emplace_back(s, i);
  }
  return out;
}

// The edited path has to go back through the inverse, so a transform that flattens the object, or
// holds a non-finite value, is refused.
bool usable_transform(const curve::Affine& m) {
  const double det = m.determinant();
  return std::isfinite(det) && std::fabs(det) >= 1e-12;
}

}  // namespace

std::vector<double> corner_list(const model::Document& doc, std::uint64_t id) {
  const model::Object* o = edit::find_object(doc, id);
  if (!o) return {};
  std::vector<double> out;
  for (const auto& [s, a] : all_corners(object_paths::geometry_vector_path(o->geometry)))
    out.insert(out.end(), {static_cast<double>(s), static_cast<double>(a)});
  return out;
}

corner::Selection corner_pairs(const std::vector<double>& flat) {
  corner::Selection out;
  // Only whole numbers from 0 to below 2^32 pass, as converting a negative or NaN value to an
  // index would be undefined. A bad number discards its pair alone, and an unpaired last number is
  // ignored: {0, 1.5, 0, 3, 7} gives just (0, 3).
  auto index = [](double v) { return std::isfinite(v) && v >= 0 && v < 4294967296.0 && std::floor(v) == v; };
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
    if (index(flat[i]) && index(flat[i + 1]))
      out.emplace_back(static_cast<std::size_t>(flat[i]), static_cast<std::size_t>(flat[i + 1]));
  return out;
}

std::size_t shape_corners(model::Document& doc, std::uint64_t id, const corner::Selection& corners,
                          corner::CornerStyle style, double size) {
  model::Object* o = edit::find_mut(doc, id);
  if (!o || o->image || corners.empty() || !std::isfinite(size) || !(size > 0)) return 0;
  const curve::Affine m = object_paths::world_transform(*o);
  if (!usable_transform(m)) return 0;
  model::VectorPath p = object_paths::geometry_vector_path(o->geometry);
  // The size is measured in world units, so the work happens there: on an object scaled by 2, size
  // 10 spans 5 of its own units. The object is written only after a corner has really changed.
  path::apply_affine(p, m);
  const std::size_t changed = corner::round_corners(p, corners, style, size);
  if (changed == 0) return 0;
  path::apply_affine(p, curve::inverse(m));
  o->geometry = model::Geometry{std::move(p)};
  o->text.reset();
  o->stroke_profile.reset();
  return changed;
}

bool round_all_corners(model::Document& doc, std::uint64_t id, double size) {
  const model::Object* o = edit::find_object(doc, id);
  if (!o) return false;
  const corner::Selection all = all_corners(object_paths::geometry_vector_path(o->geometry));
  return shape_corners(doc, id, all, corner::CornerStyle::round, size) > 0;
}

}  // namespace cutting
