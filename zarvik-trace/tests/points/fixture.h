#pragma once
// A small photo-like darkness field: a dark disc on a light gradient.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "zarvik-trace/halftone/field.h"

namespace pointsfix {

inline halftone::DarknessField disc_field(std::uint32_t w = 80, std::uint32_t h = 60) {
  std::vector<double> v(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double dx = x - w * 0.4, dy = y - h * 0.5;
      const double disc = std::sqrt(dx * dx + dy * dy) < h * 0.3 ? 0.8 : 0.0;
      v[std::size_t{y} * w + x] = std::min(1.0, disc + 0.3 * x / w);
    }
  return halftone::integral_images(std::move(v), w, h);
}

// The polylines of path text made only of M and L commands.
inline std::vector<std::vector<std::pair<double, double>>> polylines_of(const std::string& d) {
  std::vector<std::vector<std::pair<double, double>>> out;
  const char* p = d.c_str();
  while (*p) {
    const char cmd = *p++;
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    const double y = std::strtod(end, &end);
    p = end;
    if (cmd == 'M') out.emplace_back();
    out.back().push_back({x, y});
  }
  return out;
}

}  // namespace pointsfix
