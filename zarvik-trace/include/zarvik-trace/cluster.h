#pragma once
// Our colour-cluster tracer: an RGBA raster to SVG text with one path
// element per shape. Shapes are 4-connected regions of one colour, their
// outlines on the pixel-corner lattice, holes as subpaths of the same element
// wound the other way (nonzero fill).
#include <cstdint>
#include <string>

#include "zarvik-core/base/result.h"
#include "zarvik-trace/image.h"

namespace cluster {

enum class PathMode { none, polygon };

struct Settings {
  bool color = true;         // false: binary, red below 128 is shape, all fills black
  bool cutout = true;        // false: stacked, enclosing shapes underneath cover the holes of upper ones
  std::uint32_t speckle = 4; // regions under speckle x speckle pixels merge into a neighbour
  PathMode path_mode = PathMode::none;
};

// One `<path d="M.. L.. Z" fill="#rrggbb" transform="translate(x,y)"/>` per
// shape, `d` relative to the translate. Pixels with alpha 0 give no shape.
kv::Result<std::string> to_svg(const image::Raster& raster, const Settings& settings);

}  // namespace cluster
