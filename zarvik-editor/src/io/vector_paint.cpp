/*
 * Breaks a document down into painter calls, so that a page writer needs no knowledge of objects
 * or their styles. Each object's paths are brought into document coordinates first, and its stroke
 * settings are scaled to match. The text helpers below then turn such paths, colours and dashes
 * into operands for the writers.
 */
#include "vector_paint.h"

#include "zarvik-editor/io/export_frame.h"

namespace exports {

void paint_document(const model::Document& doc, PathPainter& painter) {
  for_each_written(doc, [&](const model::Object& o) {
    if (o.image) return;
    const ObjectPaint p = object_paint(o);
    const curve::BezPath outline = world_cubics(p.outline, o.transform);
    // Skipping happens before begin_object, so each begin has its matching end.
    if (outline.empty()) return;
    const double opacity = clamp_opacity(o.opacity);
    painter.begin_object(opacity);
    for (const model::VectorPath& piece : p.shadow_pieces) {
      curve::BezPath path = world_cubics(piece, o.transform);
      if (!path.empty()) painter.fill(path, *p.shadow_color);
    }
    // Stroke width and dashes are in object units while the paths are already transformed, so both
    // need the transform's scale.
    const double s = scale_root(o.transform);
    StrokeSettings stroke;
    if (p.stroke) {
      stroke.color = p.stroke->color;
      stroke.width = p.stroke->width * s;
      stroke.cap = p.stroke->cap;
      stroke.join = p.stroke->join;
      bool dashed = false;
      for (double v : p.stroke->dash) dashed = dashed || v > 0;
      // An all-zero pattern leaves the list empty, which stands for a solid line.
      if (dashed)
        for (double v : p.stroke->dash) stroke.dash.push_back(v * s);
    }
    bool stroked = false;
    if (p.fill_region) {
      curve::BezPath region = world_cubics(*p.fill_region, o.transform);
      if (!region.empty()) {
        // One call can paint both only for closed paths with a plain stroke. The flag then keeps
        // the block below from stroking a second time.
        if (p.stroke && p.all_closed && !p.profile_outline && !p.aligned_stroke) {
          painter.fill_and_stroke(region, *p.fill_color, stroke);
          stroked = true;
        } else {
          painter.fill(region, *p.fill_color);
        }
      }
    }
    if (!stroked && p.stroke) {
      if (p.profile_outline) {
        painter.fill(world_cubics(*p.profile_outline, o.transform), p.stroke->color);
      } else if (p.aligned_stroke) {
        painter.stroke(world_cubics(*p.aligned_stroke, o.transform), stroke);
      } else {
        painter.stroke(outline, stroke);
      }
    }
    if (p.hatch) {
      // Hatch lines and their width are already in document coordinates, hence the identity and no
      // scaling.
      curve::BezPath lines = world_cubics(p.hatch_lines, model::kIdentity);
      if (!lines.empty()) painter.stroke(lines, {p.hatch->color, p.hatch->width, {}});
    }
    painter.end_object(opacity);
  });
}

// Operands come before their operator word, one element per line.
void append_path(std::string& out, const curve::BezPath& path, const PathWords& words) {
  auto pt = [&](curve::Point q) {
    append_fixed(out, q.x, 4);
    out += ' ';
    append_fixed(out, q.y, 4);
    out += ' ';
  };
  for (const curve::PathEl& el : path.els) {
    switch (el.kind) {
      case curve::ElKind::move_to: pt(el.p[0]); out += words.move; break;
      case curve::ElKind::line_to: pt(el.p[0]); out += words.line; break;
      case curve::ElKind::quad_to:  // world_cubics raised them already
      case curve::ElKind::curve_to:
        pt(el.p[0]);
        pt(el.p[1]);
        pt(el.p[2]);
        out += words.cubic;
        break;
      case curve::ElKind::close: out += words.close; break;
    }
    out += '\n';
  }
}

// Alpha is not written; a byte of 51 comes out as 0.2.
void append_rgb(std::string& out, const model::Color& c) {
  append_fixed(out, c.r / 255.0, 4);
  out += ' ';
  append_fixed(out, c.g / 255.0, 4);
  out += ' ';
  append_fixed(out, c.b / 255.0, 4);
}

void append_dash(std::string& out, const std::vector<double>& dash) {
  out += '[';
  for (std::size_t i = 0; i < dash.size(); ++i) {
    if (i) out += ' ';
    append_fixed(out, dash[i], 4);
  }
  out += "] 0";
}

}  // namespace exports
