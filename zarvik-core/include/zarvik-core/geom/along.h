#pragma once
// Distances along a curve path: where the path is, and which way it runs,
// at an arc length from its start (text on a path, warping to a path).
#include "zarvik-core/geom/curve.h"

#include <vector>

namespace along {

// Accuracy of every arc length and inverse arc length taken here.
inline constexpr double kAccuracy = 0.05;

struct WalkSegment {
  curve::PathSeg seg;
  double length = 0;
};

// Built once per path, then only read (safe to share between threads).
struct PathWalker {
  // Segments in order; a close adds the line back to its subpath start unless
  // the last point is exactly there. Elements before the first move-to are
  // ignored.
  explicit PathWalker(const curve::BezPath& path);

  std::vector<WalkSegment> segments;
  std::vector<double> starts;  // distance from the path's start to each segment
  double total = 0;

  // The point at distance s, clamped to [0, total]; (0, 0) without segments.
  // A distance on a joint is answered by the earlier segment. When `total` is
  // not finite (coordinates that are not), every answer is the path's start.
  curve::Point point_at(double s) const;

  // Direction of the chord between the points h before and after s, with
  // h = max(0.001 total, 0.01); radians in the range of atan2.
  double angle_at(double s) const;
};

}  // namespace along
