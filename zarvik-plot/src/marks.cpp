#include "zarvik-plot/marks.h"

#include "zarvik-core/object_paths.h"

namespace marks {

std::optional<curve::Rect> content_bounds(const model::Document& doc) {
  std::optional<curve::Rect> out;
  for (const auto& layer : doc.layers) {
    if (!layer.visible) continue;
    for (const auto& o : layer.objects) {
      if (!o.visible) continue;
      const auto box = curve::bounding_box(object_paths::world_path(o));
      if (!box) continue;
      out = out ? curve::union_rect(*out, *box) : *box;
    }
  }
  return out;
}

}  // namespace marks
