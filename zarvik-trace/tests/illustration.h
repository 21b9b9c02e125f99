#pragma once
// The colour benchmark's pictures at any size: five flat discs on white (the
// flat illustration) and the same with Gaussian noise (the noisy photo). The
// tests pin the traced output of both, so the benchmark's speed work can
// never change a byte of what users get.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "zarvik-trace/image.h"

namespace testimg {

inline image::Raster illustration(std::uint32_t w, std::uint32_t h) {
  image::Raster r{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  const std::uint8_t colours[5][3] = {{230, 60, 40}, {30, 90, 200}, {250, 200, 20}, {40, 160, 70}, {20, 20, 20}};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double u = double(x) / w, v = double(y) / h;
      int k = -1;
      for (int i = 0; i < 5; ++i) {
        const double cx = 0.15 + 0.17 * i, cy = 0.5 + 0.25 * std::sin(i * 1.7);
        if ((u - cx) * (u - cx) + (v - cy) * (v - cy) < 0.012 + 0.004 * i) k = i;
      }
      if (k >= 0) std::copy(colours[k], colours[k] + 3, &r.rgba[(std::size_t{y} * w + x) * 4]);
    }
  return r;
}

inline image::Raster photo(std::uint32_t w, std::uint32_t h) {
  auto r = illustration(w, h);
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 14);
  for (std::size_t i = 0; i < r.rgba.size(); ++i)
    if (i % 4 != 3) r.rgba[i] = static_cast<std::uint8_t>(std::clamp(r.rgba[i] + noise(rng), 0.0, 255.0));
  return r;
}

}  // namespace testimg
