/*
 * Derives a clip outline from an image by tracing it to SVG, importing that SVG and joining the
 * paths of its visible objects into one path string. A separate test judges from alpha alone
 * whether an image looks like a cutout on a transparent background.
 */
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/svg/svg.h"
#include "zarvik-core/svg/svgpath.h"
#include "zarvik-trace/image.h"
#include "zarvik-trace/trace.h"

namespace zarvik_trace {

kv::Result<bool> has_transparent_background(std::span<const std::uint8_t> bytes) {
  KV_TRY(image::Raster r, image::decode(bytes));
  // Smaller images have no interior pixel in at least one direction, so the border test would say
  // nothing about a subject.
  if (r.width < 3 || r.height < 3) return false;
  std::uint64_t border = 0, clear = 0, opaque = 0;
  for (std::uint32_t y = 0; y < r.height; ++y)
    for (std::uint32_t x = 0; x < r.width; ++x) {
      const std::uint8_t a = r.rgba[(std::size_t{y} * r.width + x) * 4 + 3];
      if (x == 0 || y == 0 || x == r.width - 1 || y == r.height - 1) {
        ++border;
        if (a <= 16) ++clear;
      }
      if (a >= 240) ++opaque;
    }
  const double total = static_cast<double>(r.width) * static_cast<double>(r.height);
  // A 100 x 100 image has 396 border pixels, so it needs at least 99 nearly clear ones there and
  // 200 nearly opaque ones overall. The second condition rejects images that are almost empty.
  return static_cast<double>(clear) / static_cast<double>(border) >= 0.25 &&
         static_cast<double>(opaque) / total >= 0.02;
}

kv::Result<ClipOutline> cutout_outline(std::span<const std::uint8_t> bytes, const TraceOptions& options) {
  KV_TRY(TraceOutput traced, trace_image(bytes, options));
  return svg_outline(traced.svg);
}

// Works on any SVG the importer accepts. The returned size is the document's, which the path
// coordinates belong with.
kv::Result<ClipOutline> svg_outline(std::string_view svg) {
  KV_TRY(model::Document doc, svg::import_svg(svg));
  curve::BezPath all;
  for (const auto& layer : doc.layers)
    for (const auto& object : layer.objects) {
      if (!object.visible) continue;  // kept by the import, but not drawn
      auto p = object_paths::world_path(object);
      all.els.insert(all.els.end(), p.els.begin(), p.els.end());
    }
  std::string d = svgpath::write(all);
  if (d.empty()) return kv::fail("tracing produced no outline");
  return ClipOutline{std::move(d), doc.width, doc.height};
}

}  // namespace zarvik_trace
