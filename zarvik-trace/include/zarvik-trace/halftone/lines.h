#pragma once
// Patterns of one kind of line laid over the whole picture and modulated by
// the darkness under it (squiggle, scribble, spiral), and the polyline
// routines they share with the flow pattern.
#include <span>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-trace/halftone/render.h"

namespace halftone {

using Polyline = std::vector<curve::Point>;

// Douglas-Peucker: a subsequence keeping the first and last point; a point
// exactly at the tolerance is dropped.
Polyline simplify_polyline(std::span<const curve::Point> points, double tolerance);

// The tolerance every line pattern thins its sampled lines with.
inline constexpr double line_tolerance = 0.06;

// One subpath per polyline of two or more points; linked, one subpath of all
// of them with every second polyline (counting empty ones) reversed.
void write_polylines(std::vector<Polyline> lines, bool linked, StrokePath& out);

StrokePath squiggle(const PatternInput& in);
StrokePath scribble(const PatternInput& in);
StrokePath spiral(const PatternInput& in);

}  // namespace halftone
