/*
 * Turns the objects of an editor's document into JSON items that a page can draw, with path data,
 * paint, stroke and opacity worked out beforehand. The whole document gives an array in drawing
 * order, and a single object can be written alone by the same function. Images appear only as a
 * hash of their href, and a separate lookup turns that hash back into the href.
 */
#include "zarvik-core/render_items.h"

#include <algorithm>
#include <cmath>

#include "zarvik-core/json.h"
#include "zarvik-core/object_paths.h"
#include "zarvik-core/path.h"
#include "zarvik-core/sha256.h"
#include "zarvik-core/svgpath.h"

namespace render_items {
namespace {

void num(std::string& out, double v) {
  // JSON has no NaN or infinities; the page reads null as "not a number".
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  svgpath::append_number(out, v);
}

void str(std::string& out, std::string_view s) { out += json::to_json_compact(std::string(s)); }

// These names are written between quotes without escaping, so they must stay plain words.
const char* cap_name(model::StrokeCap c) {
  switch (c) {
    case model::StrokeCap::Round: return "round";
    case model::StrokeCap::Square: return "square";
    default: return "butt";
  }
}
const char* join_name(model::StrokeJoin j) {
  switch (j) {
    case model::StrokeJoin::Round: return "round";
    case model::StrokeJoin::Bevel: return "bevel";
    default: return "miter";
  }
}
const char* align_name(model::StrokeAlign a) {
  switch (a) {
    case model::StrokeAlign::Inside: return "inside";
    case model::StrokeAlign::Outside: return "outside";
    default: return "center";
  }
}

// An odd list is doubled; all lengths 0 or less mean a solid line.
std::vector<double> normalized_dash(const std::vector<double>& dash) {
  if (std::none_of(dash.begin(), dash.end(), [](double d) { return d > 0; })) return {};
  std::vector<double> out = dash;
  // Copies from dash and not from out, since a vector must not insert a range of its own elements.
  // A list of 5, 3, 2 becomes 5, 3, 2, 5, 3, 2.
  if (out.size() % 2 == 1) out.insert(out.end(), dash.begin(), dash.end());
  return out;
}

// A subpath with a single anchor encloses nothing, so it does not count as something to fill.
bool has_segment(const model::VectorPath& p) {
  for (const auto& sub : p.subpaths)
    if (sub.anchors.size() >= 2) return true;
  return false;
}

void write_item(std::string& out, const model::Object& o, double layer_opacity) {
  auto outline = object_paths::geometry_vector_path(o.geometry);
  std::string d = path::to_svg_data(outline);
  out += "{\"id\":";
  num(out, static_cast<double>(o.id));
  out += ",\"name\":";
  str(out, o.name);
  out += ",\"transform\":[";
  for (std::size_t i = 0; i < 6; ++i) {
    if (i) out += ',';
    num(out, o.transform[i]);
  }
  out += ']';
  // An image object gets no fill even if its style has one. The same flag decides about fill_d
  // below.
  bool fills = o.style.fill && !o.image && has_segment(outline);
  if (fills) {
    out += ",\"fill\":";
    str(out, css_rgba(o.style.fill->color));
  }
  if (o.style.stroke) {
    const auto& s = *o.style.stroke;
    out += ",\"stroke\":{\"color\":";
    str(out, css_rgba(s.color));
    out += ",\"width\":";
    num(out, s.width);
    out += ",\"cap\":\"";
    out += cap_name(s.cap);
    out += "\",\"join\":\"";
    out += join_name(s.join);
    out += '"';
    auto dash = normalized_dash(s.dash);
    if (!dash.empty()) {
      out += ",\"dash\":[";
      for (std::size_t i = 0; i < dash.size(); ++i) {
        if (i) out += ',';
        num(out, dash[i]);
      }
      out += ']';
    }
    out += ",\"align\":\"";
    out += align_name(s.align);
    out += "\"}";
  }
  out += ",\"d\":";
  str(out, d);
  // An opacity that is not finite counts as opaque. The product with the layer's opacity is
  // written, so 0.5 in a layer of 0.5 gives 0.25.
  double opacity = std::isfinite(o.opacity) ? std::clamp(o.opacity, 0.0, 1.0) : 1.0;
  out += ",\"opacity\":";
  num(out, opacity * layer_opacity);
  if (o.image) {
    out += ",\"image\":{\"key\":";
    // Must be the same digest that image_href compares with, or the page could not fetch the
    // picture.
    str(out, sha256::hex_digest(o.image->href));
    out += ",\"width\":";
    num(out, o.image->width);
    out += ",\"height\":";
    num(out, o.image->height);
    out += '}';
  }
  if (auto band = object_paths::profile_outline(o)) {
    auto text = path::to_svg_data(*band);
    if (!text.empty()) {
      out += ",\"stroke_band\":";
      str(out, text);
    }
  }
  if (auto aligned = object_paths::aligned_stroke_path(o)) {
    out += ",\"stroke_d\":";
    str(out, path::to_svg_data(*aligned));
  }
  if (fills) {
    // Filling treats open subpaths as closed, so the fill outline is built from a closed copy. It
    // is written only if its text differs from d; a path that was closed already gets no fill_d.
    auto closed = outline;
    for (auto& sub : closed.subpaths) sub.closed = true;
    auto fill_d = path::to_svg_data(closed);
    if (fill_d != d) {
      out += ",\"fill_d\":";
      str(out, fill_d);
    }
  }
  out += '}';
}

}  // namespace

// Alpha is scaled from 0..255 to 0..1, so 128 becomes about 0.502.
std::string css_rgba(const model::Color& c) {
  std::string out = "rgba(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", ";
  svgpath::append_number(out, c.a / 255.0);
  return out + ")";
}

std::string render_items_json(const editor::Editor& ed) {
  std::string out = "[";
  // A flag and not an index decides on the comma, because hidden layers and objects are skipped.
  bool first = true;
  for (const auto& layer : ed.document().layers) {
    if (!layer.visible) continue;
    for (const auto& o : layer.objects) {
      if (!o.visible) continue;
      if (!first) out += ',';
      first = false;
      write_item(out, o, layer.opacity);
    }
  }
  return out + "]";
}

// Unlike the full list, this ignores visibility and takes the layer's opacity as 1, so the caller
// has to apply both. An unknown id gives nothing.
std::optional<std::string> object_render_item_json(const editor::Editor& ed, std::uint64_t id) {
  const auto* o = ed.find(id);
  if (!o) return std::nullopt;
  std::string out;
  write_item(out, *o, 1.0);
  return out;
}

// Hashes image after image until one matches, so the cost grows with their number and size. Hidden
// objects are searched too.
std::optional<std::string> image_href(const editor::Editor& ed, std::string_view key) {
  for (const auto& layer : ed.document().layers)
    for (const auto& o : layer.objects)
      if (o.image && sha256::hex_digest(o.image->href) == key) return o.image->href;
  return std::nullopt;
}

}  // namespace render_items
