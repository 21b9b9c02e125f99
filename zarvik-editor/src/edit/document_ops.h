#pragma once
// The small document moves every edit is made of: finding an object's
// place, handing out ids, adding an object in a layer of its own, dropping
// emptied layers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/shape.h"
#include "zarvik-core/model/project.h"

namespace edit {

struct Place {
  std::size_t layer = 0;
  std::size_t index = 0;
};

inline constexpr model::Color kDefaultFill{0xcc, 0xcc, 0xcc, 255};
inline constexpr model::Color kBlack{0, 0, 0, 255};
inline constexpr double kDefaultStrokeWidth = 0.25;

inline double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

std::optional<Place> locate(const model::Document& doc, std::uint64_t id);
model::Object* find_mut(model::Document& doc, std::uint64_t id);
const model::Object* find_object(const model::Document& doc, std::uint64_t id);
// The object and whether it or its layer is locked.
bool locked_in_place(const model::Document& doc, const Place& at);

// The counter's id, moving it on (it stays put at the last id).
std::uint64_t take_id(model::Document& doc);

// The object's path for a node edit that `fits` accepts (its indices in
// range). A primitive is made its path only then, so an edit that does
// nothing leaves it as it was.
template <class Fits>
model::VectorPath* editable_path(model::Document& doc, std::uint64_t id, Fits fits) {
  model::Object* o = find_mut(doc, id);
  if (!o) return nullptr;
  if (const auto* prim = std::get_if<model::Primitive>(&o->geometry.value)) {
    model::VectorPath p = shape::primitive_path(*prim);
    if (!fits(p)) return nullptr;
    o->geometry = model::Geometry{std::move(p)};
  }
  auto* path = &std::get<model::VectorPath>(o->geometry.value);
  return fits(*path) ? path : nullptr;
}

inline model::VectorPath* path_with_subpath(model::Document& doc, std::uint64_t id, std::uint32_t subpath) {
  return editable_path(doc, id, [&](const model::VectorPath& p) { return subpath < p.subpaths.size(); });
}

// Black, 0.25 px, butt, miter, centred, solid, in the given colour.
model::Stroke default_stroke(model::Color color = kBlack);
// A new object with the defaults of a drawn object: the next id, the default
// fill and stroke, a `drawn` origin naming the tool.
model::Object new_object(model::Document& doc, std::string name, std::string_view tool, model::Geometry geometry,
                         model::Transform transform = model::kIdentity);
// Puts the object in a new layer of its own on top; returns its id.
std::uint64_t add_on_top(model::Document& doc, model::Object object);
// A layer for the object (named after it, visible, unlocked, opacity 1)
// with the next id, inserted at `at` in the stack.
void insert_own_layer(model::Document& doc, std::size_t at, model::Object object);

// Takes the object out of its layer; the layer stays even when emptied.
model::Object take_out(model::Document& doc, const Place& at);
// Removes the layers at these stack positions when they hold nothing.
void drop_if_empty(model::Document& doc, std::vector<std::size_t> layers);

// Ids as the page lists them, each existing object once, in stacking order
// (bottom first).
std::vector<std::uint64_t> existing_in_stack_order(const model::Document& doc, const std::vector<std::uint64_t>& ids);

// A drop or block shadow's offset; (0, 0) for a cast one.
curve::Point shadow_offset(const model::ShadowKind& kind);

// The same object moved by (dx, dy) in world space.
void translate(model::Object& o, double dx, double dy);

}  // namespace edit
