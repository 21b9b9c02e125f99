/*
 * Scales RGBA rasters with stb_image_resize, whose implementation is compiled here with internal
 * linkage. Failure is reported as a Raster without pixels, which callers have to test for.
 */
#include <algorithm>

#include "zarvik-core/base/numeric.h"
#include "zarvik-trace/image.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_resize.h>
#pragma GCC diagnostic pop

namespace image {

// Never yields 0, which resize would refuse: a side of 2 scaled by 0.1 rounds to 0 and is raised
// to 1.
std::uint32_t scaled_side(double v) { return std::max<std::uint32_t>(1, kv::saturate_round<std::uint32_t>(v)); }

Raster resize(const Raster& src, std::uint32_t width, std::uint32_t height, Filter filter) {
  Raster out;
  if (width == 0 || height == 0 || src.width == 0 || src.height == 0) return out;
  // Widened to 64 bits before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits and pass
  // the test.
  if (std::uint64_t{width} * height > max_pixels) return out;
  out.width = width;
  out.height = height;
  out.rgba.assign(std::size_t{width} * height * 4, 0);
  stbir_filter f = filter == Filter::triangle ? STBIR_FILTER_TRIANGLE : STBIR_FILTER_CATMULLROM;
  // Alpha -1: channels are filtered independently, so fully transparent
  // pixels keep their RGB for the quantiser.
  int ok = stbir_resize_uint8_generic(src.rgba.data(), static_cast<int>(src.width), static_cast<int>(src.height),
                                      0, out.rgba.data(), static_cast<int>(width), static_cast<int>(height), 0,
                                      4, -1, 0, STBIR_EDGE_CLAMP, f, STBIR_COLORSPACE_LINEAR, nullptr);
  // Drops the allocated buffer, so that a failure looks the same as a refused size.
  if (!ok) return Raster{};
  return out;
}

}  // namespace image
