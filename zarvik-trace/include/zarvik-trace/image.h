#pragma once
// Image files to RGBA rasters: PNG, JPEG, GIF (first frame), BMP, WebP and
// TIFF, recognised from their content. Every decoder reads the header first
// and refuses a size above the cap before it allocates any pixels, so that a
// crafted file cannot take the process down.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"

namespace image {

// Four bytes a pixel (red, green, blue, alpha), row by row from the top.
struct Raster {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// 100 megapixels (400 MB of RGBA): far above any artwork, below what a few
// parallel traces can hold.
inline constexpr std::uint64_t max_pixels = 100'000'000;
// The longest side: a strip of a side far beyond any artwork costs the
// tracers and renderers far more than its pixel count says.
inline constexpr std::uint32_t max_side = 32'768;
// A regular file above this is refused before it is read.
inline constexpr std::uint64_t max_file_bytes = std::uint64_t{1} << 30;

// Reads a whole regular file; fails with "failed to read {path}: {reason}".
kv::Result<std::vector<std::uint8_t>> read_file(const std::string& path);

// Decodes any known format; fails with "failed to decode image: {reason}".
kv::Result<Raster> decode(std::span<const std::uint8_t> bytes);

// Width and height only, from the header; same sentences as decode.
struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
kv::Result<Size> probe(std::span<const std::uint8_t> bytes);

enum class Filter { triangle, catmull_rom };

// Resizes in linear colour space without premultiplying alpha (the RGB of
// transparent pixels is kept). Sizes of 0 give an empty raster.
Raster resize(const Raster& src, std::uint32_t width, std::uint32_t height, Filter filter);

// A side length from a scaled float: rounded half away from zero, cut to
// the unsigned 32-bit range, at least 1.
std::uint32_t scaled_side(double v);

}  // namespace image
