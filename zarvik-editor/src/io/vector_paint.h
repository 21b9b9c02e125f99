#pragma once
// The paint order the PDF and EPS writers share: per written object its
// shadow, fill (with the stroke when one path carries both), stroke or
// profile, and hatch, all in document coordinates. Each writer says how a
// step is written.
#include <string>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/project.h"

namespace exports {

struct StrokeSettings {
  model::Color color;
  double width = 1.0;          // document pixels
  std::vector<double> dash;    // document pixels; empty when solid
  model::StrokeCap cap = model::StrokeCap::Butt;
  model::StrokeJoin join = model::StrokeJoin::Miter;
};

// Cap and join as the page description languages number them (0 butt or
// miter, 1 round, 2 square or bevel); each writer sends them only when they
// change, so that a drawing in the default settings reads as before.
struct LineStyle {
  int cap = 0, join = 0;
  static LineStyle of(const StrokeSettings& s) {
    return {s.cap == model::StrokeCap::Round ? 1 : s.cap == model::StrokeCap::Square ? 2 : 0,
            s.join == model::StrokeJoin::Round ? 1 : s.join == model::StrokeJoin::Bevel ? 2 : 0};
  }
};

class PathPainter {
 public:
  virtual ~PathPainter() = default;
  virtual void begin_object(double opacity) = 0;
  virtual void end_object(double opacity) = 0;
  virtual void fill(const curve::BezPath& path, const model::Color& color) = 0;
  virtual void fill_and_stroke(const curve::BezPath& path, const model::Color& fill, const StrokeSettings& stroke) = 0;
  virtual void stroke(const curve::BezPath& path, const StrokeSettings& stroke) = 0;
};

// Walks the written objects (images left out) in paint order.
void paint_document(const model::Document& doc, PathPainter& painter);

// Path operators of one writer; quadratics arrive raised to cubics.
struct PathWords {
  const char* move;
  const char* line;
  const char* cubic;
  const char* close;
};
void append_path(std::string& out, const curve::BezPath& path, const PathWords& words);
// "r g b" as byte / 255 with four decimals.
void append_rgb(std::string& out, const model::Color& c);
// The dash array text "[a b] 0" or "[] 0" (the caller adds its operator).
void append_dash(std::string& out, const std::vector<double>& dash);

}  // namespace exports
