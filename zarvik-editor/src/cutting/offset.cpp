/*
 * Adds an offset outline of an existing object to the document as a new, unfilled object on top.
 * The source's world path is offset, optionally stripped of its holes, and stored with the
 * source's stroke or a default one.
 */
#include "zarvik-editor/cutting/offset.h"

#include <cmath>
#include <utility>
#include <vector>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/offset.h"
#include "zarvik-core/geom/path.h"

namespace cutting {
namespace {

constexpr std::uint8_t kRoundJoin = 0, kMiterJoin = 1, kBevelJoin = 2;

// Splits the path into shapes with holes, drops the holes and joins what is left, so only outer
// contours remain.
model::VectorPath outer_outlines(const model::VectorPath& path) {
  std::vector<overlay::Shape> shapes;
  boolean::append_path_shapes(path, shapes);
  for (overlay::Shape& s : shapes) s.holes.clear();
  return boolean::shapes_to_path(shapes);
}

bool has_anchor(const model::VectorPath& p) {
  for (const model::SubPath& s : p.subpaths)
    if (!s.anchors.empty()) return true;
  return false;
}

}  // namespace

std::uint8_t offset_join_code(std::string_view join) {
  if (join == "miter") return kMiterJoin;
  if (join == "bevel") return kBevelJoin;
  // Unknown join names fall back to round rather than failing.
  return kRoundJoin;
}

std::optional<std::uint64_t> offset_object(model::Document& doc, std::uint64_t id, double distance,
                                           std::string_view join, bool blackout) {
  const model::Object* src = edit::find_object(doc, id);
  if (!src || !std::isfinite(distance) || distance == 0) return std::nullopt;
  const model::VectorPath world = path::from_bezpath(object_paths::world_path(*src));
  model::VectorPath grown = offset::offset_path(world, distance, offset_join_code(join));
  if (blackout) grown = outer_outlines(grown);
  // An offset that leaves no anchors adds nothing to the document.
  if (!has_anchor(grown)) return std::nullopt;
  model::Object o = edit::new_object(doc, "Offset", "", model::Geometry{std::move(grown)});
  o.style.fill.reset();
  // `src` points into `doc`, so its style and origin are read before add_on_top changes the
  // document.
  o.style.stroke = src->style.stroke ? *src->style.stroke : edit::default_stroke();
  o.origin = src->origin;
  return edit::add_on_top(doc, std::move(o));
}

}  // namespace cutting
