#pragma once
// Small point helpers shared by the centre-line stages.
#include <cmath>
#include <span>

#include "zarvik-trace/centerline/centerline.h"

namespace centerline {

using curve::distance;
using curve::dot;

inline double polyline_length(std::span<const Point> pts) {
  double l = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) l += distance(pts[i], pts[i - 1]);
  return l;
}

inline double reach_of(double w) { return std::max(2 * w, 6.0); }

}  // namespace centerline
