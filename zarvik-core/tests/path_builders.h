/*
 * Builds model subpaths straight from numbers and measures paths by their anchor points alone, so
 * that a geometry test can state input and expectation in a few coordinates. The builders return
 * single subpaths, which are then gathered into a vector path; the measuring side ignores curve
 * handles, so its results are exact only for straight edges.
 */
#pragma once
// Small document paths for the geometry tests.
#include <cmath>
#include <vector>

#include "zarvik-core/model/geometry.h"

namespace testpaths {

inline model::SubPath polygon(const std::vector<model::Point>& points, bool closed = true) {
  model::SubPath sub;
  sub.closed = closed;
  for (const model::Point& p : points) sub.anchors.push_back({p, std::nullopt, std::nullopt});
  return sub;
}

inline model::SubPath square(double x, double y, double side) {
  return polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

// A circle of four cubic quarter arcs.
inline model::SubPath circle(double cx, double cy, double r) {
  // Handle length for a quarter arc, 4/3 of (√2 − 1) times the radius: r = 10 puts each handle
  // about 5.52 along the tangent.
  const double k = 0.5522847498307936 * r;
  model::SubPath sub;
  sub.closed = true;
  sub.anchors = {
      {{cx + r, cy}, model::Point{cx + r, cy - k}, model::Point{cx + r, cy + k}},
      {{cx, cy + r}, model::Point{cx + k, cy + r}, model::Point{cx - k, cy + r}},
      {{cx - r, cy}, model::Point{cx - r, cy + k}, model::Point{cx - r, cy - k}},
      {{cx, cy - r}, model::Point{cx - k, cy - r}, model::Point{cx + k, cy - r}},
  };
  return sub;
}

inline model::VectorPath of(std::vector<model::SubPath> subs) { return model::VectorPath{std::move(subs)}; }

// Shoelace sum; the last anchor wraps to the first, so an open subpath counts as closed. square(0,
// 0, 2) gives +4, the reverse order -4, and circle(0, 0, 1) gives 2.
inline double signed_area(const model::SubPath& sub) {
  double a = 0;
  const std::size_t n = sub.anchors.size();
  for (std::size_t i = 0; i < n; ++i) {
    const model::Point& p = sub.anchors[i].point;
    const model::Point& q = sub.anchors[(i + 1) % n].point;
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

struct Box {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
};

inline Box bounds(const model::VectorPath& path) {
  // Starts inside out, so the first anchor replaces all four limits; a path without anchors
  // returns it that way.
  Box b;
  for (const model::SubPath& s : path.subpaths) {
    for (const model::Anchor& a : s.anchors) {
      b.x0 = std::fmin(b.x0, a.point.x);
      b.y0 = std::fmin(b.y0, a.point.y);
      b.x1 = std::fmax(b.x1, a.point.x);
      b.y1 = std::fmax(b.y1, a.point.y);
    }
  }
  return b;
}

inline bool handle_free(const model::VectorPath& path) {
  for (const model::SubPath& s : path.subpaths) {
    for (const model::Anchor& a : s.anchors) {
      if (a.handle_in || a.handle_out) return false;
    }
  }
  return true;
}

}  // namespace testpaths
