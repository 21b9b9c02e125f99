/*
 * Makes new objects from plain numbers and puts them on top of the stack, and also builds pen
 * paths step by step and copies or pastes objects as JSON. Shapes pass through new_object for an
 * id and default paint, then add_on_top gives them a layer. Non-finite numbers become 0 on the way
 * in, so they do not reach the document. A pen path needs create_path first, then
 * path_start_subpath, whose index the append and close calls take.
 */
#include "zarvik-editor/edit/create.h"

#include <algorithm>
#include <cmath>

#include "document_ops.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/shape.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-core/svg/svgpath.h"

namespace edit {
namespace {

model::Geometry primitive(auto value) { return model::Geometry{model::Primitive{std::move(value)}}; }

// A pure move: shapes keep their size in the geometry and their position in the transform, so
// moving one leaves its geometry alone.
model::Transform translation(double x, double y) { return {1, 0, 0, 1, finite_or_zero(x), finite_or_zero(y)}; }

std::uint64_t add_shape(model::Document& doc, std::string name, std::string_view tool, model::Geometry geometry,
                        model::Transform transform) {
  return add_on_top(doc, new_object(doc, std::move(name), tool, std::move(geometry), transform));
}

// Sets the point alone; the anchor's other fields keep their defaults.
model::Anchor corner(double x, double y) {
  model::Anchor a;
  a.point = {finite_or_zero(x), finite_or_zero(y)};
  return a;
}

// Drops the fraction, so 5.9 gives 5, and turns NaN or infinity into 0. Unlike the array counts it
// has no bound of its own, as nothing here loops over it.
std::uint32_t count_of(double v) { return kv::saturate_cast<std::uint32_t>(std::trunc(finite_or_zero(v))); }

}  // namespace

std::uint64_t add_rect(model::Document& doc, double x, double y, double w, double h) {
  return add_shape(doc, "Rectangle", "rectangle", primitive(model::primitive::Rect{finite_or_zero(w), finite_or_zero(h)}),
                   translation(x, y));
}

std::uint64_t add_rounded_rect(model::Document& doc, double x, double y, double w, double h, double r) {
  return add_shape(doc, "Rounded Rectangle", "rounded_rectangle",
                   primitive(model::primitive::RoundedRect{finite_or_zero(w), finite_or_zero(h), finite_or_zero(r)}),
                   translation(x, y));
}

// The transform carries the centre, so the ellipse's local origin is its middle, not a corner.
std::uint64_t add_ellipse(model::Document& doc, double cx, double cy, double rx, double ry) {
  return add_shape(doc, "Ellipse", "ellipse", primitive(model::primitive::Ellipse{finite_or_zero(rx), finite_or_zero(ry)}),
                   translation(cx, cy));
}

std::uint64_t add_line(model::Document& doc, double x1, double y1, double x2, double y2) {
  // Unlike the other shapes, a line holds its end points in document coordinates and gets the
  // identity transform.
  model::primitive::Line line{{finite_or_zero(x1), finite_or_zero(y1)}, {finite_or_zero(x2), finite_or_zero(y2)}};
  return add_shape(doc, "Line", "line", primitive(line), model::kIdentity);
}

std::uint64_t add_polygon(model::Document& doc, double cx, double cy, double sides, double r) {
  return add_shape(doc, "Polygon", "polygon", primitive(model::primitive::Polygon{count_of(sides), finite_or_zero(r)}),
                   translation(cx, cy));
}

std::uint64_t add_star(model::Document& doc, double cx, double cy, double points, double r1, double r2) {
  return add_shape(doc, "Star", "star",
                   primitive(model::primitive::Star{count_of(points), finite_or_zero(r1), finite_or_zero(r2)}),
                   translation(cx, cy));
}

std::uint64_t add_arrow(model::Document& doc, double x, double y, double angle, double length, double shaft_width,
                        double head_length, double head_width, double head_angle) {
  model::primitive::Arrow arrow{finite_or_zero(length), finite_or_zero(shaft_width), finite_or_zero(head_length),
                                finite_or_zero(head_width), finite_or_zero(head_angle)};
  double a = finite_or_zero(angle);
  double c = std::cos(a), s = std::sin(a);
  // A rotation by the angle in radians, then a move of the local origin to (x, y). At pi/2, c is 0
  // and s is 1, so local (1, 0) points along (0, 1).
  return add_shape(doc, "Arrow", "arrow", primitive(arrow), {c, s, -s, c, finite_or_zero(x), finite_or_zero(y)});
}

kv::Result<model::VectorPath> read_path_data(std::string_view d) {
  // A parse error returns from here to the caller, and no document is involved.
  KV_TRY(curve::BezPath bez, svgpath::parse(d));
  return path::from_bezpath(bez);
}

// The outline is given relative to (x, y), which goes into the transform. Meta and outline are
// stored side by side and not compared, so the caller must pass a matching pair.
std::uint64_t add_text(model::Document& doc, double x, double y, model::TextMeta meta, model::VectorPath outline) {
  model::Object o = new_object(doc, "Text", "", model::Geometry{std::move(outline)}, translation(x, y));
  o.style.fill = model::Fill{kBlack};
  o.text = std::move(meta);
  o.origin = model::Origin{model::Origin::Text{}};
  return add_on_top(doc, std::move(o));
}

// Replaces the text and its outline together so that they stay in step; id, position, style and
// origin are kept.
bool update_text(model::Document& doc, std::uint64_t id, model::TextMeta meta, model::VectorPath outline) {
  model::Object* o = find_mut(doc, id);
  if (!o) return false;
  o->text = std::move(meta);
  o->geometry = model::Geometry{std::move(outline)};
  return true;
}

std::uint64_t add_image(model::Document& doc, double x, double y, double w, double h, std::string href,
                        model::Origin origin, std::optional<model::VectorPath> clip) {
  w = finite_or_zero(w), h = finite_or_zero(h);
  // A clip replaces the rectangle as the geometry, while the image reference below still records
  // the full w and h.
  model::Geometry geometry = clip ? model::Geometry{std::move(*clip)} : primitive(model::primitive::Rect{w, h});
  model::Object o = new_object(doc, "Image", "", std::move(geometry), translation(x, y));
  // Clears the default fill and stroke that new_object gave.
  o.style = {};
  o.image = model::ImageRef{std::move(href), w, h};
  o.origin = std::move(origin);
  return add_on_top(doc, std::move(o));
}

std::uint64_t create_path(model::Document& doc) {
  // Starts with no subpaths, so appending does nothing until path_start_subpath has added one.
  model::Object o = new_object(doc, "Path", "pen", model::Geometry{model::VectorPath{}});
  o.style.fill.reset();
  return add_on_top(doc, std::move(o));
}

namespace {

}  // namespace

std::optional<std::uint32_t> path_start_subpath(model::Document& doc, std::uint64_t id, double x, double y) {
  // Accepts whatever path is there, so a primitive is turned into a path even on its first added
  // subpath. Nothing is returned when the id does not exist.
  model::VectorPath* p = editable_path(doc, id, [](const model::VectorPath&) { return true; });
  if (!p) return std::nullopt;
  p->subpaths.push_back({{corner(x, y)}, false});
  return static_cast<std::uint32_t>(p->subpaths.size() - 1);
}

void path_append_anchor(model::Document& doc, std::uint64_t id, std::uint32_t subpath, double x, double y) {
  // An unknown id or an index out of range leaves the document alone, and a primitive stays a
  // primitive unless the index fits its path.
  model::VectorPath* p = path_with_subpath(doc, id, subpath);
  if (!p) return;
  p->subpaths[subpath].anchors.push_back(corner(x, y));
}

void path_close_subpath(model::Document& doc, std::uint64_t id, std::uint32_t subpath) {
  model::VectorPath* p = path_with_subpath(doc, id, subpath);
  if (!p) return;
  // Sets the flag without adding an anchor, so the last anchor need not repeat the first.
  p->subpaths[subpath].closed = true;
}

std::string copy_objects(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  std::vector<model::Object> out;
  // Stacking order rather than the order of the ids, so that pasting from bottom to top restores
  // who covers whom.
  for (std::uint64_t id : existing_in_stack_order(doc, ids)) {
    auto at = locate(doc, id);
    out.push_back(doc.layers[at->layer].objects[at->index]);
  }
  return json::to_json_compact(out);
}

std::vector<std::uint64_t> paste_objects(model::Document& doc, std::string_view text, double dx, double dy) {
  auto objects = json::from_json<std::vector<model::Object>>(text);
  // Text that does not parse pastes nothing; the document is first touched after this check.
  if (!objects.ok()) return {};
  dx = finite_or_zero(dx), dy = finite_or_zero(dy);
  std::vector<std::uint64_t> ids;
  for (auto& o : *objects) {
    // The ids in the text belong to the copied objects, which may still be in the document, so new
    // ones keep ids distinct.
    o.id = take_id(doc);
    translate(o, dx, dy);
    ids.push_back(add_on_top(doc, std::move(o)));
  }
  return ids;
}

}  // namespace edit
