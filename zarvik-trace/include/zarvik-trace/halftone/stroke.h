#pragma once
// The records the patterns hand to the renderer, the path-data writer they
// append with, and the SVG document writer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-trace/halftone/options.h"

namespace halftone {

using Rgb = std::array<std::uint8_t, 3>;

// One path element of the document; coordinates in working pixels. An
// empty `d` is not written and its counts are not added.
struct StrokePath {
  std::string d;
  std::uint64_t nodes = 0;
  std::uint64_t strokes = 0;
  std::optional<Rgb> stroke;
  std::optional<Rgb> fill;
  bool no_stroke = false;

  // Every element through `m`, numbers with two decimals, quadratics as cubics.
  void push_path(const curve::BezPath& path, const curve::Affine& m);
  // M x y, counting a node and a stroke.
  void move_to(curve::Point p);
  // L x y, counting a node.
  void line_to(curve::Point p);
};

// A polyline of two or more points (any point type with x and y) as one
// subpath: M, then L per further point.
template <class Points>
void write_polyline(const Points& line, StrokePath& out) {
  if (line.size() < 2) return;
  out.move_to({line[0].x, line[0].y});
  for (std::size_t i = 1; i < line.size(); ++i) out.line_to({line[i].x, line[i].y});
}

// A number in fixed-point notation with `decimals` digits after the point,
// independent of the locale.
void append_fixed(std::string& out, double v, int decimals);

inline constexpr const char* nothing_to_draw = "that produced nothing to draw (try raising Contrast, or Invert)";

// The whole document: root svg of the document size, one group scaling the
// working pixels onto it, one line per non-empty record.
struct DocumentFrame {
  double doc_width = 0;
  double doc_height = 0;
  std::uint32_t work_width = 1;
  std::uint32_t work_height = 1;
  double stroke_width = 1;  // working pixels
};
kv::Result<HalftoneOutput> write_document(const std::vector<StrokePath>& records, const DocumentFrame& frame);

}  // namespace halftone
