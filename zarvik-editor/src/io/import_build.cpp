/*
 * Turns the painted paths of an importer into a document of objects. build_document drops unusable
 * paths, picks the page area, then maps each path from points with y up to pixels with y down and
 * rebuilds its segments as anchors with handles. The colour helpers bring unit-range components to
 * bytes, and set_origins stamps every object afterwards with where it came from.
 */
#include "zarvik-editor/io/import_build.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zarvik-core/geom/path.h"

namespace imports {
namespace {

using model::Anchor;
using model::SubPath;

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool finite(const Pt& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Checks only the points an element uses: none for a close, one for a move or line, three for a
// curve.
bool all_finite(const PaintedPath& p) {
  for (const auto& e : p.elems) {
    if (e.kind == PathElem::Close) continue;
    if (!finite(e.a)) return false;
    if (e.kind == PathElem::Curve && (!finite(e.b) || !finite(e.c))) return false;
  }
  return true;
}

// Also true for a path without elements, so empty paths are dropped by the same test.
bool only_moves(const PaintedPath& p) {
  return std::all_of(p.elems.begin(), p.elems.end(),
                     [](const PathElem& e) { return e.kind == PathElem::Move; });
}

void grow(std::optional<Box>& box, const Pt& p) {
  if (!box) box = Box{p.x, p.y, p.x, p.y};
  box->x0 = std::min(box->x0, p.x);
  box->y0 = std::min(box->y0, p.y);
  box->x1 = std::max(box->x1, p.x);
  box->y1 = std::max(box->y1, p.y);
}

}  // namespace

// Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 and so 128. NaN and infinities
// become 0, since converting them to an integer is undefined.
std::uint8_t to_byte(double v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, 0.0, 1.0);
  return static_cast<std::uint8_t>(std::floor(v * 255 + 0.5));
}

model::Color rgb_color(double r, double g, double b) { return {to_byte(r), to_byte(g), to_byte(b), 255}; }

model::Color cmyk_color(double c, double m, double y, double k) {
  const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  c = unit(c), m = unit(m), y = unit(y), k = unit(k);
  // Black darkens what each ink leaves over: c = 1 and k = 0.5 with the others 0 give red 0, green
  // and blue 0.5, so 0, 128, 128.
  return rgb_color((1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k));
}

kv::Result<model::Document> build_document(const std::vector<PaintedPath>& painted,
                                           std::optional<Box> page_box, std::string_view format) {
  std::vector<const PaintedPath*> paths;
  std::optional<Box> bounds;
  for (const auto& p : painted) {
    // A point that is not finite would make a document no snapshot can hold.
    if (only_moves(p) || !all_finite(p)) continue;
    paths.push_back(&p);
    for (const auto& e : p.elems) {
      if (e.kind == PathElem::Close) continue;
      // Control points count too, so these bounds contain the curve but may be larger than it.
      grow(bounds, e.a);
      if (e.kind == PathElem::Curve) {
        grow(bounds, e.b);
        grow(bounds, e.c);
      }
    }
  }
  Box box;
  // A page box with an area wins over the artwork's own bounds. Those are widened to at least one
  // point a side, so the document never has a zero width or height.
  if (page_box && page_box->x1 > page_box->x0 && page_box->y1 > page_box->y0) {
    box = *page_box;
  } else if (bounds) {
    box = *bounds;
    box.x1 = std::max(box.x1, box.x0 + 1);
    box.y1 = std::max(box.y1, box.y0 + 1);
  } else {
    return kv::fail("No vector artwork found in the " + std::string(format) + " file.");
  }
  constexpr double k = 4.0 / 3.0;
  model::Document doc;
  doc.width = (box.x1 - box.x0) * k;
  doc.height = (box.y1 - box.y0) * k;
  doc.background = model::kWhite;
  doc.next_id = 1;
  // The top of the box becomes y = 0: in a box from 0 to 75 high, y = 75 maps to 0 and y = 0 to
  // 100.
  const auto map = [&](const Pt& p) { return model::Point{k * (p.x - box.x0), k * (box.y1 - p.y)}; };
  const std::string name = upper(format);
  for (const PaintedPath* p : paths) {
    std::vector<SubPath> subs;
    for (const auto& e : p->elems) {
      switch (e.kind) {
        case PathElem::Move:
          subs.push_back({{Anchor{map(e.a), {}, {}}}, false});
          break;
        case PathElem::Line:
          if (subs.empty() || subs.back().closed) subs.push_back({});
          subs.back().anchors.push_back(Anchor{map(e.a), {}, {}});
          break;
        case PathElem::Curve:
          if (subs.empty() || subs.back().closed) subs.push_back({});
          // A curve's first control point belongs to the anchor before it and the second to the
          // new one, so one segment is spread over two anchors.
          if (!subs.back().anchors.empty()) subs.back().anchors.back().handle_out = map(e.a);
          subs.back().anchors.push_back(Anchor{map(e.c), map(e.b), {}});
          break;
        case PathElem::Close:
          if (!subs.empty()) subs.back().closed = true;
          break;
      }
    }
    std::vector<SubPath> kept;
    for (auto& s : subs) {
      // A moveto that starts nothing (cairo ends its fills with one) is no subpath.
      if (s.anchors.size() < 2) continue;
      // Filling closes open subpaths implicitly, and here that closure is made explicit.
      if (p->fill && s.anchors.size() >= 2) s.closed = true;
      // A closing segment back onto the start point is the closure itself.
      if (s.closed && s.anchors.size() >= 2 && s.anchors.back().point == s.anchors.front().point) {
        // The duplicate end anchor goes, but its incoming handle moves to the first anchor so that
        // a curved last segment keeps its shape. A triangle drawn back to its start ends with
        // three anchors, not four.
        s.anchors.front().handle_in = s.anchors.back().handle_in;
        s.anchors.pop_back();
      }
      kept.push_back(std::move(s));
    }
    if (kept.empty()) continue;
    // The fill stored below is given only a colour, so the even-odd rule has to be worked into the
    // subpaths now.
    if (p->fill && p->even_odd) path::orient_even_odd(kept);
    model::Object obj;
    obj.name = name;
    obj.geometry.value = model::VectorPath{std::move(kept)};
    if (p->fill) obj.style.fill = model::Fill{*p->fill};
    if (p->stroke) {
      model::Stroke s;
      s.color = *p->stroke;
      // NaN needs its own test because std::max would return it. A width of 3 points becomes 4
      // pixels, and thinner lines, width 0 among them, are held at 0.75.
      s.width = std::isnan(p->width) ? 0.75 : std::max(p->width * k, 0.75);
      for (double d : p->dash) s.dash.push_back(d * k);
      s.cap = p->cap;
      s.join = p->join;
      obj.style.stroke = s;
    }
    obj.opacity = std::isfinite(p->opacity) ? std::clamp(p->opacity, 0.0, 1.0) : 1.0;
    // Ids are handed out only to paths that left a subpath, so they run from 1 without gaps and
    // next_id stays above them all.
    obj.id = doc.next_id++;
    model::Layer::from_object(doc, std::move(obj));
  }
  return doc;
}

void set_origins(model::Document& doc, std::string_view format,
                 const std::optional<std::string>& source, std::string_view hash) {
  for (auto& layer : doc.layers)
    for (auto& obj : layer.objects)
      obj.origin = model::Origin{model::Origin::Imported{std::string(format), source, std::string(hash)}};
}

}  // namespace imports
