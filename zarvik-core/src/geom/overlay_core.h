#pragma once
// Integer core of the overlay, shared by the union, the offset and the clip.
#include <cstdint>
#include <vector>

#include "zarvik-core/geom/overlay.h"

namespace overlay::detail {

// Grid coordinates stay within +-coord_limit, so differences fit 32 bits,
// cross products fit int64 and intersection numerators fit __int128.
inline constexpr std::int64_t coord_limit = (std::int64_t{1} << 30) - 1;

struct IPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const IPoint&, const IPoint&) = default;
};

inline bool lex_less(const IPoint& a, const IPoint& b) {
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Twice the signed area of the triangle (o, a, b): > 0 when b lies left of o->a.
inline std::int64_t orient(const IPoint& o, const IPoint& a, const IPoint& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

inline std::int64_t cross(const IPoint& u, const IPoint& v) { return u.x * v.y - u.y * v.x; }

using IRing = std::vector<IPoint>;

struct IShape {
  IRing outer;
  std::vector<IRing> holes;
};

// world = (grid + origin) * step; origin is a whole number of steps.
struct Grid {
  double step = grid_step;
  double origin_x = 0;
  double origin_y = 0;
  IPoint to_grid(const Point& p) const;
  Point to_world(const IPoint& p) const;
};

struct Bounds {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool empty = true;
  void add(const Point& p);
};

// A grid whose coordinates for every point within `margin` of the bounds fit
// within coord_limit.
Grid fit_grid(const Bounds& bounds, double margin);

bool ring_finite(const Ring& ring);

// Union of integer rings under the fill rule. Rings keep their orientation:
// each edge adds its winding to the area on its left.
std::vector<IShape> union_int(const std::vector<IRing>& rings, FillRule rule);

// Twice the signed area, exact.
__int128 ring_area2(const IRing& ring);

std::vector<Shape> to_world(const std::vector<IShape>& shapes, const Grid& grid);

}  // namespace overlay::detail
