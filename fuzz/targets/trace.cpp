// Images, and the options of tracing and line art as their commands decode
// them, each used on a small picture.
#include <cmath>

#include "../targets.h"
#include "zarvik-core/json/json.h"
#include "zarvik-trace/halftone/options.h"
#include "zarvik-trace/halftone/render.h"
#include "zarvik-trace/halftone/stamps.h"
#include "zarvik-trace/image.h"
#include "zarvik-trace/options.h"
#include "zarvik-trace/trace.h"

namespace fuzz {
namespace {

// A 24 by 24 BMP: a dark disc with a grey ring on white, so that every mode
// has edges and tones to work on.
const std::vector<std::uint8_t>& small_picture() {
  static const std::vector<std::uint8_t> bmp = [] {
    constexpr int n = 24, row = n * 3;
    constexpr int size = 54 + row * n;
    std::vector<std::uint8_t> b(size, 0);
    const auto put32 = [&](int at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, size), put32(10, 54), put32(14, 40), put32(18, n), put32(22, n);
    b[26] = 1, b[28] = 24;
    put32(34, row * n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const double r = std::hypot(x - 11.5, y - 11.5);
        const std::uint8_t v = r < 6 ? 20 : r < 9 ? 140 : 255;
        for (int c = 0; c < 3; ++c) b[static_cast<std::size_t>(54 + y * row + x * 3 + c)] = v;
      }
    return b;
  }();
  return bmp;
}

}  // namespace

int image(const std::uint8_t* data, std::size_t size) {
  // Pictures the decoders would allow but that take long to fill are left to
  // the decoders' own tests: the fuzzer looks for faults, not for work.
  const std::span<const std::uint8_t> bytes(data, size);
  auto probed = ::image::probe(bytes);
  if (!probed || std::uint64_t{probed->width} * probed->height > 4'000'000) return 0;
  auto raster = ::image::decode(bytes);
  if (raster && raster->rgba.size() != std::uint64_t{raster->width} * raster->height * 4) __builtin_trap();
  return 0;
}

int trace_options(const std::uint8_t* data, std::size_t size) {
  auto options = json::from_json<zarvik_trace::TraceOptions>(text_of(data, size));
  if (!options) return 0;
  (void)zarvik_trace::trace_image(small_picture(), *options);
  return 0;
}

int halftone_options(const std::uint8_t* data, std::size_t size) {
  auto options = json::from_json<halftone::HalftoneOptions>(text_of(data, size));
  if (!options) return 0;
  auto stamps = halftone::stamp_outlines(options->stamp, halftone::StampSource{});
  if (!stamps) return 0;
  (void)halftone::render_halftone(small_picture(), *options, *stamps);
  return 0;
}

}  // namespace fuzz
