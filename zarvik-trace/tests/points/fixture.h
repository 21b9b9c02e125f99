#pragma once
// A small photo-like darkness field: a dark disc on a light gradient.
#include <algorithm>
#include <cmath>

#include "../path_text.h"

namespace pointsfix {

inline halftone::DarknessField disc_field(std::uint32_t w = 80, std::uint32_t h = 60) {
  return testpath::field_of(w, h, [&](std::uint32_t x, std::uint32_t y) {
    const double dx = x - w * 0.4, dy = y - h * 0.5;
    const double disc = std::sqrt(dx * dx + dy * dy) < h * 0.3 ? 0.8 : 0.0;
    return std::min(1.0, disc + 0.3 * x / w);
  });
}

}  // namespace pointsfix
