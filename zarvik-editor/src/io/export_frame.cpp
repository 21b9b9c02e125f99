/*
 * Prepares documents and objects for the export writers. object_paint resolves one object into
 * what has to be drawn: fill region, stroke or hairline, aligned stroke path, shadow pieces and
 * hatch lines. export_document gives either a cropped copy holding the selected objects or the
 * whole document, and for_each_written visits what is visible. The remaining helpers turn paths
 * into world-space cubics and numbers into text, and replace values that are not finite before
 * they reach the output.
 */
#include "zarvik-editor/io/export_frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/offset.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/hatch/hatch.h"
#include "zarvik-editor/render/shadow.h"

namespace exports {
namespace {

bool has_anchors(const model::SubPath& s) { return !s.anchors.empty(); }

curve::Affine affine(const model::Transform& t) { return {t[0], t[1], t[2], t[3], t[4], t[5]}; }

// The export keeps open subpaths beside the offset closed ones, so that an
// open line with an aligned stroke still draws its stroke.
std::optional<model::VectorPath> export_aligned_path(const model::VectorPath& outline, const model::Stroke& stroke) {
  double d = 0;
  switch (stroke.align) {
    // No path is returned for a centred stroke, as it runs along the outline itself.
    case model::StrokeAlign::Center: return std::nullopt;
    // Moving the path by half the width puts one edge of the stroke on the outline: a width of 4
    // moves it 2 units inwards here, or outwards for Outside.
    case model::StrokeAlign::Inside: d = -0.5 * stroke.width; break;
    case model::StrokeAlign::Outside: d = 0.5 * stroke.width; break;
  }
  if (!std::isfinite(d)) return std::nullopt;
  model::VectorPath closed, open;
  for (const model::SubPath& s : outline.subpaths) {
    if (!has_anchors(s)) continue;
    (s.closed ? closed : open).subpaths.push_back(s);
  }
  model::VectorPath out;
  if (!closed.subpaths.empty()) out = offset::offset_path(closed, d, object_paths::join_code(stroke.join));
  for (auto& s : open.subpaths) out.subpaths.push_back(std::move(s));
  return out;
}

void widen(std::optional<curve::Rect>& box, const std::optional<curve::Rect>& r) {
  // One NaN would spread through the union and spoil the box, so such a rectangle is ignored.
  // Infinite ones pass and are dealt with by selection_document.
  if (!r || std::isnan(r->x0) || std::isnan(r->y0) || std::isnan(r->x1) || std::isnan(r->y1)) return;
  box = box ? curve::union_rect(*box, *r) : *r;
}

// Box of the object in document space, with its shadow and a margin for the stroke. Empty when
// nothing has usable bounds.
std::optional<curve::Rect> visual_box(const model::Object& o) {
  const curve::Affine m = affine(o.transform);
  std::optional<curve::Rect> box;
  widen(box, curve::bounding_box(object_paths::world_path(o)));
  for (const model::VectorPath& piece : shadow::shadow_pieces(o))
    widen(box, curve::bounding_box(curve::transformed(path::to_bezpath(piece), m)));
  if (!box) return std::nullopt;
  const double s = scale_root(o.transform);
  double margin = 0;
  if (o.style.stroke) {
    // The full width, not half of it, because an outside-aligned stroke reaches that far from the
    // outline. It is scaled because the width is in the object's own units.
    margin = o.style.stroke->width * s;
  } else if (!o.image) {
    ObjectPaint p = object_paint(o);
    // A hairline is one unit wide in the document whatever the object's scale, so its margin is
    // not scaled.
    if (p.stroke && p.stroke->hairline) margin = 1;
  }
  if (std::isfinite(margin) && margin > 0) {
    box->x0 -= margin;
    box->y0 -= margin;
    box->x1 += margin;
    box->y1 += margin;
  }
  return box;
}

}  // namespace

double scale_root(const model::Transform& t) {
  // The square root of the determinant's size is the mean scale: 2 across and 8 down give 4. A
  // collapsed or non-finite transform yields 1, so callers can divide by the result.
  const double s = std::sqrt(std::fabs(t[0] * t[3] - t[1] * t[2]));
  return std::isfinite(s) && s > kMinScaleRoot ? s : 1.0;
}

double clamp_opacity(double o) { return std::isfinite(o) ? std::clamp(o, 0.0, 1.0) : 1.0; }

// The path members stay in the object's own coordinates; the transform is used here only to size
// the hairline. Painters can tell from the empty members what not to draw.
ObjectPaint object_paint(const model::Object& object) {
  ObjectPaint p;
  p.outline = object_paths::geometry_vector_path(object.geometry);
  // An open subpath of a single anchor draws nothing, so it asks for no
  // hairline and leaves the fill with the outline.
  bool any_open = false, any_anchored = false;
  for (const model::SubPath& s : p.outline.subpaths) {
    if (!has_anchors(s)) continue;
    any_anchored = true;
    if (!s.closed && s.anchors.size() >= 2) any_open = true;
  }
  p.all_closed = any_anchored && !any_open;
  if (object.style.fill) {
    p.fill_color = object.style.fill->color;
    // With no open subpath to draw, the outline is the fill region and the flag tells writers that
    // both are the same path. In a mixed path only the closed subpaths are filled, and the flag is
    // not set.
    if (!any_open) {
      if (any_anchored) {
        p.fill_region = p.outline;
        p.fill_is_outline = true;
      }
    } else {
      model::VectorPath region;
      for (const model::SubPath& s : p.outline.subpaths)
        if (s.closed && has_anchors(s)) region.subpaths.push_back(s);
      if (!region.subpaths.empty()) p.fill_region = std::move(region);
    }
  }
  if (const auto& st = object.style.stroke) {
    p.stroke = EffectiveStroke{st->color, st->width, st->dash, st->join, st->align, false, st->cap};
    p.aligned_stroke = export_aligned_path(p.outline, *st);
  } else if (!object.image && any_open) {
    // Dividing by the scale cancels the transform: at scale 4 the width is 0.25, which is drawn 1
    // wide. Only open lines without a stroke of their own get this, in the fill's colour or else
    // black, as they would otherwise be invisible.
    const double width = 1.0 / scale_root(object.transform);
    p.stroke = EffectiveStroke{object.style.fill ? object.style.fill->color : model::Color{0, 0, 0, 255}, width, {},
                               model::StrokeJoin::Miter, model::StrokeAlign::Center, true, model::StrokeCap::Butt};
  }
  p.profile_outline = object_paths::profile_outline(object);
  if (object.shadow) {
    p.shadow_pieces = shadow::shadow_pieces(p.outline, *object.shadow);
    p.shadow_color = object.shadow->color;
  }
  if (object.hatch && hatch::hatch_usable(*object.hatch)) {
    hatch::SharedHatch lines = hatch::hatch_cached(object);
    // Settings and lines are stored together, so a hatch that yields no lines leaves both unset.
    if (lines && !lines->empty()) {
      p.hatch_lines.subpaths = *lines;
      p.hatch = *object.hatch;
    }
  }
  return p;
}

// Calls fn in layer order, then object order, skipping hidden layers whole as well as single
// hidden objects.
void for_each_written(const model::Document& doc, const std::function<void(const model::Object&)>& fn) {
  for (const model::Layer& layer : doc.layers) {
    if (!layer.visible) continue;
    for (const model::Object& o : layer.objects)
      if (o.visible) fn(o);
  }
}

// Copies the selected objects into a document cropped to their visual box. Nothing is returned
// when ids is empty or matches no object, and export_document then falls back to the whole
// document.
std::optional<model::Document> selection_document(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  if (ids.empty()) return std::nullopt;
  const std::unordered_set<std::uint64_t> wanted(ids.begin(), ids.end());
  std::optional<curve::Rect> box;
  bool matched = false;
  for (const model::Layer& layer : doc.layers)
    for (const model::Object& o : layer.objects) {
      if (!wanted.contains(o.id)) continue;
      matched = true;
      widen(box, visual_box(o));
    }
  if (!matched) return std::nullopt;
  const curve::Rect b = box.value_or(curve::Rect{});
  // A page side is at least 1, also for a NaN extent, so a straight line still gets a page with an
  // area.
  auto extent = [](double v) { return std::isnan(v) ? 1.0 : std::max(v, 1.0); };
  model::Document out;
  out.width = extent(b.width());
  out.height = extent(b.height());
  out.next_id = doc.next_id;
  // The page is centred on the box, which matters when a side was raised to 1: a level line at y =
  // 50 gives top = 49.5 and ends up at 0.5, mid-page.
  const double left = (b.x0 + b.x1) / 2 - out.width / 2;
  const double top = (b.y0 + b.y1) / 2 - out.height / 2;
  for (const model::Layer& layer : doc.layers) {
    // Layers keep their settings and their place even when none of their objects is selected.
    model::Layer kept = layer;
    kept.objects.clear();
    for (const model::Object& o : layer.objects) {
      if (!wanted.contains(o.id)) continue;
      model::Object moved = o;
      // An infinite or NaN shift would ruin the transform, so that axis is then left where it was.
      if (std::isfinite(left)) moved.transform[4] -= left;
      if (std::isfinite(top)) moved.transform[5] -= top;
      kept.objects.push_back(std::move(moved));
    }
    out.layers.push_back(std::move(kept));
  }
  return out;
}

model::Document export_document(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  if (auto sel = selection_document(doc, ids)) return std::move(*sel);
  return doc;
}

void append_fixed(std::string& out, double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  // Holds the longest double in fixed notation, 309 digits before the point, plus sign, point and
  // the few decimals asked for.
  char buf[400];
  // Both give the exact decimal rounding of the binary value, so the bytes
  // agree; the C library's printf is several times slower where to_chars is
  // available (the engine build's standard library has no floating to_chars).
#if defined(__cpp_lib_to_chars)
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) return;
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
#else
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  if (n <= 0) return;
  std::string_view text(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
#endif
  // A small negative number can round to "-0.0000"; the sign is dropped when nothing but zeros
  // follows it.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out += text;
}

std::string fixed(double v, int decimals) {
  std::string out;
  append_fixed(out, v, decimals);
  return out;
}

// The transform is applied first and the quadratics are raised to cubics afterwards, so the result
// holds only moves, lines, cubics and closes.
curve::BezPath world_cubics(const model::VectorPath& path, const model::Transform& t) {
  curve::BezPath src = curve::transformed(path::to_bezpath(path), affine(t));
  curve::BezPath out;
  out.els.reserve(src.els.size());
  curve::Point last{};
  curve::Point start{};
  for (const curve::PathEl& el : src.els) {
    switch (el.kind) {
      case curve::ElKind::move_to: start = last = el.p[0]; out.push(el); break;
      case curve::ElKind::line_to: last = el.p[0]; out.push(el); break;
      case curve::ElKind::quad_to: {
        // Each cubic control point lies two thirds of the way from an end to the quadratic's
        // control point, which gives the same curve: 0, 3, 6 becomes 0, 2, 4, 6.
        const curve::Point c1 = last + (el.p[0] - last) * (2.0 / 3.0);
        const curve::Point c2 = el.p[1] + (el.p[0] - el.p[1]) * (2.0 / 3.0);
        out.curve_to(c1, c2, el.p[1]);
        last = el.p[1];
        break;
      }
      case curve::ElKind::curve_to: last = el.p[2]; out.push(el); break;
      // After a close the current point is the subpath's start, and a quadratic that follows
      // directly is computed from there.
      case curve::ElKind::close: last = start; out.push(el); break;
    }
  }
  return out;
}

}  // namespace exports
