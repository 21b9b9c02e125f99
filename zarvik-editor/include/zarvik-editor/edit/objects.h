#pragma once
// Edits of objects and layers as wholes: transform, flags, names, opacity,
// stacking, groups, and the conversions of an object's geometry. Unknown
// ids do nothing; numbers that are not finite are ignored.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/project.h"

namespace edit {

void set_object_transform(model::Document& doc, std::uint64_t id, const model::Transform& t);
// Nothing when the object or its layer is locked.
void translate_object(model::Document& doc, std::uint64_t id, double dx, double dy);
// The object goes, and its layer with it when emptied.
void remove_object(model::Document& doc, std::uint64_t id);
void set_visible(model::Document& doc, std::uint64_t id, bool visible);
void set_object_locked(model::Document& doc, std::uint64_t id, bool locked);
// Surrounding white space trimmed; a blank name keeps the old one.
void set_object_name(model::Document& doc, std::uint64_t id, std::string_view name);
void set_object_opacity(model::Document& doc, std::uint64_t id, double opacity);

void set_layer_visible(model::Document& doc, std::uint64_t layer_id, bool visible);
void set_layer_locked(model::Document& doc, std::uint64_t layer_id, bool locked);
void set_layer_name(model::Document& doc, std::uint64_t layer_id, std::string_view name);

// Stacking is kept bottom first: "below before_id" is just before it, and
// no before_id (0) is on top.
void move_layer(model::Document& doc, std::uint64_t layer_id, std::uint64_t before_id);
void move_object(model::Document& doc, std::uint64_t id, std::uint64_t layer_id, std::uint64_t before_id);
void extract_to_top_level(model::Document& doc, std::uint64_t id, std::uint64_t before_id);
// The group layer's id; none with fewer than two existing objects.
std::optional<std::uint64_t> group_objects(model::Document& doc, const std::vector<std::uint64_t>& ids);
void ungroup_layer(model::Document& doc, std::uint64_t layer_id);

void convert_text_to_paths(model::Document& doc, std::uint64_t id);
void convert_to_path(model::Document& doc, std::uint64_t id);
// The ids of the parts; empty when there were fewer than two.
std::vector<std::uint64_t> break_apart(model::Document& doc, std::uint64_t id);
bool expand_stroke(model::Document& doc, std::uint64_t id);
void set_path(model::Document& doc, std::uint64_t id, model::VectorPath path);
// The number of objects whose paint changed.
std::uint32_t swap_paint(model::Document& doc, const std::vector<std::uint64_t>& ids);

// id, x, y of both ends of every open subpath of the visible objects, in
// world coordinates and document order; at most `limit` ends.
std::vector<double> open_endpoints(const model::Document& doc, std::size_t limit);
// The ends `open_endpoints` lists for one object (of a visible layer), in
// its order.
std::vector<curve::Point> open_ends_of(const model::Object& o);

}  // namespace edit
