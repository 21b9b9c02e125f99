// Outline offset: every ring is replaced by its raw offset (each edge moved
// along its normal, corners joined), and the raw rings are united under the
// positive fill rule, which keeps exactly the area that the moved outline
// encloses: loops turned inside out by an inward offset, and the small loops
// left at concave corners, have no positive winding of their own.
#include <algorithm>
#include <cmath>

#include "overlay_core.h"
#include "zarvik-core/numeric.h"
#include "zarvik-core/overlay.h"
#include "zarvik-core/trig.h"

namespace overlay {
namespace {

using detail::IPoint;
using detail::IRing;

struct Vec {
  double x = 0, y = 0;
};

struct Join {
  JoinKind kind = JoinKind::Bevel;
  double step = 0;        // round: angle between neighbouring points
  double miter_cos = 0;   // miter: corners with cos(turn) below this are cut flat
};

// Clamped after rounding, so a point moved far out stays within the coordinate limit of the grid.
IPoint round_point(double x, double y) {
  auto r = [](double v) {
    return std::clamp(kv::saturate_round<std::int64_t>(v), -detail::coord_limit, detail::coord_limit);
  };
  return {r(x), r(y)};
}

// Gives the raw outline, which may cross itself; the union in offset_shapes cleans it up.
// Neighbouring points must differ, the last and first included, or len would be 0 and the normal
// NaN. grid_ring sees to that.
IRing offset_ring(const IRing& ring, double d, const Join& join) {
  const std::size_t n = ring.size();
  std::vector<Vec> normal(n);
  for (std::size_t i = 0; i < n; ++i) {
    const IPoint& a = ring[i];
    const IPoint& b = ring[(i + 1) % n];
    const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
    const double len = std::sqrt(dx * dx + dy * dy);
    // An edge along +x gets the normal (0, -1). Reversing a ring flips its normals, so its
    // direction decides which side a positive d moves it to.
    normal[i] = {dy / len, -dx / len};
  }
  IRing out;
  out.reserve(n * 2);
  auto push = [&](double x, double y) {
    const IPoint p = round_point(x, y);
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const Vec n1 = normal[(i + n - 1) % n];
    const Vec n2 = normal[i];
    const double px = static_cast<double>(ring[i].x), py = static_cast<double>(ring[i].y);
    // s and c are the sine and cosine of the turn from the edge before the corner to the edge
    // after it.
    const double s = n1.x * n2.y - n1.y * n2.x;
    const double c = n1.x * n2.x + n1.y * n2.y;
    // Almost straight on: no join is needed, and push drops the second point if it rounds to the
    // same place.
    if (c > 1 - 1e-12) {
      push(px + d * n1.x, py + d * n1.y);
      push(px + d * n2.x, py + d * n2.y);
      continue;
    }
    // The corner bends towards the side the edges move to, so they overlap. Passing through the
    // corner itself makes the small loop that the positive fill rule removes.
    if (s * d < 0) {
      push(px + d * n1.x, py + d * n1.y);
      push(px, py);
      push(px + d * n2.x, py + d * n2.y);
      continue;
    }
    // A finished join continues with the next corner; a break leads to the flat cut below.
    switch (join.kind) {
      case JoinKind::Miter:
        if (c >= join.miter_cos) {
          // The two moved edges meet here. For normals (0, -1) and (1, 0) with d = 2, c is 0 and k
          // is 2, which moves the corner by (2, -2). miter_cos stays above -1, so the divisor is
          // never 0.
          const double k = d / (1 + c);
          push(px + k * (n1.x + n2.x), py + k * (n1.y + n2.y));
          continue;
        }
        break;
      case JoinKind::Round: {
        const double turn = trig::atan2(std::fabs(s), c);
        // A turn of 100 degrees with a step of 45 takes 3 equal steps of about 33, so two points
        // go between the ends.
        const double steps = std::max(1.0, std::ceil(turn / join.step));
        const double a = turn / steps * (s < 0 ? -1 : 1);
        const double ca = trig::cos(a), sa = trig::sin(a);
        Vec v = n1;
        push(px + d * v.x, py + d * v.y);
        const int count = static_cast<int>(steps);
        for (int k = 1; k < count; ++k) {
          v = {v.x * ca - v.y * sa, v.x * sa + v.y * ca};
          push(px + d * v.x, py + d * v.y);
        }
        // The last point uses n2 itself, so rounding from the repeated rotation does not carry
        // into the next edge.
        push(px + d * n2.x, py + d * n2.y);
        continue;
      }
      case JoinKind::Bevel:
        break;
    }
    push(px + d * n1.x, py + d * n1.y);
    push(px + d * n2.x, py + d * n2.y);
  }
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

// Grid points of a ring without repeats, oriented to the wanted sign of area.
IRing grid_ring(const Ring& ring, const detail::Grid& grid, bool positive) {
  IRing out;
  out.reserve(ring.size());
  for (const Point& p : ring) {
    const IPoint q = grid.to_grid(p);
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  if (out.size() < 3) return {};
  const __int128 area = detail::ring_area2(out);
  // A ring without area has no direction to choose and encloses nothing.
  if (area == 0) return {};
  if ((area > 0) != positive) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

// Moves everything to an integer grid, offsets each ring there and converts the united result
// back. Shapes whose outer ring is not finite are skipped along with their holes.
std::vector<Shape> offset_shapes(const std::vector<Shape>& shapes, double delta, JoinKind join,
                                 double value) {
  if (!std::isfinite(delta)) return {};
  if (delta == 0) return union_shapes(shapes);
  detail::Bounds bounds;
  for (const Shape& s : shapes) {
    if (!detail::ring_finite(s.outer)) continue;
    for (const Point& p : s.outer) bounds.add(p);
  }
  if (bounds.empty) return {};
  // The distance is passed along with the bounds because the moved outline can reach beyond the
  // input points.
  const detail::Grid grid = detail::fit_grid(bounds, std::fabs(delta) * 2 + 1);
  const double d = delta / grid.step;

  Join spec;
  spec.kind = join;
  if (!std::isfinite(value)) value = join == JoinKind::Miter ? trig::pi / 3 : trig::pi / 4;
  if (join == JoinKind::Round) spec.step = std::clamp(value, trig::pi / 100, trig::pi / 4);
  // value is the smallest corner angle that stays sharp. A corner of angle v turns by pi - v,
  // whose cosine is -cos(v): 60 degrees gives -0.5, so turns up to 120 degrees keep their point.
  if (join == JoinKind::Miter) spec.miter_cos = -trig::cos(std::clamp(value, trig::pi / 100, 0.99 * trig::pi));

  std::vector<IRing> raw;
  for (const Shape& s : shapes) {
    if (!detail::ring_finite(s.outer)) continue;
    IRing outer = grid_ring(s.outer, grid, true);
    if (outer.empty()) continue;
    raw.push_back(offset_ring(outer, d, spec));
    for (const Ring& h : s.holes) {
      if (!detail::ring_finite(h)) continue;
      // Holes run opposite to outer rings, so the same d that grows the shape shrinks its holes.
      IRing hole = grid_ring(h, grid, false);
      if (!hole.empty()) raw.push_back(offset_ring(hole, d, spec));
    }
  }
  return detail::to_world(detail::union_int(raw, FillRule::Positive), grid);
}

}  // namespace overlay
