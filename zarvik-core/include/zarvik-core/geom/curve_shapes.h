#pragma once
// Closed shapes and arcs as curve paths: rectangles, rounded rectangles,
// ellipses, elliptical arcs (by angles or by SVG end points).
#include "zarvik-core/geom/curve.h"

namespace curve {

// Arcs never get more cubics than this, however large the radius or small
// the tolerance.
inline constexpr int kMaxArcCubics = 1024;

// Cubics for an arc of `sweep` radians on a radius of `max_radius` within
// `tolerance`: ceil(max((1.1163 r / tolerance)^(1/6), 3.999999) |sweep| / 2pi),
// so a quarter turn takes one cubic up to a radius of about 183 at 0.05. A
// count that is not finite takes the minimum, and at most kMaxArcCubics.
int arc_cubic_count(double max_radius, double sweep, double tolerance);

// cos and sin, exact (0, 1, -1) where the angle is a multiple of a quarter
// turn within rounding, so arcs meet the axes exactly.
Vec2 unit_vector(double angle);

// An elliptical arc: centre, radii, x-axis rotation (radians), start angle
// and signed sweep (radians, from +x towards +y). Appends arc_cubic_count
// curve-tos from the arc's start point; `with_move` first appends a move-to
// that start point (else the caller's current point should be there).
struct Arc {
  Point center;
  Vec2 radii;
  double x_rotation = 0;
  double start_angle = 0;
  double sweep = 0;
};
Point arc_point(const Arc& arc, double angle);
void append_arc(BezPath& path, const Arc& arc, double tolerance, bool with_move);

// The arc of SVG path data, from `from` to `to`, with the radii scaled up when
// they cannot reach. Coincident ends add nothing; a zero radius adds a line.
// The last curve-to ends exactly on `to`.
void append_svg_arc(BezPath& path, Point from, Vec2 radii, double x_rotation, bool large_arc, bool sweep_positive,
                    Point to, double tolerance);

// Move-to (x0, y0), line-tos to (x1, y0), (x1, y1), (x0, y1), close.
BezPath rect_path(const Rect& r);

// The rectangle (normalised) with four equal corner arcs of radius
// min(|radius|, half the shorter side), starting at (x0, y0 + r) and running
// through the top-left corner; arcs are kept even when r is 0.
BezPath rounded_rect_path(const Rect& r, double radius, double tolerance);

// One closed turn from angle 0 of the (rotated) ellipse, ending on its start.
BezPath ellipse_path(Point center, Vec2 radii, double x_rotation, double tolerance);

}  // namespace curve
