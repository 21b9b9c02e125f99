#pragma once
// Drag-knife compensation of one cut polyline: every point moved forward
// along the travel by the blade offset, swivel arcs round sharp corners, and
// the overcut past the start of a closed path.
#include <span>
#include <vector>

#include "zarvik-core/geom/curve.h"

namespace blade {

using Point = curve::Point;

inline constexpr double kActive = 1e-9;
inline constexpr double kDuplicate = 1e-9;
inline constexpr double kCorner = 0.261799;  // about 15 degrees
inline constexpr double kArcStep = 0.349066; // about 20 degrees

// b and c in job units, already non-negative. Never fails.
std::vector<Point> compensate_blade(std::span<const Point> points, bool closed, double b,
                                    double c);
std::vector<Point> dedupe_points(std::span<const Point> points);
// Appends the inner points of the arc; its two ends are the caller's.
void swivel_arc(std::vector<Point>& out, Point centre, Point direction, double turn,
                double radius);
inline Point offset_point(Point p, Point direction, double b) { return p + direction * b; }

}  // namespace blade
