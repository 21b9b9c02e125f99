#pragma once
// Reads back the straight-line path data the line patterns write (M and L
// commands, two numbers each), so tests can measure the drawn geometry.
#include <cstdlib>
#include <string>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-trace/halftone/field.h"

namespace testpath {

using Subpath = std::vector<curve::Point>;

inline std::vector<Subpath> subpaths(const std::string& d) {
  std::vector<Subpath> out;
  const char* p = d.c_str();
  while (*p) {
    const char cmd = *p++;
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    const double y = std::strtod(end, &end);
    p = end;
    if (cmd == 'M') out.emplace_back();
    if (!out.empty()) out.back().push_back({x, y});
  }
  return out;
}

inline halftone::DarknessField uniform_field(std::uint32_t w, std::uint32_t h, double v) {
  return halftone::integral_images(std::vector<double>(std::size_t{w} * h, v), w, h);
}

template <class F>
halftone::DarknessField field_of(std::uint32_t w, std::uint32_t h, F value) {
  std::vector<double> v(std::size_t{w} * h);
  for (std::uint32_t j = 0; j < h; ++j)
    for (std::uint32_t i = 0; i < w; ++i) v[std::size_t{j} * w + i] = value(i, j);
  return halftone::integral_images(std::move(v), w, h);
}

}  // namespace testpath
