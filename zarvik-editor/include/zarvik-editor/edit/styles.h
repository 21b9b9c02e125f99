#pragma once
// Paint and effects of an object: fill and stroke, the width profile, arrow
// parameters, shadow, line fill, extrusion and cutter settings, and the
// bakes that turn an effect into objects of its own. Unknown ids and colour
// texts that do not parse change nothing; numbers that are not finite are
// ignored.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "zarvik-core/model/project.h"
#include "zarvik-editor/editor/editor.h"

namespace edit {

void set_fill(model::Document& doc, std::uint64_t id, std::string_view color);
void clear_fill(model::Document& doc, std::uint64_t id);
// A fresh stroke: butt, miter, centred, solid.
void set_stroke(model::Document& doc, std::uint64_t id, std::string_view color, double width);
// Adds a default 0.25 px stroke of that colour when there is none.
void set_stroke_color(model::Document& doc, std::uint64_t id, std::string_view color);
void set_stroke_width(model::Document& doc, std::uint64_t id, double width);
// "inside", "outside", anything else centred.
void set_stroke_align(model::Document& doc, std::uint64_t id, std::string_view align);
void set_stroke_dash(model::Document& doc, std::uint64_t id, std::vector<double> lengths);
std::vector<double> stroke_dash(const model::Document& doc, std::uint64_t id);
void clear_stroke(model::Document& doc, std::uint64_t id);

// Width profile stops.
inline constexpr double kStopMergeDistance = 0.02;
const model::StrokeProfile* stroke_profile(const model::Document& doc, std::uint64_t id);
void clear_stroke_profile(model::Document& doc, std::uint64_t id);
void set_stroke_profile_stop(model::Document& doc, std::uint64_t id, double subpath, double t, double width);
void remove_stroke_profile_stop(model::Document& doc, std::uint64_t id, double index);
struct ProfileHit {
  std::uint32_t subpath = 0;
  double t = 0;
  double x = 0, y = 0;
  double dist = 0;
};
// The outline point nearest (x, y) in the object's frame; t counts each
// segment of the subpath as an equal share, as the stops do.
std::optional<ProfileHit> stroke_profile_nearest(const model::Document& doc, std::uint64_t id, double x, double y);
std::optional<curve::Point> stroke_profile_point(const model::Document& doc, std::uint64_t id, double subpath,
                                                 double t);

// Arrow primitives.
const model::primitive::Arrow* object_arrow(const model::Document& doc, std::uint64_t id);
bool set_object_arrow(model::Document& doc, std::uint64_t id, const model::primitive::Arrow& arrow);

// Shadows.
bool set_object_shadow(model::Document& doc, std::uint64_t id, const model::ShadowMeta& shadow);
void clear_object_shadow(model::Document& doc, std::uint64_t id);
// "drop", "block" or "cast"; false for other text or an unknown id.
bool set_shadow_kind(model::Document& doc, std::uint64_t id, std::string_view kind);
std::optional<curve::Point> shadow_handle(const model::Document& doc, std::uint64_t id);
bool set_shadow_from_handle(model::Document& doc, std::uint64_t id, double x, double y);
std::optional<std::uint64_t> bake_shadow(model::Document& doc, std::uint64_t id);

// Line fills.
bool set_object_hatch(model::Document& doc, std::uint64_t id, const model::HatchMeta& hatch);
void clear_object_hatch(model::Document& doc, std::uint64_t id);
std::uint32_t hatch_line_count(const model::Document& doc, std::uint64_t id);
std::optional<std::uint64_t> bake_hatch(model::Document& doc, std::uint64_t id);
// The strokes the settings make inside a w x h rectangle as path data;
// empty unless both sizes are finite and above 0.
std::string hatch_preview(const model::HatchMeta& hatch, double w, double h);

// Extrusion; the bake takes the faces the current camera shows.
bool set_object_extrude(model::Document& doc, std::uint64_t id, const model::ExtrudeMeta& extrude);
void clear_object_extrude(model::Document& doc, std::uint64_t id);
std::vector<std::uint64_t> bake_extrude(editor::Editor& ed, std::uint64_t id);

// Cutter settings: roles other than "draw" and "ignore" cut; values that
// are missing or not finite are stored as absent.
void set_object_plot(model::Document& doc, std::uint64_t id, std::string_view role, double force, double speed,
                     double passes, double head);
void clear_object_plot(model::Document& doc, std::uint64_t id);

}  // namespace edit
