#pragma once
// The contour direction of the picture, for patterns whose strokes lean
// along the tone: the darkness smoothed and differentiated once per render,
// then blended with a pattern's own angle point by point. Angles are radians
// in working pixels (y downward) and stand for orientations: θ and θ + π
// are the same stroke.
#include <cstdint>
#include <vector>

#include "zarvik-trace/halftone/field.h"

namespace flow {

struct DirectionField {
  std::vector<double> gx;  // width x height, row-major
  std::vector<double> gy;  // positive where the picture darkens downward
  std::uint64_t width = 1;
  std::uint64_t height = 1;
};

// Three five-tap box passes each way, then central differences (one-sided,
// still halved, at the borders).
DirectionField direction_field(const halftone::DarknessField& field);

// `base` blended on doubled angles with the contour direction at the pixel
// nearest (x, y), weighted by `edge_power` (0 to 1). At 0 `base` comes back
// as given; otherwise the result lies in -π/2 .. π/2, or is `base` when the
// blend cancels out.
double field_angle(const DirectionField& dirs, double x, double y, double base, double edge_power);

}  // namespace flow
