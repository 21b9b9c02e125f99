#pragma once
// DXF splines as curves: a B-spline's spans become Bézier segments, exactly
// for the polynomial splines of degree 1 to 3 that CAD programs write.
#include <optional>
#include <vector>

#include "zarvik-editor/io/dxf.h"

namespace imports {

struct DxfSpline {
  int degree = 3;
  std::vector<double> knots;
  std::vector<std::pair<double, double>> controls;
  std::vector<double> weights;  // empty, or one per control point
  std::vector<std::pair<double, double>> fit;  // fit points, when there are no controls
  // The directions the curve through the fit points starts and ends in,
  // when the file gives them.
  std::optional<std::pair<double, double>> start_tangent, end_tangent;
  bool closed = false;
};

// The curve as one shape: cubic segments for degree 2 and 3, straight ones
// for degree 1, and points along the curve for higher degrees and rational
// splines; a spline of fit points alone is the cubic through them. None when
// the spline has too few points to draw.
std::optional<DxfShape> spline_shape(const DxfSpline& spline);

}  // namespace imports
