#pragma once
// Bitmap to plotter line art: image bytes in, one SVG document of paths out.
// Calls keep no state and share nothing; the same bytes and options always
// give the same document.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-trace/halftone/field.h"
#include "zarvik-trace/halftone/options.h"
#include "zarvik-trace/halftone/stroke.h"
#include "zarvik-trace/image.h"

namespace halftone {

// The format is recognised from the content. `stamps` are the outlines
// of the shapes pattern's text and custom stamps.
kv::Result<HalftoneOutput> render_halftone(std::span<const std::uint8_t> bytes, const HalftoneOptions& opts,
                                           const std::vector<curve::BezPath>& stamps);

// Reads the whole file at `path` (unchanged) and renders it.
kv::Result<HalftoneOutput> halftone_from_path(const std::string& path, const HalftoneOptions& opts,
                                              const std::vector<curve::BezPath>& stamps);

// What the patterns receive: the sanitised options, the field and the
// working pixels per document pixel.
struct PatternInput {
  const DarknessField& field;
  const HalftoneOptions& opts;
  double work_scale = 1;
  // The working RGBA image, the field's size; kept for the vexel pattern only.
  const image::Raster* image = nullptr;
};

// The darkness of every pixel of an RGBA raster (row-major), after gamma,
// alpha and the threshold with its feather.
std::vector<double> darkness_values(std::span<const std::uint8_t> rgba, const HalftoneOptions& opts);

}  // namespace halftone
