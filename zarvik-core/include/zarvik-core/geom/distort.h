#pragma once
// Text distortion: the fifteen warp styles and the adaptive mapping that
// carries any point mapping over a whole curve path.
#include <array>
#include <functional>
#include <string>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/base/result.h"
#include "zarvik-core/model/text_meta.h"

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

// The dispatch for a text outline: none, a warp, or a shape envelope whose
// unreadable path data is the one error ("invalid shape path: ...").
kv::Result<curve::BezPath> apply_distort(const model::TextDistort& distort,
                                         const curve::BezPath& path);

// ---- Shape envelope: the outline's upper and lower edge in 1025 columns ----

inline constexpr int kColumns = 1024;  // intervals; columns 0..kColumns

struct EnvelopeProfile {
  std::array<double, kColumns + 1> upper;  // smallest y per column
  std::array<double, kColumns + 1> lower;  // largest y per column
  double x0 = 0;
  double width = 0;
};
EnvelopeProfile make_profile(double x0, double width);

// Fits the text into the envelope; `margin` is percent / 100, clamped here.
curve::BezPath envelope(const curve::BezPath& text, const curve::BezPath& shape, double margin);
void add_edge(EnvelopeProfile& profile, curve::Point a, curve::Point b);
curve::Point envelope_point(const EnvelopeProfile& profile, const curve::Rect& text_box,
                            double m, curve::Point p);

}  // namespace distort
