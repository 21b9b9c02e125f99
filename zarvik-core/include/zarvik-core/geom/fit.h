#pragma once
// Point chains (pixel outlines, centre lines, region borders) fitted with
// cubic curves and lines within a tolerance, corners kept sharp.
#include "zarvik-core/geom/curve.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace fit {

struct FitParams {
  // Largest distance between a point and the fitted curve.
  double tolerance = 0.35;
  // Radians; a point turning at least this much may become a corner.
  double corner_angle = 1.3089969389957472;
  // Distance along the chain to the neighbours a turn is measured between,
  // and the reach within which only the strongest corner survives.
  double corner_radius = 3;
  // Half-width of the moving average over each section; 0 for none.
  std::uint64_t smoothing = 1;
};

// One subpath: a move-to, line-tos and curve-tos, a close when `closed`.
// An empty chain gives an empty path.
curve::BezPath fit_curves(std::span<const curve::Point> points, bool closed, const FitParams& params);

// The turn at every point between its neighbours at corner_radius along the
// chain: 0 on a straight run, pi on a reversal, 0 without both neighbours.
std::vector<double> corner_angles(std::span<const curve::Point> points, bool closed, double corner_radius);

// The point reached by stepping from `index` in `direction` (+1 or -1) until
// the chords add up to corner_radius, or after as many steps as there are
// points; none when an open chain ends first.
std::optional<curve::Point> neighbour_at_distance(std::span<const curve::Point> points, std::size_t index,
                                                  int direction, bool closed, double corner_radius);

// Fits one section between unit end tangents (t1 into the section from its
// start, t2 into it from its end), splitting at the worst point up to 40
// levels deep, and appends the result.
void fit_cubic(std::span<const curve::Point> points, curve::Vec2 t1, curve::Vec2 t2, double tolerance,
               curve::BezPath& out, int depth);

// The least-squares cubic through the points at parameters u with the given
// end tangents.
curve::CubicBez generate_bezier(std::span<const curve::Point> points, std::span<const double> u, curve::Vec2 t1,
                                curve::Vec2 t2);

// The worst inner point and its squared distance from the cubic at its
// parameter.
std::pair<std::size_t, double> max_error(std::span<const curve::Point> points, const curve::CubicBez& bez,
                                         std::span<const double> u);

// One Newton step per parameter towards the nearest point of the cubic.
std::vector<double> reparameterize(std::span<const curve::Point> points, const curve::CubicBez& bez,
                                   std::span<const double> u);

// A line-to when both controls lie within a quarter tolerance of the chord
// and project inside it, else the curve-to.
void emit_cubic(const curve::CubicBez& bez, double tolerance, curve::BezPath& out);

}  // namespace fit
