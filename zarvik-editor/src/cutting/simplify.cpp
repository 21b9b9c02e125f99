#include "zarvik-editor/cutting/simplify.h"

#include <cmath>
#include <utility>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/simplify.h"

namespace cutting {

bool simplify_object(model::Document& doc, std::uint64_t id, double tolerance, bool smooth) {
  model::Object* o = edit::find_mut(doc, id);
  // A tolerance of 0 would keep every flattened point and turn curves into
  // dense polylines, the opposite of what was asked.
  if (!o || o->image || !std::isfinite(tolerance) || !(tolerance > 0)) return false;
  const model::VectorPath old = object_paths::geometry_vector_path(o->geometry);
  model::VectorPath p = simplify::simplify_path(old, tolerance, smooth);
  bool any = false;
  for (const model::SubPath& s : p.subpaths) any = any || !s.anchors.empty();
  if (!any || p == old) return false;
  o->geometry = model::Geometry{std::move(p)};
  o->text.reset();
  o->stroke_profile.reset();
  return true;
}

}  // namespace cutting
