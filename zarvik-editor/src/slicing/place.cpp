/*
 * Adds the contours and the silhouette to the document as separate objects without a fill, sharing
 * one offset and one origin, and returns their ids.
 */
#include "zarvik-editor/slicing/place.h"

#include "../edit/document_ops.h"
#include "zarvik-core/geom/path.h"

namespace slicing {

std::vector<std::uint64_t> place_model_paths(model::Document& doc, const model::VectorPath& contours,
                                             const model::VectorPath& silhouette, double x, double y,
                                             const model::Origin& origin) {
  std::vector<std::uint64_t> ids;
  const model::Transform at{1, 0, 0, 1, edit::finite_or_zero(x), edit::finite_or_zero(y)};
  auto add = [&](const char* name, const model::VectorPath& p) {
    // An empty path makes no object, so the caller may get two ids, one or none.
    if (path::is_empty(p)) return;
    model::Object o = edit::new_object(doc, name, "model", model::Geometry{p}, at);
    o.style.fill.reset();
    o.origin = origin;
    ids.push_back(edit::add_on_top(doc, std::move(o)));
  };
  add("Contours", contours);
  add("Silhouette", silhouette);
  return ids;
}

}  // namespace slicing
