/*
 * Turns encoded image bytes into a halftone document. render_halftone cleans up the options,
 * decodes the image, shrinks it if needed, converts it to a darkness field and lets dispatch run
 * the chosen pattern. Patterns work in field pixels; write_document receives both the document and
 * field sizes along with the records. A failure at any stage ends the run and is returned to the
 * caller.
 */
#include "zarvik-trace/halftone/render.h"

#include <algorithm>
#include <cmath>

#include "zarvik-trace/flow/flow.h"
#include "zarvik-trace/halftone/dashes.h"
#include "zarvik-trace/halftone/hatch.h"
#include "zarvik-trace/halftone/lines.h"
#include "zarvik-trace/halftone/shapes.h"
#include "zarvik-trace/sketch/sketch.h"
#include "zarvik-trace/image.h"
#include "zarvik-trace/points/points.h"
#include "zarvik-trace/vexel/vexel.h"

namespace halftone {

std::vector<double> darkness_values(std::span<const std::uint8_t> rgba, const HalftoneOptions& o) {
  std::vector<double> out(rgba.size() / 4);
  const bool cut = o.threshold > 0;
  const bool hard = o.feather <= 1e-9;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const std::uint8_t* px = &rgba[k * 4];
    const double l = (0.114 * px[2] + (0.587 * px[1] + 0.299 * px[0])) / 255;
    double d = o.invert ? l : 1 - l;
    // Alpha is applied after inversion, so a fully transparent pixel counts as blank whether or
    // not the tones are inverted.
    d = (px[3] / 255.0) * std::pow(std::clamp(d, 0.0, 1.0), o.gamma);
    if (cut) {
      if (hard) {
        // A feather near zero takes this branch, since the soft one divides by it.
        if (!(d >= o.threshold)) d = 0;
      } else {
        // A smooth ramp centred on the threshold. With threshold 0.5 and feather 0.2, a darkness
        // of 0.4 drops to 0, 0.5 becomes 0.25, and 0.6 or more is unchanged.
        const double z = std::clamp((d - o.threshold) / o.feather + 0.5, 0.0, 1.0);
        d = d * z * z * (3 - 2 * z);
      }
    }
    out[k] = d;
  }
  return out;
}

namespace {

kv::Result<std::vector<StrokePath>> dispatch(const PatternInput& in, const std::vector<curve::BezPath>& stamps) {
  // Wraps a single-path result as a list of one record; hatch and vexel already return lists.
  auto one = [](kv::Result<StrokePath> r) -> kv::Result<std::vector<StrokePath>> {
    if (!r) return std::move(r).error();
    std::vector<StrokePath> v;
    v.push_back(std::move(r).value());
    return v;
  };
  // Every pattern is named, so the compiler reports one left out.
  switch (in.opts.pattern) {
    case HalftonePattern::squiggle: return one(squiggle(in));
    case HalftonePattern::scribble: return one(scribble(in));
    case HalftonePattern::spiral: return one(spiral(in));
    case HalftonePattern::sketch: return one(sketch::render_sketch(in.field, in.opts, in.work_scale));
    case HalftonePattern::flow: return one(flow::render_flow(in.field, in.opts, in.work_scale));
    case HalftonePattern::hatch: return hatch(in);
    case HalftonePattern::density: return one(density(in));
    case HalftonePattern::dashes: return one(dashes(in, points::stipple_points(in.field, in.opts)));
    case HalftonePattern::stipple: return one(points::stipple(in));
    case HalftonePattern::cells: return one(points::cells(in));
    case HalftonePattern::triangles: return one(triangles(in.field, in.opts));
    case HalftonePattern::tree: return one(points::tree(in.field, in.opts));
    case HalftonePattern::tour: return one(points::tour(in.field, in.opts));
    case HalftonePattern::vexel: return vexel::render_vexel(in.field, *in.image, in.opts, in.work_scale);
    // Leaves the switch for the return below, so the function still returns a value if the pattern
    // holds none of the named ones.
    case HalftonePattern::shapes: break;
  }
  return one(shapes(in, stamps, points::stipple_points));
}

}  // namespace

kv::Result<HalftoneOutput> render_halftone(std::span<const std::uint8_t> bytes, const HalftoneOptions& given,
                                           const std::vector<curve::BezPath>& stamps) {
  const HalftoneOptions opts = sanitize_options(given);
  KV_TRY(image::Raster img, image::decode(bytes));
  if (img.width == 0 || img.height == 0) return kv::fail("image has zero width or height");
  const std::uint32_t w0 = img.width, h0 = img.height;
  const std::uint32_t m = std::max(w0, h0);
  // Images are reduced but not enlarged. With max_size 1000, one of 4000 by 3000 is scaled by
  // 0.25.
  if (m > opts.max_size) {
    const double s = static_cast<double>(opts.max_size) / m;
    img = image::resize(img, image::scaled_side(w0 * s), image::scaled_side(h0 * s), image::Filter::triangle);
  }
  const DarknessField field = integral_images(darkness_values(img.rgba, opts), img.width, img.height);
  if (opts.pattern != HalftonePattern::vexel) img = {};  // only the poster layers read colours
  // Uses the size from before the reduction, so max_size changes the working detail and not the
  // size of the document.
  const double doc_w = w0 / opts.oversample, doc_h = h0 / opts.oversample;
  // Field pixels per document unit. A width of 4000 reduced to 1000 with oversample 2 gives a
  // document 2000 wide and a scale of 0.5, so a line width of 3 becomes 1.5 in field pixels.
  const double work_scale = field.width / doc_w;
  // Holds a pointer to the local image, which therefore has to outlive the dispatch call.
  const PatternInput in{field, opts, work_scale, &img};
  KV_TRY(auto records, dispatch(in, stamps));
  return write_document(records, {doc_w, doc_h, field.width, field.height, opts.line_width * work_scale});
}

kv::Result<HalftoneOutput> halftone_from_path(const std::string& path, const HalftoneOptions& opts,
                                              const std::vector<curve::BezPath>& stamps) {
  KV_TRY(auto bytes, image::read_file(path));
  return render_halftone(bytes, opts, stamps);
}

}  // namespace halftone
