// The conversions that replace an object by other objects or change what
// paints it: break apart, expand stroke, swap paint.
#include <algorithm>

#include "document_ops.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/stroke_profile.h"
#include "zarvik-editor/edit/objects.h"

namespace edit {
namespace {

// Judges by inner's first anchor alone, which is enough for rings that do not cross. Outer is
// closed on a copy, so the caller's subpath is unchanged.
bool contains(const model::SubPath& outer, const model::SubPath& inner) {
  if (inner.anchors.empty()) return false;
  model::VectorPath ring{{outer}};
  ring.subpaths[0].closed = true;
  return curve::winding(path::to_bezpath(ring), path::to_curve(inner.anchors[0].point)) != 0;
}

// Parts in the order of their first subpath: open subpaths alone, each
// even-depth ring with the odd-depth rings directly inside it.
std::vector<model::VectorPath> parts_of(const model::VectorPath& p) {
  const auto& subs = p.subpaths;
  std::size_t n = subs.size();
  // The number of containers is a ring's depth. An outline A with hole B and an island C inside B
  // have depths 0, 1 and 2, which makes the parts A with B, and C.
  std::vector<std::vector<std::size_t>> containers(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!subs[i].closed) continue;
    for (std::size_t j = 0; j < n; ++j)
      if (j != i && subs[j].closed && contains(subs[j], subs[i])) containers[i].push_back(j);
  }
  // Holes wait for a second pass because a hole may be listed before the ring around it; -1 marks
  // a subpath without a part.
  std::vector<int> part_of(n, -1);
  std::vector<model::VectorPath> parts;
  for (std::size_t i = 0; i < n; ++i) {
    if (subs[i].anchors.empty()) continue;
    if (!subs[i].closed || containers[i].size() % 2 == 0) {
      part_of[i] = static_cast<int>(parts.size());
      parts.push_back({{subs[i]}});
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (part_of[i] >= 0 || subs[i].anchors.empty() || !subs[i].closed) continue;
    // The hole's parent is its container one level up.
    for (std::size_t j : containers[i]) {
      if (containers[j].size() + 1 == containers[i].size() && part_of[j] >= 0) {
        parts[static_cast<std::size_t>(part_of[j])].subpaths.push_back(subs[i]);
        break;
      }
    }
  }
  return parts;
}

}  // namespace

// Fewer than two parts returns an empty list and changes nothing. Otherwise the original's id goes
// away, and the parts copy its style, transform and other fields under new ids.
std::vector<std::uint64_t> break_apart(model::Document& doc, std::uint64_t id) {
  auto at = locate(doc, id);
  if (!at) return {};
  const model::Object& original = doc.layers[at->layer].objects[at->index];
  auto parts = parts_of(object_paths::geometry_vector_path(original.geometry));
  if (parts.size() < 2) return {};
  model::Object source = take_out(doc, *at);
  std::vector<std::uint64_t> ids;
  auto& layer = doc.layers[at->layer];
  // Read before the loop, whose insertions can reallocate doc.layers and leave the reference
  // dangling.
  bool in_group = layer.is_group;
  // In a group the parts take the vacated index onwards. Otherwise they get layers just above the
  // old one: from layer 3 they go in at 4 and 5, and become 3 and 4 if the emptied layer is
  // dropped.
  std::size_t slot = in_group ? at->index : at->layer + 1;
  for (auto& part : parts) {
    model::Object o = source;
    o.id = take_id(doc);
    o.geometry = model::Geometry{std::move(part)};
    ids.push_back(o.id);
    if (in_group) {
      auto& objects = doc.layers[at->layer].objects;
      objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(slot++), std::move(o));
    } else {
      insert_own_layer(doc, slot++, std::move(o));
    }
  }
  // Left until last, since removing the layer earlier would shift the slots still to be filled.
  drop_if_empty(doc, {at->layer});
  return ids;
}

bool expand_stroke(model::Document& doc, std::uint64_t id) {
  auto at = locate(doc, id);
  if (!at) return false;
  model::Object& o = doc.layers[at->layer].objects[at->index];
  if (o.image || !o.style.stroke) return false;
  // Copied because the stroke is reset below before its colour is last read.
  const model::Stroke stroke = *o.style.stroke;
  model::VectorPath outline;
  // A profile with stops takes precedence over the stroke's alignment.
  if (o.stroke_profile && !o.stroke_profile->stops.empty()) {
    outline = stroke_profile::profile_outline(object_paths::geometry_vector_path(o.geometry), *o.stroke_profile,
                                              stroke.width);
  } else {
    auto along = object_paths::aligned_stroke_path(o);
    outline = stroke_profile::profile_outline(along ? *along : object_paths::geometry_vector_path(o.geometry), {},
                                              stroke.width);
  }
  // With no fill to keep, the object itself becomes the outline and keeps its id. With a fill, the
  // outline becomes a second object on top.
  if (!o.style.fill) {
    o.geometry = model::Geometry{std::move(outline)};
    o.style.fill = model::Fill{stroke.color};
    o.style.stroke.reset();
    o.stroke_profile.reset();
    o.text.reset();
    return true;
  }
  model::Object band = new_object(doc, "Stroke", "", model::Geometry{std::move(outline)}, o.transform);
  // The original must be finished with before add_on_top, which can reallocate the layers and
  // invalidate this reference.
  model::Object& original = doc.layers[at->layer].objects[at->index];
  original.style.stroke.reset();
  band.style.fill = model::Fill{stroke.color};
  band.style.stroke.reset();
  band.origin = original.origin;
  add_on_top(doc, std::move(band));
  return true;
}

// Returns how many objects changed; images, unpainted objects and equal colours do not count.
std::uint32_t swap_paint(model::Document& doc, const std::vector<std::uint64_t>& ids) {
  std::uint32_t changed = 0;
  for (std::uint64_t id : existing_in_stack_order(doc, ids)) {
    model::Object& o = *find_mut(doc, id);
    if (o.image) continue;
    auto& fill = o.style.fill;
    auto& stroke = o.style.stroke;
    if (fill && stroke) {
      if (fill->color == stroke->color) continue;
      std::swap(fill->color, stroke->color);
    } else if (fill) {
      // The new stroke has default settings, so swapping twice does not bring back a stroke's
      // width: a red stroke 2 wide becomes a red fill, then a red stroke 0.25 wide.
      stroke = default_stroke(fill->color);
      fill.reset();
    } else if (stroke) {
      fill = model::Fill{stroke->color};
      stroke.reset();
    } else {
      continue;
    }
    ++changed;
  }
  return changed;
}

}  // namespace edit
