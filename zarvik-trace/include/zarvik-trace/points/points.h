#pragma once
// The weighted points every dot pattern starts from, and the patterns that
// draw through them: stipple dots, cell walls, triangle joins, the spanning
// tree and the one-stroke tour. Points are in working pixels.
#include <cstdint>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/voronoi.h"
#include "zarvik-trace/halftone/render.h"

namespace points {

using Point = voronoi::Point;
using Polyline = std::vector<Point>;

inline constexpr const char* too_uniform =
    "the image is too uniform to place anything in (try raising Contrast, or Invert)";

// Rejection-sampled by darkness from `rngSeed`, then relaxed `relax` times
// towards the darkness-weighted centres of their cells. At least 3 points.
kv::Result<std::vector<Point>> stipple_points(const halftone::DarknessField& field,
                                              const halftone::HalftoneOptions& opts);

// Joins segments that share bit-identical end points into polylines, walks
// starting at odd-degree vertices first.
std::vector<Polyline> chain_segments(const std::vector<voronoi::Segment>& segments);

// Every polyline of two or more points as M, then L per further point.
void write_polylines(const std::vector<Polyline>& lines, halftone::StrokePath& out);

// The patterns, each one record.
kv::Result<halftone::StrokePath> stipple(const halftone::PatternInput& in);
kv::Result<halftone::StrokePath> cells(const halftone::PatternInput& in);
kv::Result<halftone::StrokePath> tree(const halftone::DarknessField& field, const halftone::HalftoneOptions& opts);
kv::Result<halftone::StrokePath> tour(const halftone::DarknessField& field, const halftone::HalftoneOptions& opts);

// The minimum spanning forest over the Delaunay candidates: shortest first,
// union-find with path halving; endpoints matched to points bit for bit.
std::vector<voronoi::Segment> spanning_edges(const std::vector<Point>& pts,
                                             std::vector<voronoi::Segment> candidates);

// A uniform grid of about one point per cell over the working image.
struct PointGrid {
  std::vector<std::vector<std::uint32_t>> buckets;  // row-major, indices ascending
  double cell_size = 1;
  std::uint64_t columns = 1;
  std::uint64_t rows = 1;
  Point origin{0, 0};

  static PointGrid build(const std::vector<Point>& pts, double width, double height);
  std::uint64_t column_of(double x) const;
  std::uint64_t row_of(double y) const;
  // Up to k other points, nearest first (stable on equal distances).
  std::vector<std::uint32_t> nearest(const std::vector<Point>& pts, std::uint32_t i, std::uint32_t k) const;
  // nearest() of every point, the same lists, without walking a crowded
  // cell once for each of its points.
  std::vector<std::vector<std::uint32_t>> nearest_all(const std::vector<Point>& pts, std::uint32_t k) const;
  // Calls visit(bucket) for each cell of ring k around (c, r), in ring order.
  template <class F>
  void ring(std::uint64_t c, std::uint64_t r, std::uint64_t k, F&& visit) const;
};

// The route of the tour: greedy through the grid, then up to `passes` 2-opt
// passes, opened at its longest link.
std::vector<std::uint32_t> tour_route(const std::vector<Point>& pts, double width, double height,
                                      std::uint32_t passes);
// The greedy stage alone (closed loop order starting at point 0).
std::vector<std::uint32_t> greedy_route(const std::vector<Point>& pts, const PointGrid& grid);

template <class F>
void PointGrid::ring(std::uint64_t c, std::uint64_t r, std::uint64_t k, F&& visit) const {
  const auto ci = static_cast<std::int64_t>(c), ri = static_cast<std::int64_t>(r), ki = static_cast<std::int64_t>(k);
  const auto cols = static_cast<std::int64_t>(columns), rws = static_cast<std::int64_t>(rows);
  auto cell = [&](std::int64_t x, std::int64_t y) {
    if (x >= 0 && x < cols) visit(buckets[static_cast<std::size_t>(y * cols + x)]);
  };
  for (std::int64_t y = ri - ki; y <= ri + ki; ++y) {
    if (y < 0 || y >= rws) continue;
    if (y == ri - ki || y == ri + ki) {
      for (std::int64_t x = ci - ki; x <= ci + ki; ++x) cell(x, y);
    } else {
      cell(ci - ki, y);
      cell(ci + ki, y);
    }
  }
}

}  // namespace points

namespace halftone {
kv::Result<StrokePath> triangles(const DarknessField& field, const HalftoneOptions& opts);
}  // namespace halftone
