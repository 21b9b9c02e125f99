#pragma once
// Voronoi cells of seed points inside a rectangle, with the Voronoi and
// Delaunay edges between neighbouring seeds, and the small polygon operations
// that seeding, relaxation and cell drawing use. Nothing here fails:
// degenerate input gives smaller or empty results.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace voronoi {

struct Point {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

struct Segment {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  bool operator==(const Segment&) const = default;
};

// Implicitly closed: the last vertex joins the first, which is not repeated.
using Polygon = std::vector<Point>;

struct VoronoiDiagram {
  std::vector<Point> sites;              // finite seeds, none within 1e-6 of an earlier one
  std::vector<Polygon> cells;            // empty, or one per site (possibly empty polygons)
  std::vector<Segment> voronoi_edges;    // between neighbouring sites, inside the rectangle
  std::vector<Segment> delaunay_edges;   // site to neighbouring site, clipped to the rectangle
};

// Points closer than this are one point.
inline constexpr double kSamePoint = 1e-6;

// Without `with_edges` only the sites and cells are filled in (what a
// relaxation round needs).
VoronoiDiagram voronoi_cells(const std::vector<Point>& seeds, const Rect& bounds, bool with_edges = true);

// What a caller keeps between diagrams of seeds that move a little each
// time (the rounds of a relaxation): it speeds the next diagram up and never
// changes it.
struct DiagramMemory {
  std::vector<std::uint32_t> sweep_order;
};
VoronoiDiagram voronoi_cells(const std::vector<Point>& seeds, const Rect& bounds, bool with_edges,
                             DiagramMemory& memory);

// The sites step alone: finite seeds not within 1e-6 of an earlier kept one.
std::vector<Point> distinct_sites(const std::vector<Point>& seeds);

double polygon_area(const Polygon& polygon);
std::optional<Point> polygon_centroid(const Polygon& polygon);
// Weighted centre of mass sampled on a grid of the given step; the weight is
// only called during this call.
std::optional<Point> weighted_centroid(const Polygon& polygon, double step,
                                       const std::function<double(double, double)>& weight);
Polygon clip_to_rect(const Polygon& polygon, const Rect& bounds);
std::optional<Segment> clip_segment(double ax, double ay, double bx, double by, const Rect& bounds);
// Moves every edge of a convex polygon inwards by distance.
Polygon inset_polygon(const Polygon& polygon, double distance);

// Steps of the above, public for their callers' tests.
Polygon clip_half_plane(const Polygon& polygon, double nx, double ny, double c);
Polygon clean_polygon(const Polygon& polygon);
Point circumcentre(Point a, Point b, Point c);

}  // namespace voronoi
