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
