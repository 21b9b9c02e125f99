#pragma once
// A 32-bit BMP of a raster: quick to write and to decode, so the trace
// dominates the benchmarks that start from file bytes.
#include <cstdint>
#include <vector>

#include "zarvik-trace/image.h"

inline std::vector<std::uint8_t> bmp(const image::Raster& r) {
  std::vector<std::uint8_t> b(54 + r.rgba.size());
  auto le = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  le(2, std::uint32_t(b.size()), 4), le(10, 54, 4), le(14, 40, 4), le(18, r.width, 4), le(22, r.height, 4);
  le(26, 1, 2), le(28, 32, 2), le(34, std::uint32_t(r.rgba.size()), 4);
  for (std::uint32_t y = 0; y < r.height; ++y)
    for (std::uint32_t x = 0; x < r.width; ++x) {
      const auto* p = &r.rgba[(std::size_t{r.height - 1 - y} * r.width + x) * 4];
      auto* q = &b[54 + (std::size_t{y} * r.width + x) * 4];
      q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
    }
  return b;
}
