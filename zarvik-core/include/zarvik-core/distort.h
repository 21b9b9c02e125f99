#pragma once
// Text distortion: the fifteen warp styles and the adaptive mapping that
// carries any point mapping over a whole curve path.
#include <functional>

#include "zarvik-core/curve.h"
#include "zarvik-core/text_meta.h"

namespace distort {

using Mapping = std::function<curve::Point(curve::Point)>;

// Tolerances of the adaptive mapper, all from one size (document units).
struct Tolerances {
  double t = 0.05;  // allowed distance from the true image
  double e = 1e-7;  // derivative step
  double L = 1.0;   // longest control polygon left unsplit
};
Tolerances tolerances(double size);

// Warps by the style with fractions (percent / 100, clamped here).
curve::BezPath warp(const curve::BezPath& path, model::WarpStyle style, double bend,
                    double horizontal, double vertical);
// b, h, v already clamped to [-1, 1]; `box` the path's exact bounding box.
curve::Point warp_point(model::WarpStyle style, double b, double h, double v,
                        const curve::Rect& box, curve::Point p);

curve::BezPath map_path(const curve::BezPath& path, double size, const Mapping& f);
void map_cubic(const curve::CubicBez& c, unsigned depth, const Mapping& f,
               const Tolerances& tol, curve::BezPath& out);

}  // namespace distort
