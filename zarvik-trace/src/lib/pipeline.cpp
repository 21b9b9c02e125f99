/*
 * Runs a trace from encoded bytes to a finished SVG: decode, shrink to the size limit, optionally
 * enlarge, prepare the pixels for the colour mode, cluster them into paths, then refine those
 * paths. The binary, alpha and white modes repaint the raster in black and white, so the same
 * clustering step serves them and colour. Centerline mode leaves early through its own tracer. Two
 * ratios link the stages: f, the enlargement applied, and s, the number of original pixels per
 * traced pixel.
 */
#include <algorithm>
#include <cmath>

#include "zarvik-core/base/numeric.h"
#include "zarvik-trace/centerline/centerline.h"
#include "zarvik-trace/cluster.h"
#include "zarvik-trace/image.h"
#include "zarvik-trace/masks.h"
#include "zarvik-trace/palette.h"
#include "zarvik-trace/svgtext.h"
#include "zarvik-trace/trace.h"

namespace zarvik_trace {
namespace {

// Draws set pixels black and the others white, all opaque, replacing the picture. The mask must
// have no more entries than the raster has pixels.
void paint_mask(image::Raster& r, const Mask& m) {
  for (std::size_t i = 0; i < m.size(); ++i) {
    const std::uint8_t v = m[i] ? 0 : 255;
    r.rgba[i * 4] = r.rgba[i * 4 + 1] = r.rgba[i * 4 + 2] = v;
    r.rgba[i * 4 + 3] = 255;
  }
}

// Turns the empty raster that resize uses for failure into an error the caller can pass on.
kv::Result<image::Raster> resized(const image::Raster& r, double k, image::Filter filter) {
  auto out = image::resize(r, image::scaled_side(r.width * k), image::scaled_side(r.height * k), filter);
  if (out.rgba.empty()) return kv::fail("failed to decode image: image is too large to resize");
  return out;
}

}  // namespace

kv::Result<TraceOutput> trace_file(const std::string& path, const TraceOptions& options) {
  KV_TRY(auto bytes, image::read_file(path));
  return trace_image(bytes, options);
}

kv::Result<TraceOutput> trace_image(std::span<const std::uint8_t> bytes, const TraceOptions& o) {
  KV_TRY(image::Raster r, image::decode(bytes));
  const std::uint32_t ow = r.width, oh = r.height;
  if (ow == 0 || oh == 0) return kv::fail("image has zero width or height");

  // Zero means no limit, and other values are raised to at least 16. With a limit of 1000, a 4000
  // x 3000 image is scaled by 0.25 to 1000 x 750.
  const std::uint32_t limit = o.max_size == 0 ? 0 : std::max<std::uint32_t>(o.max_size, 16);
  if (limit != 0 && std::max(r.width, r.height) > limit) {
    KV_TRY(r, resized(r, static_cast<double>(limit) / std::max(r.width, r.height), image::Filter::triangle));
  }
  const bool colour = o.color_mode == ColorMode::color;
  bool only_background = false;  // removing the background left nothing to trace
  // The median would also erase strokes under two pixels wide, which in a
  // black-and-white trace is the small print of a scan; binary mode cleans
  // its noise on the thresholded mask instead (below).
  if (o.denoise && colour) palette::denoise(r);
  // The finite test comes first because clamp would let a NaN through.
  const double c = std::isfinite(o.resample) ? std::clamp(o.resample, 1.0, 4.0) : 1.0;
  const double longest = std::max<double>(std::max(r.width, r.height), 1);
  // Enlargement stops where the longer side reaches 6000, so 2400 pixels with a factor of 4 give f
  // = 2.5. An image already longer than that keeps f = 1 and is not shrunk here.
  const double f = std::max(1.0, std::min(c, 6000.0 / longest));
  if (f > 1) {
    KV_TRY(r, resized(r, f, image::Filter::catmull_rom));
  }
  const std::uint32_t w = r.width, h = r.height;
  // An image 4000 wide, limited to 1000 and then doubled, is traced at 2000, so s = 2. Later steps
  // divide tolerances by s to turn original pixels into traced ones.
  const double s = static_cast<double>(std::max(ow, oh)) / std::max<double>(std::max(w, h), 1);

  if (o.color_mode == ColorMode::centerline) {
    KV_TRY(auto traced, centerline::trace_centerline(r, o, f, s));
    auto lines = centerline_svg(traced, w, h);
    return TraceOutput{wrap_svg_document(lines.svg, w, h, ow, oh), lines.paths, lines.nodes, {}};
  }
  if (o.color_mode == ColorMode::binary) {
    const auto grey = grey_on_white(r);
    // A threshold of 0 asks for the automatic one.
    const std::uint8_t t = o.threshold != 0 ? o.threshold : otsu_threshold(grey);
    Mask ink(grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i) ink[i] = grey[i] < t ? 1 : 0;
    if (o.denoise) drop_lone_pixels(ink, w, h);
    paint_mask(r, ink);
  } else if (o.color_mode == ColorMode::alpha || o.color_mode == ColorMode::white) {
    Mask m;
    if (o.color_mode == ColorMode::alpha) {
      m = alpha_mask(r, o.alpha_threshold);
    } else {
      m = background_mask(r, o.white_threshold);
      // The flood marks the background, while the offset and painting below expect the silhouette
      // to be set.
      for (auto& v : m) v = v ? 0 : 1;
    }
    if (o.offset != 0.0) {  // NaN is not 0: it takes the test below
      // The offset is given in original pixels: 10 on an image traced at twice its width becomes
      // 20. The clamp comes before scaling, so the limit of 500 is also in original pixels.
      const double off = std::clamp(o.offset, -500.0, 500.0) * (static_cast<double>(w) / ow);
      if (std::isfinite(off) && std::fabs(off) >= 0.5 && w > 0 && h > 0) m = offset_mask(m, w, h, off);
      if (std::none_of(m.begin(), m.end(), [](auto v) { return v != 0; }))
        return kv::fail("the inward offset removed the whole silhouette. Try a smaller offset");
    }
    paint_mask(r, m);
  } else if (o.remove_background) {
    const auto m = background_mask(r, o.white_threshold);
    bool removed = false, kept = false;
    for (std::size_t i = 0; i < m.size(); ++i) {
      // Only alpha is cleared. A pixel that was already transparent does not count as kept, so a
      // picture with nothing visible left gets the more specific message below.
      if (m[i]) r.rgba[i * 4 + 3] = 0, removed = true;
      else kept |= r.rgba[i * 4 + 3] != 0;
    }
    only_background = removed && !kept;
  }

  std::optional<palette::Palette> pal;
  // Follows background removal, so the palette is built from the raster with its cleared pixels.
  if (colour) pal = palette::quantize(r, o.colors);

  cluster::Settings settings;
  settings.color = colour;
  settings.cutout = o.layering == Layering::separate;
  // The speckle size is capped at 16 and then scaled with the enlargement: 4 at f = 2.5 becomes
  // 10.
  settings.speckle = kv::saturate_round<std::uint32_t>(f * static_cast<double>(std::min<std::uint64_t>(o.filter_speckle, 16)));
  // Spline mode also asks for unsmoothed paths here, because postprocess_paths fits the curves
  // itself.
  settings.path_mode = o.mode == CurveMode::polygon ? cluster::PathMode::polygon : cluster::PathMode::none;
  auto traced = cluster::to_svg(r, settings);
  if (!traced) return kv::fail("vectorization failed: " + traced.message());
  if (traced->find("<path") == std::string::npos)
    return kv::fail(only_background ? nothing_but_background
                                    : "tracing produced no shapes (try a different mode or lower the filter speckle)");
  KV_TRY(Postprocessed post, postprocess_paths(*traced, o, pal ? &*pal : nullptr, s));
  TraceOutput out;
  // The paths are still in traced pixels; wrapping scales them back to the original size.
  out.svg = wrap_svg_document(post.svg, w, h, ow, oh);
  out.paths = post.paths;
  out.nodes = post.nodes;
  if (pal) out.palette = used_palette(*pal, post.used);
  return out;
}

}  // namespace zarvik_trace
