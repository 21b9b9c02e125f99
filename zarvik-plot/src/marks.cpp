/*
 * Works out where registration marks go and writes them as JSON. registration_marks turns the
 * options into pixel sizes and picks the rectangle, either the page inset by the offset or the
 * content box grown by it, and corner_marks draws one elbow at each corner. origin_corner decides
 * which elbow is the machine's origin. content_bounds supplies the content box, and is also used
 * to frame print-and-cut jobs.
 */
#include "zarvik-plot/marks.h"

#include <cmath>

#include "zarvik-core/geom/object_paths.h"
#include "zarvik-plot/toolpath_write.h"

namespace marks {

using zarvik_plot::MarkCorner;
using zarvik_plot::MarkerOrient;

// Union of the boxes of visible objects on visible layers, in world coordinates; empty if none of
// them has a box.
std::optional<curve::Rect> content_bounds(const model::Document& doc) {
  std::optional<curve::Rect> out;
  for (const auto& layer : doc.layers) {
    if (!layer.visible) continue;
    for (const auto& o : layer.objects) {
      if (!o.visible) continue;
      const auto box = curve::bounding_box(object_paths::world_path(o));
      if (!box) continue;  // no segments: no box, never a zero rectangle
      if (!out) {
        out = *box;
        continue;
      }
      // fmin/fmax keep the old value against a NaN
      out->x0 = std::fmin(out->x0, box->x0), out->y0 = std::fmin(out->y0, box->y0);
      out->x1 = std::fmax(out->x1, box->x1), out->y1 = std::fmax(out->y1, box->y1);
    }
  }
  return out;
}

RegMarkResult corner_marks(curve::Point p0, curve::Point p1, double arm, double outset,
                           double thickness, MarkCorner corner) {
  const double x0 = p0.x - outset, y0 = p0.y - outset, x1 = p1.x + outset, y1 = p1.y + outset;
  RegMarkResult r;
  // Each mark runs arm end, corner, arm end, with both arms pointing inwards. With p0 {100, 100},
  // outset 10 and arm 30, the top left mark is {120, 90}, {90, 90}, {90, 120}.
  r.marks = {
      {MarkCorner::top_left, {{{x0 + arm, y0}, {x0, y0}, {x0, y0 + arm}}}},
      {MarkCorner::top_right, {{{x1 - arm, y0}, {x1, y0}, {x1, y0 + arm}}}},
      {MarkCorner::bottom_left, {{{x0 + arm, y1}, {x0, y1}, {x0, y1 - arm}}}},
      {MarkCorner::bottom_right, {{{x1 - arm, y1}, {x1, y1}, {x1, y1 - arm}}}},
  };
  r.rect = {x0, y0, x1 - x0, y1 - y0};
  r.thickness = thickness;
  // The corner's enum value is the index, so the list above must keep the enum's order; point 1 is
  // the elbow itself.
  r.origin = r.marks[static_cast<std::size_t>(corner)].points[1];
  r.origin_corner = corner;
  return r;
}

// Gives the corner that hpgl's to_frame maps to {0, 0}: r90 has x = H - dy and y = dx, both zero
// at the bottom left.
MarkCorner origin_corner(MarkerOrient orient, bool flip_x) {
  MarkCorner c = MarkCorner::top_left;
  switch (orient) {
    case MarkerOrient::r0: case MarkerOrient::f0: c = MarkCorner::top_left; break;
    case MarkerOrient::r90: case MarkerOrient::f270: c = MarkCorner::bottom_left; break;
    case MarkerOrient::r180: case MarkerOrient::f180: c = MarkCorner::bottom_right; break;
    case MarkerOrient::r270: case MarkerOrient::f90: c = MarkCorner::top_right; break;
  }
  // A horizontal flip swaps left and right and leaves top and bottom alone.
  if (!flip_x) return c;
  switch (c) {
    case MarkCorner::top_left: return MarkCorner::top_right;
    case MarkCorner::top_right: return MarkCorner::top_left;
    case MarkCorner::bottom_left: return MarkCorner::bottom_right;
    case MarkCorner::bottom_right: return MarkCorner::bottom_left;
  }
  return c;
}

std::optional<RegMarkResult> registration_marks(const std::optional<curve::Rect>& content,
                                                double page_width, double page_height,
                                                const zarvik_plot::RegMarkOptions& o,
                                                bool flip_x) {
  // Offset and thickness are scaled to pixels here; the arm lengths below are already in pixels
  // and must not be scaled again.
  const double offset = o.offset * kPxPerMm, thickness = o.thickness * kPxPerMm;
  const double arm = o.shape == zarvik_plot::MarkShape::L20 ? 75.59055118110237 : 34.01574803149607;
  const MarkCorner corner = origin_corner(o.marker_orient, flip_x);
  // The offset has moved the corners inwards, so the outset is 0: an 800 by 600 page with a 40
  // pixel offset has corners at 40 and 760 by 40 and 560. Content is not needed.
  if (o.placement == zarvik_plot::MarkPlacement::page)
    return corner_marks({offset, offset}, {page_width - offset, page_height - offset}, arm, 0,
                        thickness, corner);
  if (!content) return std::nullopt;
  return corner_marks({content->x0, content->y0}, {content->x1, content->y1}, arm, offset,
                      thickness, corner);
}

std::string to_json(const RegMarkResult& r) {
  json::Writer w(false);
  const auto point = [&](curve::Point p) {
    w.begin_array();
    toolpath::write_number(w, p.x);
    toolpath::write_number(w, p.y);
    w.end_array();
  };
  w.begin_object();
  w.key("marks");
  w.begin_array();
  for (const auto& m : r.marks) {
    w.begin_object();
    w.key("corner");
    w.string(zarvik_plot::word(m.corner));
    w.key("points");
    w.begin_array();
    for (const auto& p : m.points) point(p);
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.key("rect");
  w.begin_object();
  for (auto [k, v] : {std::pair{"x", r.rect.x}, {"y", r.rect.y}, {"width", r.rect.width},
                      {"height", r.rect.height}}) {
    w.key(k);
    toolpath::write_number(w, v);
  }
  w.end_object();
  w.key("thickness");
  toolpath::write_number(w, r.thickness);
  w.key("origin");
  point(r.origin);
  w.key("origin_corner");
  w.string(zarvik_plot::word(r.origin_corner));
  w.end_object();
  return w.take();
}

}  // namespace marks
