#pragma once
// Line drawings for the centre-line tests: thick segments and rings in black
// on white, and padded masks written as text.
#include <cmath>
#include <string>
#include <vector>

#include "../image_files.h"
#include "zarvik-trace/centerline/centerline.h"

namespace drawing {

struct Seg {
  double x0, y0, x1, y1;
};

// Pixels whose centre lies within half_width of one of the segments.
inline image::Raster lines(std::uint32_t w, std::uint32_t h, const std::vector<Seg>& segs, double half_width) {
  auto r = testimg::solid(w, h, 255, 255, 255);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      for (const auto& s : segs) {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / l2, 0.0, 1.0) : 0;
        if (std::hypot(px - s.x0 - t * dx, py - s.y0 - t * dy) <= half_width) {
          testimg::set(r, x, y, 0, 0, 0);
          break;
        }
      }
    }
  return r;
}

inline image::Raster ring(std::uint32_t w, std::uint32_t h, double cx, double cy, double radius, double half_width) {
  auto r = testimg::solid(w, h, 255, 255, 255);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (std::abs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius) <= half_width) testimg::set(r, x, y, 0, 0, 0);
  return r;
}

// Rows of '#' (ink) and '.' (paper), padded by one paper cell all round.
inline centerline::Plane plane(const std::vector<std::string>& rows) {
  centerline::Plane p;
  p.w = rows.empty() ? 2 : rows[0].size() + 2;
  p.h = rows.size() + 2;
  p.cells.assign(p.w * p.h, 0);
  for (std::size_t k = 0; k < rows.size(); ++k)
    for (std::size_t c = 0; c < rows[k].size(); ++c) p.cells[(k + 1) * p.w + c + 1] = rows[k][c] == '#';
  return p;
}

inline std::uint64_t ink(const centerline::Plane& p) {
  std::uint64_t n = 0;
  for (auto v : p.cells) n += v;
  return n;
}

}  // namespace drawing
