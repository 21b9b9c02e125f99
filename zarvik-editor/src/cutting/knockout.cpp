/*
 * Trims overlapping objects against each other. Going through the stack, each outline is limited
 * to the union of the earlier outlines it overlaps, then the later ones are cut out of it, resized
 * by the gap. All work is done on world-space outlines held in Piece, and the document changes
 * only in the last loop. For squares 0..10 and 5..15 with gap 0, the first loses its 5..10 corner
 * and the second shrinks to that corner.
 */
#include "zarvik-editor/cutting/knockout.h"

#include <cmath>
#include <optional>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-editor/cutting/boolean_op.h"
#include "zarvik-editor/cutting/weld.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/render/shadow.h"

namespace cutting {
namespace {

using curve_boolean::Op;

struct Piece {
  std::uint64_t id = 0;
  curve::BezPath outline;
  std::optional<curve::Rect> box;
  curve::BezPath cutter;
  std::optional<curve::Rect> cutter_box;
};

// Boxes that merely touch do not count here: intersecting with a support that shares only an edge
// would leave nothing of the object.
bool overlap_strictly(const std::optional<curve::Rect>& a, const std::optional<curve::Rect>& b) {
  return a && b && a->x0 < b->x1 && b->x0 < a->x1 && a->y0 < b->y1 && b->y0 < a->y1;
}
bool overlap(const std::optional<curve::Rect>& a, const std::optional<curve::Rect>& b) {
  return a && b && a->x0 <= b->x1 && b->x0 <= a->x1 && a->y0 <= b->y1 && b->y0 <= a->y1;
}

curve::BezPath clean_area(const model::Object& o) {
  model::VectorPath world = object_paths::geometry_vector_path(o.geometry);
  path::apply_affine(world, object_paths::world_transform(o));
  if (auto welded = weld_path(world)) world = std::move(*welded);
  return path::to_bezpath(world);
}

// Needs at least one part, as it starts from the first.
curve::BezPath united(const std::vector<const curve::BezPath*>& parts) {
  curve::BezPath all = *parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) all = combine(all, *parts[i], Op::unite);
  return all;
}

}  // namespace

std::vector<std::uint64_t> knockout(model::Document& doc, const std::vector<std::uint64_t>& ids, double gap) {
  const std::vector<std::uint64_t> stack = edit::existing_in_stack_order(doc, ids);
  if (stack.size() < 2) return {};
  if (!std::isfinite(gap)) gap = 0;

  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    Piece p;
    p.id = stack[i];
    p.outline = clean_area(*edit::find_object(doc, stack[i]));
    p.box = curve::bounding_box(p.outline);
    // The first piece has nothing before it to cut, so it gets no cutter.
    if (i > 0) {
      p.cutter = gap == 0 ? p.outline
                          : path::to_bezpath(shadow::grown(path::from_bezpath(p.outline), gap));
      p.cutter_box = curve::bounding_box(p.cutter);
    }
    pieces.push_back(std::move(p));
  }

  // Every result is worked out from the first outlines before any is stored.
  std::vector<std::optional<curve::BezPath>> results(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::vector<const curve::BezPath*> supports, cutters;
    for (std::size_t j = 0; j < i; ++j)
      if (overlap_strictly(pieces[j].box, pieces[i].box)) supports.push_back(&pieces[j].outline);
    for (std::size_t j = i + 1; j < pieces.size(); ++j)
      if (overlap(pieces[j].cutter_box, pieces[i].box)) cutters.push_back(&pieces[j].cutter);
    if (supports.empty() && cutters.empty()) continue;
    curve::BezPath r = pieces[i].outline;
    if (!supports.empty()) r = combine(r, united(supports), Op::intersect);
    if (!cutters.empty() && !curve::segments(r).empty()) r = combine(r, united(cutters), Op::subtract);
    results[i] = std::move(r);
  }

  std::vector<std::uint64_t> kept;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Fetched again on each pass, since a removal may move the other objects.
    model::Object* o = edit::find_mut(doc, pieces[i].id);
    // An image is left unchanged, though its outline has already supported and cut the others.
    if (o->image) {
      kept.push_back(pieces[i].id);
      continue;
    }
    if (results[i] && curve::segments(*results[i]).empty()) {
      edit::remove_object(doc, pieces[i].id);
      continue;
    }
    if (results[i]) {
      o->geometry = model::Geometry{path::from_bezpath(*results[i])};
      // The new outline is already in world coordinates, so keeping the old transform would apply
      // it twice.
      o->transform = model::kIdentity;
      o->text.reset();
      o->stroke_profile.reset();
    }
    kept.push_back(pieces[i].id);
  }
  return kept;
}

}  // namespace cutting
