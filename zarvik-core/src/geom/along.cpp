/*
 * Finds points and directions at a given arc length along a path. The constructor turns path
 * elements into measured segments, recording for each the length that precedes it, and the queries
 * search those running sums. Gaps left by a move add no length.
 */
#include "zarvik-core/geom/along.h"

#include <algorithm>
#include <cmath>

namespace along {

using curve::ElKind;
using curve::PathSeg;
using curve::Point;

PathWalker::PathWalker(const curve::BezPath& path) {
  bool started = false;
  Point start, last;
  auto add = [&](const PathSeg& seg) {
    double len = curve::arclen(seg, kAccuracy);
    segments.push_back({seg, len});
    starts.push_back(total);
    total += len;
    last = seg.end();
  };
  for (const curve::PathEl& el : path.els) {
    if (el.kind == ElKind::move_to) {
      start = last = el.p[0];
      started = true;
      continue;
    }
    // Nothing to draw from before the first move-to.
    if (!started) continue;
    switch (el.kind) {
      case ElKind::line_to: add(PathSeg::of(curve::Line{last, el.p[0]})); break;
      case ElKind::quad_to: add(PathSeg::of(curve::QuadBez{last, el.p[0], el.p[1]})); break;
      case ElKind::curve_to: add(PathSeg::of(curve::CubicBez{last, el.p[0], el.p[1], el.p[2]})); break;
      case ElKind::close:
        // A close that already ends on its start adds no zero-length segment.
        if (!(last == start)) add(PathSeg::of(curve::Line{last, start}));
        last = start;
        break;
      case ElKind::move_to: break;
    }
  }
}

Point PathWalker::point_at(double s) const {
  if (segments.empty()) return {};
  if (!std::isfinite(total)) return segments.front().seg.start();
  s = std::clamp(std::isnan(s) ? 0.0 : s, 0.0, total);
  // The first segment whose end reaches s; the ends ascend, so a binary
  // search finds the same one a scan from the start would.
  std::size_t lo = 0, hi = segments.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (starts[mid] + segments[mid].length >= s) hi = mid;
    else lo = mid + 1;
  }
  std::size_t i = std::min(lo, segments.size() - 1);
  const WalkSegment& w = segments[i];
  // A zero-length segment keeps t = 0, which avoids inverting an arc length that does not vary.
  double t = 0;
  if (w.length > 0) {
    double local = std::clamp(s - starts[i], 0.0, w.length);
    t = local >= w.length ? 1.0 : curve::inv_arclen(w.seg, local, kAccuracy);
  }
  return curve::eval(w.seg, t);
}

double PathWalker::angle_at(double s) const {
  // Takes the chord between points h before and after s; a total of 100 gives h = 0.1. At the ends
  // point_at clamps, so the chord becomes one-sided.
  double h = std::max(0.001 * total, 0.01);
  Point p0 = point_at(s - h), p1 = point_at(s + h);
  return std::atan2(p1.y - p0.y, p1.x - p0.x);
}

}  // namespace along
