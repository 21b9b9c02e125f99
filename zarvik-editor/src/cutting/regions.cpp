/*
 * Breaks visible vector objects into coloured areas, one for the fill and one for the stroke band,
 * each united from its rings with the non-zero rule. The stroke's size on the page decides whether
 * its band is kept. An object that yields neither area has its id listed as skipped.
 */
#include "zarvik-editor/cutting/regions.h"

#include <algorithm>
#include <cmath>

#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/cutting/outline.h"

namespace cutting {

// The widest profile stop counts, and the root of the determinant stands for the scale: width 2
// under a threefold scale has determinant 9 and gives 6.
double on_page_stroke_width(const model::Object& o) {
  if (!o.style.stroke) return 0;
  double w = o.style.stroke->width;
  if (o.stroke_profile)
    for (const model::WidthStop& s : o.stroke_profile->stops) w = std::max(w, s.width);
  const double det = object_paths::world_transform(o).determinant();
  const double page = w * std::sqrt(std::fabs(det));
  return std::isfinite(page) ? page : 0;
}

Regions color_regions(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  Regions out;
  for (const model::Layer& layer : doc.layers) {
    if (!layer.visible) continue;
    for (const model::Object& o : layer.objects) {
      if (!o.visible || o.image) continue;
      // An empty id list selects every visible object that is not an image.
      if (!ids.empty() && std::find(ids.begin(), ids.end(), o.id) == ids.end()) continue;
      bool any = false;
      if (o.style.fill) {
        auto shapes = overlay::union_rings(area_rings(o), overlay::FillRule::NonZero);
        if (!shapes.empty()) out.regions.push_back({o.id, std::move(shapes), o.style.fill->color, false}), any = true;
      }
      if (o.style.stroke && on_page_stroke_width(o) >= kMinCutStroke) {
        auto shapes = overlay::union_rings(stroke_band_rings(o), overlay::FillRule::NonZero);
        if (!shapes.empty()) out.regions.push_back({o.id, std::move(shapes), o.style.stroke->color, true}), any = true;
      }
      if (!any && std::find(out.skipped.begin(), out.skipped.end(), o.id) == out.skipped.end())
        out.skipped.push_back(o.id);
    }
  }
  return out;
}

std::optional<Box> shapes_box(const std::vector<overlay::Shape>& shapes) {
  std::optional<Box> b;
  for (const overlay::Shape& s : shapes)
    for (const overlay::Point& p : s.outer) {
      if (!b) b = Box{p.x, p.y, p.x, p.y};
      b->x0 = std::min(b->x0, p.x), b->y0 = std::min(b->y0, p.y);
      b->x1 = std::max(b->x1, p.x), b->y1 = std::max(b->y1, p.y);
    }
  return b;
}

}  // namespace cutting
