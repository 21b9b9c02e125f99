#pragma once
// Parametric primitives as document paths, built around the origin in the
// object's own space.
#include "zarvik-core/model/geometry.h"

#include <vector>

namespace shape {

// Accuracy of the cubics of rounded corners and ellipses.
inline constexpr double kShapeAccuracy = 0.05;

// One subpath; closed for every kind but the line. Degenerate numbers give
// degenerate but well-formed paths; huge or non-finite radii cannot ask for
// more than curve::kMaxArcCubics cubics.
model::VectorPath primitive_path(const model::Primitive& primitive);

// The arrow's outline along +x from the origin (tip at (length, 0)), with
// coincident and collinear points cleaned up.
std::vector<model::Point> arrow_points(double length, double shaft_width, double head_length, double head_width,
                                       double head_angle_degrees);

}  // namespace shape
