#pragma once
// Delaunay triangulation of points in the plane, as triangles of point
// indices with the opposite half-edge of every half-edge.
//
// Half-edge e (position 3t, 3t + 1 or 3t + 2 of triangle t) runs from point
// triangles[e] to point triangles[next(e)]. Triangles are counter-clockwise
// with y up. Orientation and in-circle tests are exact, so collinear and
// cocircular input give a valid triangulation; among cocircular points the
// chosen diagonal is arbitrary but deterministic.
#include <cstdint>
#include <vector>

namespace delaunay {

inline constexpr std::uint32_t kNoEdge = 0xffffffffu;

struct Point {
  double x = 0.0;
  double y = 0.0;
};

struct Triangulation {
  std::vector<std::uint32_t> triangles;  // 3 point indices per triangle
  std::vector<std::uint32_t> halfedges;  // opposite half-edge, or kNoEdge on the hull
  std::size_t triangle_count() const { return triangles.size() / 3; }
};

inline std::uint32_t next(std::uint32_t e) { return e % 3 == 2 ? e - 2 : e + 1; }
inline std::uint32_t prev(std::uint32_t e) { return e % 3 == 0 ? e + 2 : e - 1; }

// Points that are not finite are left out, and a point equal to an earlier
// one is used once. Fewer than three distinct points, or all of them on one
// line, give no triangles.
Triangulation triangulate(const std::vector<Point>& points);

// The same triangulation, with the sweep's distance order started from
// `order`, the order this call left there last time: points that moved a
// little since keep nearly the same order, which one insertion pass then
// finishes. Any other content of `order` is ignored and replaced.
Triangulation triangulate(const std::vector<Point>& points, std::vector<std::uint32_t>& order);

}  // namespace delaunay
