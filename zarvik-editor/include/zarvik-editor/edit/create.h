#pragma once
// Adding objects to the live document: shapes, text, images, pen paths,
// marker strokes, pasted copies; and the eraser. Each new object takes the
// next id and its own new layer on top the id after it. Nothing here records
// history: the caller's commit makes the undo step.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/project.h"

namespace edit {

// Sizes that are not finite are stored as 0.
std::uint64_t add_rect(model::Document& doc, double x, double y, double w, double h);
std::uint64_t add_rounded_rect(model::Document& doc, double x, double y, double w, double h, double r);
std::uint64_t add_ellipse(model::Document& doc, double cx, double cy, double rx, double ry);
std::uint64_t add_line(model::Document& doc, double x1, double y1, double x2, double y2);
std::uint64_t add_polygon(model::Document& doc, double cx, double cy, double sides, double r);
std::uint64_t add_star(model::Document& doc, double cx, double cy, double points, double r1, double r2);
// `angle` in radians turns the arrow about (x, y); the head angle is in
// degrees, as the primitive keeps it.
std::uint64_t add_arrow(model::Document& doc, double x, double y, double angle, double length, double shaft_width,
                        double head_length, double head_width, double head_angle);

// Path data read into a document path, or the path reader's sentence.
kv::Result<model::VectorPath> read_path_data(std::string_view d);

std::uint64_t add_text(model::Document& doc, double x, double y, model::TextMeta meta, model::VectorPath outline);
// False for an unknown id.
bool update_text(model::Document& doc, std::uint64_t id, model::TextMeta meta, model::VectorPath outline);
std::uint64_t add_image(model::Document& doc, double x, double y, double w, double h, std::string href,
                        model::Origin origin, std::optional<model::VectorPath> clip = std::nullopt);

// Pen paths, in the object's frame. Unknown ids and indices do nothing.
std::uint64_t create_path(model::Document& doc);
std::optional<std::uint32_t> path_start_subpath(model::Document& doc, std::uint64_t id, double x, double y);
void path_append_anchor(model::Document& doc, std::uint64_t id, std::uint32_t subpath, double x, double y);
void path_close_subpath(model::Document& doc, std::uint64_t id, std::uint32_t subpath);

// `points` is a flat x, y list in document coordinates. None for a diameter
// not above 0, no points or an empty outline.
std::optional<std::uint64_t> marker_stroke(model::Document& doc, const std::vector<double>& points, double diameter,
                                           std::string_view color, double smoothing);
// Cuts the eraser's band out of every filled, visible, unlocked object it
// touches; true when something changed.
bool erase_stroke(model::Document& doc, const std::vector<double>& points, double diameter, double smoothing);

// Clipboard text: the listed objects as a JSON array, bottom first.
std::string copy_objects(const model::Document& doc, const std::vector<std::uint64_t>& ids);
// Copies of the objects of a clipboard text moved by (dx, dy), each with a
// fresh id in a new layer on top; anything but an array of objects adds none.
std::vector<std::uint64_t> paste_objects(model::Document& doc, std::string_view text, double dx, double dy);

}  // namespace edit
