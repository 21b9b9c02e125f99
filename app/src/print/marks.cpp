// Registration marks painted into the page raster, with the cut job's own
// mark geometry, so that the camera finds them where the cutter expects.
#include <algorithm>
#include <cmath>

#include "app/print/print.h"
#include "zarvik-plot/marks.h"
#include "zarvik-plot/plot.h"

namespace print {

kv::Result<MarkGeometry> mark_geometry(std::string_view doc_json, const zarvik_plot::RegMarkOptions& options) {
  KV_TRY(model::Document artboard, plot::active_artboard(doc_json));
  MarkGeometry out;
  auto result = marks::registration_marks(marks::content_bounds(artboard), artboard.width, artboard.height, options,
                                          false);
  if (!result) return out;
  out.thickness_px = result->thickness;
  for (const marks::RegMark& m : result->marks)
    for (std::size_t i = 1; i < m.points.size(); ++i)
      out.legs.push_back({m.points[i - 1].x, m.points[i - 1].y, m.points[i].x, m.points[i].y});
  return out;
}

void paint_mark_legs(std::span<std::uint8_t> rgba, std::int64_t width, std::int64_t height,
                     const std::vector<MarkLeg>& legs, double s, double h) {
  // Clamped as doubles: a mark far outside the raster (or a scale of NaN)
  // must not overflow the conversion.
  auto clampd = [](double v, std::int64_t hi) -> std::int64_t {
    if (!(v > 0)) return 0;
    return v >= static_cast<double>(hi) ? hi : static_cast<std::int64_t>(v);
  };
  for (const MarkLeg& l : legs) {
    const std::int64_t left = clampd(std::floor(std::min(l.x0, l.x1) * s - h), width);
    const std::int64_t top = clampd(std::floor(std::min(l.y0, l.y1) * s - h), height);
    const std::int64_t right = clampd(std::ceil(std::max(l.x0, l.x1) * s + h), width);
    const std::int64_t bottom = clampd(std::ceil(std::max(l.y0, l.y1) * s + h), height);
    for (std::int64_t y = top; y < bottom; ++y)
      for (std::int64_t x = left; x < right; ++x) {
        std::uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
      }
  }
}

}  // namespace print
