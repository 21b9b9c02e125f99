#pragma once
// Fewer anchors for dense outlines: Douglas-Peucker over the flattened
// subpaths, then optional smooth handles except at sharp corners.
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/geometry.h"

#include <span>
#include <vector>

namespace simplify {

// An anchor where the outline turns by more than this (60 degrees) is a corner.
inline constexpr double kCornerAngle = 1.0471975511965979;

// Every subpath reduced to straight anchors within `tolerance` of its
// flattened outline; same subpath count, order and closed flags. Subpaths
// at or under their minimum (2 open, 3 closed) are copied as they are. With
// `smooth`, smooth_anchors(kCornerAngle) runs over the whole result.
model::VectorPath simplify_path(const model::VectorPath& path, double tolerance, bool smooth);

// The kept points in input order; the first and last are always kept. Fewer
// than three points, or a tolerance not above 0, keep everything.
std::vector<curve::Point> douglas_peucker(std::span<const curve::Point> points, double tolerance);

// k points at even index steps, floor(i (n - 1) / (k - 1)), first and last
// among them.
std::vector<curve::Point> even_points(std::span<const curve::Point> points, std::size_t k);

// Handles along the chord between the neighbours, a third of the distance to
// each, where the outline turns by at most `corner_angle`; sharper anchors
// lose both handles. Open subpaths keep their end anchors as they are;
// subpaths under three anchors are left alone.
void smooth_anchors(model::VectorPath& path, double corner_angle);

}  // namespace simplify
