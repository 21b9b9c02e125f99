/*
 * Builds SVG path data as text and wraps finished paths in a document. A StrokePath grows its
 * string and its stroke and node counts together, so points should be added through its methods to
 * keep the counts true. write_document then emits one path element per non-empty record and sums
 * those counts.
 */
#include "zarvik-trace/halftone/stroke.h"

#include <charconv>
#include <cmath>

#include "zarvik-core/svg/svgpath.h"

namespace halftone {

void append_fixed(std::string& out, double v, int decimals) {
  // The largest double has 309 digits before the point, so with a sign, the point and three
  // decimals it needs 314 characters and fits.
  char buf[400];
  if (!std::isfinite(v)) v = 0;  // never reached by the patterns; keeps the path readable
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  out.append(buf, r.ptr);
}

namespace {
void append_point(std::string& out, curve::Point p) {
  append_fixed(out, p.x, 2);
  out += ' ';
  append_fixed(out, p.y, 2);
}
}  // namespace

void StrokePath::move_to(curve::Point p) {
  d += 'M';
  append_point(d, p);
  ++nodes;
  // Each move starts a new subpath, and that is what counts as a stroke.
  ++strokes;
}

void StrokePath::line_to(curve::Point p) {
  d += 'L';
  append_point(d, p);
  ++nodes;
}

void StrokePath::push_path(const curve::BezPath& path, const curve::Affine& m) {
  // cur stays in the path's own coordinates, before m is applied, because the quadratic case
  // combines it with other untransformed points.
  curve::Point cur{0, 0};
  auto cubic = [&](curve::Point c1, curve::Point c2, curve::Point p) {
    d += 'C';
    append_point(d, m * c1);
    d += ' ';
    append_point(d, m * c2);
    d += ' ';
    append_point(d, m * p);
    // Only the end point counts as a node, not the two control points.
    ++nodes;
    cur = p;
  };
  for (const auto& el : path.els) {
    switch (el.kind) {
      case curve::ElKind::move_to:
        move_to(m * el.p[0]);
        cur = el.p[0];
        break;
      case curve::ElKind::line_to:
        line_to(m * el.p[0]);
        cur = el.p[0];
        break;
      case curve::ElKind::quad_to: {
        const curve::Point q = el.p[0], p = el.p[1];
        // Raises the quadratic to an equal cubic by moving each end two thirds of the way to q.
        // From (0, 0) through q = (3, 3) to (6, 0), the controls are (2, 2) and (4, 2).
        cubic(cur + (q - cur) * (2.0 / 3.0), p + (q - p) * (2.0 / 3.0), p);
        break;
      }
      case curve::ElKind::curve_to:
        cubic(el.p[0], el.p[1], el.p[2]);
        break;
      case curve::ElKind::close:
        d += 'Z';
        break;
    }
  }
}

namespace {
void append_colour(std::string& out, const Rgb& c) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '#';
  for (std::uint8_t v : c) {
    // High four bits first, then the low four, so 255, 128, 0 becomes #ff8000.
    out += hex[v >> 4];
    out += hex[v & 15];
  }
}
}  // namespace

kv::Result<HalftoneOutput> write_document(const std::vector<StrokePath>& records, const DocumentFrame& frame) {
  std::string width;
  append_fixed(width, frame.stroke_width, 3);
  std::string lines;
  HalftoneOutput out;
  for (const auto& r : records) {
    // Skipped records add nothing to the totals, so the counts match what is written.
    if (r.d.empty()) continue;
    lines += "\t<path d=\"";
    lines += r.d;
    lines += "\" fill=\"";
    if (r.fill) append_colour(lines, *r.fill); else lines += "none";
    lines += "\" stroke=\"";
    // no_stroke wins over a set stroke colour; with neither, the line is black.
    if (r.no_stroke) lines += "none";
    else if (r.stroke) append_colour(lines, *r.stroke);
    else lines += "#000000";
    lines += "\" stroke-width=\"";
    lines += width;
    lines += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
    out.strokes += r.strokes;
    out.nodes += r.nodes;
  }
  if (lines.empty()) return kv::fail(nothing_to_draw);
  const std::string w = svgpath::format_number(frame.doc_width), h = svgpath::format_number(frame.doc_height);
  std::string& s = out.svg;
  s.reserve(lines.size() + 200);
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " +
       h + "\">\n";
  // Paths stay in work coordinates and the group scales them to document size: a work width of 800
  // in a document 200 wide gives 0.25. The stroke width sits inside the group, so it is scaled as
  // well.
  s += "<g transform=\"scale(" + svgpath::format_number(frame.doc_width / frame.work_width) + "," +
       svgpath::format_number(frame.doc_height / frame.work_height) + ")\">\n";
  s += lines;
  s += "</g>\n</svg>\n";
  return out;
}

}  // namespace halftone
