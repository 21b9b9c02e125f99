/*
 * Edits the objects and layers of a document in place. Calls name their target by id and look it
 * up afresh; when the lookup yields nothing, they do nothing. Structural edits share one path:
 * locate the object, take it out, insert it elsewhere, then pass the layer it left to
 * drop_if_empty. Inserting and erasing shift indices, so a layer needed afterwards is remembered
 * by id or its index is corrected. A later place in the layer list lies higher in the stack. The
 * last part collects the loose ends of open paths in world coordinates.
 */
#include "zarvik-editor/edit/objects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "document_ops.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"

namespace edit {
namespace {

std::string_view trimmed(std::string_view s) {
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

model::Layer* layer_mut(model::Document& doc, std::uint64_t layer_id) {
  for (auto& l : doc.layers)
    if (l.id == layer_id) return &l;
  return nullptr;
}

std::optional<std::size_t> layer_index(const model::Document& doc, std::uint64_t layer_id) {
  for (std::size_t i = 0; i < doc.layers.size(); ++i)
    if (doc.layers[i].id == layer_id) return i;
  return std::nullopt;
}

// Where a layer goes to lie directly below `before_id`: just before it, or on
// top without one.
std::size_t position_below(const model::Document& doc, std::uint64_t before_id) {
  if (before_id == 0) return doc.layers.size();
  // An id that no layer has counts like 0, so the layer goes on top instead of the move failing.
  return layer_index(doc, before_id).value_or(doc.layers.size());
}

}  // namespace

void set_object_transform(model::Document& doc, std::uint64_t id, const model::Transform& t) {
  model::Object* o = find_mut(doc, id);
  if (!o) return;
  // One NaN or infinity refuses the whole transform, so an object never ends up with a mix of old
  // and new numbers.
  if (!std::all_of(t.begin(), t.end(), [](double v) { return std::isfinite(v); })) return;
  o->transform = t;
}

void translate_object(model::Document& doc, std::uint64_t id, double dx, double dy) {
  auto at = locate(doc, id);
  if (!at || locked_in_place(doc, *at) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  translate(doc.layers[at->layer].objects[at->index], dx, dy);
}

void remove_object(model::Document& doc, std::uint64_t id) {
  auto at = locate(doc, id);
  if (!at) return;
  take_out(doc, *at);
  // The index found before the removal is used again, which relies on take_out leaving an emptied
  // layer in its place.
  drop_if_empty(doc, {at->layer});
}

void set_visible(model::Document& doc, std::uint64_t id, bool visible) {
  if (model::Object* o = find_mut(doc, id)) o->visible = visible;
}

void set_object_locked(model::Document& doc, std::uint64_t id, bool locked) {
  if (model::Object* o = find_mut(doc, id)) o->locked = locked;
}

void set_object_name(model::Document& doc, std::uint64_t id, std::string_view name) {
  name = trimmed(name);
  model::Object* o = find_mut(doc, id);
  // A name of nothing but spaces is empty after trimming and leaves the old name standing.
  if (o && !name.empty()) o->name = std::string(name);
}

void set_object_opacity(model::Document& doc, std::uint64_t id, double opacity) {
  model::Object* o = find_mut(doc, id);
  // NaN has to be caught first because clamp would pass it through. Infinities are fine: they
  // become 0 or 1.
  if (o && !std::isnan(opacity)) o->opacity = std::clamp(opacity, 0.0, 1.0);
}

void set_layer_visible(model::Document& doc, std::uint64_t layer_id, bool visible) {
  if (model::Layer* l = layer_mut(doc, layer_id)) l->visible = visible;
}

void set_layer_locked(model::Document& doc, std::uint64_t layer_id, bool locked) {
  if (model::Layer* l = layer_mut(doc, layer_id)) l->locked = locked;
}

void set_layer_name(model::Document& doc, std::uint64_t layer_id, std::string_view name) {
  name = trimmed(name);
  model::Layer* l = layer_mut(doc, layer_id);
  if (l && !name.empty()) l->name = std::string(name);
}

void move_layer(model::Document& doc, std::uint64_t layer_id, std::uint64_t before_id) {
  auto from = layer_index(doc, layer_id);
  // Naming the layer itself has to end here: once it is erased, its id would not be found and it
  // would jump to the top.
  if (!from || before_id == layer_id) return;
  model::Layer moved = std::move(doc.layers[*from]);
  doc.layers.erase(doc.layers.begin() + static_cast<std::ptrdiff_t>(*from));
  // Looked up after the erase, so the index already fits the shorter list. Moving A before C in A,
  // B, C leaves B, C with C at 1, and inserting at 1 gives B, A, C.
  std::size_t to = position_below(doc, before_id);
  doc.layers.insert(doc.layers.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
}

void move_object(model::Document& doc, std::uint64_t id, std::uint64_t layer_id, std::uint64_t before_id) {
  auto at = locate(doc, id);
  // The target layer is checked before anything is taken out, since an object without a
  // destination would be lost.
  if (!at || before_id == id || !layer_mut(doc, layer_id)) return;
  std::uint64_t source_id = doc.layers[at->layer].id;
  model::Object o = take_out(doc, *at);
  model::Layer* target = layer_mut(doc, layer_id);
  // Without a match this is end(), so a before_id of 0 or one from another layer puts the object
  // last, on top of that layer.
  auto before = std::find_if(target->objects.begin(), target->objects.end(),
                             [&](const model::Object& x) { return before_id != 0 && x.id == before_id; });
  target->objects.insert(before, std::move(o));
  // Done after the insert: an object moved within a layer it has to itself is back by now, so its
  // layer is not empty and stays.
  if (auto source = layer_index(doc, source_id)) drop_if_empty(doc, {*source});
}

void extract_to_top_level(model::Document& doc, std::uint64_t id, std::uint64_t before_id) {
  auto at = locate(doc, id);
  // Only members of a group can be extracted; an object in a plain layer is left where it is.
  if (!at || !doc.layers[at->layer].is_group) return;
  std::uint64_t group_id = doc.layers[at->layer].id;
  model::Object o = take_out(doc, *at);
  insert_own_layer(doc, position_below(doc, before_id), std::move(o));
  // The new layer may have gone in below the group. A group at index 2 is at 3 after an insert at
  // 0, so it is found again by id.
  if (auto group = layer_index(doc, group_id)) drop_if_empty(doc, {*group});
}

std::optional<std::uint64_t> group_objects(model::Document& doc, const std::vector<std::uint64_t>& ids) {
  auto members = existing_in_stack_order(doc, ids);
  if (members.size() < 2) return std::nullopt;
  // The group takes the place of its topmost member, which is the last one because the members
  // come in stack order.
  std::size_t top_layer = locate(doc, members.back())->layer;
  model::Layer group;
  std::vector<std::size_t> sources;
  // Emptied layers stay in the list during this loop, so top_layer and the collected indices
  // remain valid until drop_if_empty runs.
  for (std::uint64_t id : members) {
    auto at = locate(doc, id);
    sources.push_back(at->layer);
    group.objects.push_back(take_out(doc, *at));
  }
  bool top_kept = !doc.layers[top_layer].objects.empty();
  std::sort(sources.begin(), sources.end());
  // Several members can come from one layer, which must be counted once below.
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  auto removed_below = static_cast<std::size_t>(std::count_if(
      sources.begin(), sources.end(), [&](std::size_t l) { return l < top_layer && doc.layers[l].objects.empty(); }));
  drop_if_empty(doc, sources);
  // Layers dropped below pull the place down, and a top layer that survives has the group laid
  // above it. With {a}, {b}, {c, d} and a and c grouped, top_layer is 2, one layer goes and the
  // top one stays: 2 - 1 + 1 = 2, just above {d}.
  std::size_t at = top_layer - removed_below + (top_kept ? 1 : 0);
  group.id = take_id(doc);
  group.name = "Group";
  group.is_group = true;
  doc.layers.insert(doc.layers.begin() + static_cast<std::ptrdiff_t>(std::min(at, doc.layers.size())), std::move(group));
  // The list is one longer now, so size() - 1 is the old size and this is the same index the
  // insert used.
  return doc.layers[std::min(at, doc.layers.size() - 1)].id;
}

void ungroup_layer(model::Document& doc, std::uint64_t layer_id) {
  auto index = layer_index(doc, layer_id);
  if (!index || !doc.layers[*index].is_group) return;
  std::vector<model::Object> objects = std::move(doc.layers[*index].objects);
  doc.layers.erase(doc.layers.begin() + static_cast<std::ptrdiff_t>(*index));
  std::size_t at = *index;
  // Each object takes the next index up, so the stack order holds: two members of a group at 3 go
  // to 3 and 4.
  for (auto& o : objects) insert_own_layer(doc, at++, std::move(o));
}

void convert_text_to_paths(model::Document& doc, std::uint64_t id) {
  // Only the text record goes; the geometry is left as it is.
  if (model::Object* o = find_mut(doc, id)) o->text.reset();
}

void convert_to_path(model::Document& doc, std::uint64_t id) {
  model::Object* o = find_mut(doc, id);
  if (o && std::holds_alternative<model::Primitive>(o->geometry.value))
    o->geometry = model::Geometry{object_paths::geometry_vector_path(o->geometry)};
}

void set_path(model::Document& doc, std::uint64_t id, model::VectorPath path) {
  if (model::Object* o = find_mut(doc, id)) o->geometry = model::Geometry{std::move(path)};
}

namespace {

// Calls `take` with each loose end of `o` until it answers false; false then.
template <typename Take>
bool each_open_end(const model::Object& o, Take take) {
  // A hidden object has nothing to offer but must not stop the caller's walk, hence true.
  if (!o.visible) return true;
  model::VectorPath p = object_paths::geometry_vector_path(o.geometry);
  curve::Affine m = object_paths::world_transform(o);
  for (const auto& sub : p.subpaths) {
    if (sub.closed || sub.anchors.empty()) continue;
    // A subpath with a single anchor gives the same point twice, as its start and as its end.
    for (const auto* a : {&sub.anchors.front(), &sub.anchors.back()})
      if (!take(m * path::to_curve(a->point))) return false;
  }
  return true;
}

}  // namespace

std::vector<double> open_endpoints(const model::Document& doc, std::size_t limit) {
  std::vector<double> out;
  for (const auto& layer : doc.layers) {
    if (!layer.visible) continue;
    for (const auto& o : layer.objects) {
      const bool room = each_open_end(o, [&](curve::Point w) {
        // The list is flat, three numbers to an end: id, x, y. The limit counts ends, so with a
        // limit of 2 the walk stops at the third end, with six numbers in the list.
        if (out.size() / 3 >= limit) return false;
        out.insert(out.end(), {static_cast<double>(o.id), w.x, w.y});
        return true;
      });
      if (!room) return out;
    }
  }
  return out;
}

// Leaves the layer out of account: the object's own visibility counts here, while open_endpoints
// also skips hidden layers.
std::vector<curve::Point> open_ends_of(const model::Object& o) {
  std::vector<curve::Point> out;
  each_open_end(o, [&](curve::Point w) {
    out.push_back(w);
    return true;
  });
  return out;
}

}  // namespace edit
