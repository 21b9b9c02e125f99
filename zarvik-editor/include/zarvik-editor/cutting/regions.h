#pragma once
// Colour regions: what each object paints, one region for its fill and one
// for its stroke, as clean polygon areas in artboard coordinates. Cut
// layering builds its layers from them and the cut check inspects them.
#include <cstdint>
#include <optional>
#include <vector>

#include "zarvik-core/geom/overlay.h"
#include "zarvik-core/model/project.h"

namespace cutting {

// Strokes thinner than this on the page cut nothing.
inline constexpr double kMinCutStroke = 1.0;

struct ColorRegion {
  std::uint64_t id = 0;
  std::vector<overlay::Shape> shapes;
  model::Color color;
  bool from_stroke = false;
};

struct Regions {
  std::vector<ColorRegion> regions;    // document order, fill before stroke
  std::vector<std::uint64_t> skipped;  // objects that paint nothing, each once
};

// The stroke's width on the page: its width, or its widest stop, times
// the square root of the transform's absolute determinant.
double on_page_stroke_width(const model::Object& o);

// The regions of every visible object on a visible layer that is no image
// and is listed (all of them when `ids` is empty).
Regions color_regions(const model::Document& doc, const std::vector<std::uint64_t>& ids);

// The smallest box around every outer ring; none for no shapes.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::optional<Box> shapes_box(const std::vector<overlay::Shape>& shapes);

}  // namespace cutting
