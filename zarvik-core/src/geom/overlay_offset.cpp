// Outline offset: every ring is replaced by its raw offset (each edge moved
// along its normal, corners joined), and the raw rings are united under the
// positive fill rule, which keeps exactly the area that the moved outline
// encloses: loops turned inside out by an inward offset, and the small loops
// left at concave corners, have no positive winding of their own.
#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/overlay_core.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/overlay.h"
#include "zarvik-core/base/trig.h"

namespace overlay {
namespace {

using detail::IPoint;
using detail::IRing;

inline constexpr double kThinTolerance = 0.005;
inline constexpr double kSmoothingDistance = 0.1;
inline constexpr int kMaxSteps = 64;

struct Vec {
  double x = 0, y = 0;
};

struct Join {
  JoinKind kind = JoinKind::Bevel;
  double step = 0;        // round: angle between neighbouring points
  double miter_cos = 0;   // miter: corners with cos(turn) below this are cut flat
  double tolerance = 0;   // round: grid units a one-chord join may stand off its arc
};

IPoint round_point(double x, double y) {
  auto r = [](double v) {
    return std::clamp(kv::saturate_round<std::int64_t>(v), -detail::coord_limit, detail::coord_limit);
  };
  return {r(x), r(y)};
}

IRing offset_ring(const IRing& ring, double d, const Join& join) {
  const std::size_t n = ring.size();
  std::vector<Vec> normal(n);
  std::vector<double> length(n);
  for (std::size_t i = 0; i < n; ++i) {
    const IPoint& a = ring[i];
    const IPoint& b = ring[(i + 1) % n];
    const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
    const double len = std::sqrt(dx * dx + dy * dy);
    normal[i] = {dy / len, -dx / len};
    length[i] = len;
  }
  // How far a concave corner cuts back along its edges; a corner takes the
  // crossing point only when both neighbouring edges keep a piece after the
  // cuts at both of their ends.
  std::vector<double> reach(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec n1 = normal[(i + n - 1) % n];
    const Vec n2 = normal[i];
    const double s = n1.x * n2.y - n1.y * n2.x;
    const double c = n1.x * n2.x + n1.y * n2.y;
    if (s * d < 0 && c > -1 + 1e-9) reach[i] = std::fabs(d) * std::fabs(s) / (1 + c);
    if (s * d < 0 && !(c > -1 + 1e-9)) reach[i] = std::numeric_limits<double>::infinity();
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
    const double s = n1.x * n2.y - n1.y * n2.x;
    const double c = n1.x * n2.x + n1.y * n2.y;
    if (c > 1 - 1e-12) {
      push(px + d * n1.x, py + d * n1.y);
      push(px + d * n2.x, py + d * n2.y);
      continue;
    }
    if (s * d < 0) {
      // Where the two moved edges cross each other, that crossing is the
      // outline; otherwise a detour through the vertex keeps the windings right.
      const std::size_t prev = (i + n - 1) % n, next = (i + 1) % n;
      if (reach[prev] + reach[i] <= length[prev] && reach[i] + reach[next] <= length[i]) {
        const double k = d / (1 + c);
        push(px + k * (n1.x + n2.x), py + k * (n1.y + n2.y));
        continue;
      }
      push(px + d * n1.x, py + d * n1.y);
      push(px, py);
      push(px + d * n2.x, py + d * n2.y);
      continue;
    }
    switch (join.kind) {
      case JoinKind::Miter:
        if (c >= join.miter_cos) {
          const double k = d / (1 + c);
          push(px + k * (n1.x + n2.x), py + k * (n1.y + n2.y));
          continue;
        }
        break;
      case JoinKind::Round: {
        const double turn = trig::atan2(std::fabs(s), c);
        const double steps = std::max(1.0, std::ceil(turn / join.step));
        // A gentle bend takes the crossing of its moved edges, which lies
        // within the thinning tolerance of the arc, instead of a chord's two
        // ends: repeated offsets of a curve would double its points each time.
        if (steps == 1 && std::fabs(d) * (1 - c) / (1 + c) <= join.tolerance) {
          const double k = d / (1 + c);
          push(px + k * (n1.x + n2.x), py + k * (n1.y + n2.y));
          continue;
        }
        const double a = turn / steps * (s < 0 ? -1 : 1);
        const double ca = trig::cos(a), sa = trig::sin(a);
        Vec v = n1;
        push(px + d * v.x, py + d * v.y);
        const int count = static_cast<int>(steps);
        for (int k = 1; k < count; ++k) {
          v = {v.x * ca - v.y * sa, v.x * sa + v.y * ca};
          push(px + d * v.x, py + d * v.y);
        }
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

// Drops points that lie within `tol` grid units of the chord through their
// kept neighbours (Douglas-Peucker on the closed ring). Dense outlines meet
// themselves far less often once moved, which keeps large offsets of finely
// flattened curves from drowning in crossings.
IRing thin(const IRing& ring, double tol) {
  const std::size_t n = ring.size();
  if (n < 8 || !(tol > 0)) return ring;
  auto far_from = [&](std::size_t a, std::size_t b, std::size_t& at) {
    const double ax = static_cast<double>(ring[a].x), ay = static_cast<double>(ring[a].y);
    const double dx = static_cast<double>(ring[b % n].x) - ax, dy = static_cast<double>(ring[b % n].y) - ay;
    const double len2 = dx * dx + dy * dy;
    double best = -1;
    for (std::size_t i = a + 1; i < b; ++i) {
      const double px = static_cast<double>(ring[i].x) - ax, py = static_cast<double>(ring[i].y) - ay;
      double dist2;
      if (len2 == 0) {
        dist2 = px * px + py * py;
      } else {
        const double t = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
        const double ex = px - t * dx, ey = py - t * dy;
        dist2 = ex * ex + ey * ey;
      }
      if (dist2 > best) {
        best = dist2;
        at = i;
      }
    }
    return best;
  };
  std::vector<char> keep(n, 0);
  keep[0] = 1;
  std::size_t split = 0;
  far_from(0, n, split);  // the point farthest from the first: both always stay
  keep[split] = 1;
  std::vector<std::pair<std::size_t, std::size_t>> todo = {{0, split}, {split, n}};
  while (!todo.empty()) {
    const auto [a, b] = todo.back();
    todo.pop_back();
    if (b - a < 2) continue;
    std::size_t at = a;
    if (far_from(a, b, at) > tol * tol) {
      keep[at] = 1;
      todo.push_back({a, at});
      todo.push_back({at, b});
    }
  }
  IRing out;
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) out.push_back(ring[i]);
  }
  if (out.size() < 3 || detail::ring_area2(out) == 0) return ring;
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
  if (area == 0) return {};
  if ((area > 0) != positive) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

namespace {

// Roughly how many crossings the detours at concave corners will make: each
// reaches |d| back and passes the neighbours within that reach.
double detour_load(const IRing& ring, double d) {
  const std::size_t n = ring.size();
  double load = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const IPoint& a = ring[(i + n - 1) % n];
    const IPoint& b = ring[i];
    const IPoint& c = ring[(i + 1) % n];
    const double ux = static_cast<double>(b.x - a.x), uy = static_cast<double>(b.y - a.y);
    const double vx = static_cast<double>(c.x - b.x), vy = static_cast<double>(c.y - b.y);
    const double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
    const double s = (ux * vy - uy * vx) / (lu * lv);
    const double co = (ux * vx + uy * vy) / (lu * lv);
    if (!(s * d < 0)) continue;
    const double reach = co > -1 + 1e-9 ? std::fabs(d) * std::fabs(s) / (1 + co) : std::fabs(d);
    if (reach * 2 <= std::min(lu, lv)) continue;
    load += std::fabs(d) / std::max(std::min(lu, lv), 1.0);
  }
  return load;
}

struct Prepared {
  detail::Grid grid;
  double tolerance = 0;      // grid units the rings were thinned by
  std::vector<IRing> rings;  // outers oriented positive, holes negative, thinned
};

Prepared prepare(const std::vector<Shape>& shapes, double delta) {
  Prepared p;
  detail::Bounds bounds;
  for (const Shape& s : shapes) {
    if (!detail::ring_finite(s.outer)) continue;
    for (const Point& q : s.outer) bounds.add(q);
  }
  if (bounds.empty) return p;
  p.grid = detail::fit_grid(bounds, std::fabs(delta) * 2 + 1);
  // Well below the 0.05 flattening accuracy of the callers' curves, and below
  // a hundredth of the distance for small offsets.
  const double tol = std::min(kThinTolerance, std::fabs(delta) * 0.01) / p.grid.step;
  p.tolerance = tol;
  for (const Shape& s : shapes) {
    if (!detail::ring_finite(s.outer)) continue;
    IRing outer = grid_ring(s.outer, p.grid, true);
    if (outer.empty()) continue;
    p.rings.push_back(thin(outer, tol));
    for (const Ring& h : s.holes) {
      if (!detail::ring_finite(h)) continue;
      IRing hole = grid_ring(h, p.grid, false);
      if (!hole.empty()) p.rings.push_back(thin(hole, tol));
    }
  }
  return p;
}

Join make_join(JoinKind join, double value) {
  Join joins;
  joins.kind = join;
  if (!std::isfinite(value)) value = join == JoinKind::Miter ? trig::pi / 3 : trig::pi / 4;
  if (join == JoinKind::Round) joins.step = std::clamp(value, trig::pi / 100, trig::pi / 4);
  if (join == JoinKind::Miter) joins.miter_cos = -trig::cos(std::clamp(value, trig::pi / 100, 0.99 * trig::pi));
  return joins;
}

std::vector<Shape> offset_prepared(const Prepared& p, double delta, Join joins) {
  const double d = delta / p.grid.step;
  joins.tolerance = p.tolerance;
  std::vector<IRing> raw;
  raw.reserve(p.rings.size());
  for (const IRing& ring : p.rings) raw.push_back(offset_ring(ring, d, joins));
  return detail::to_world(detail::union_int(raw, FillRule::Positive), p.grid);
}

// Whether moving the rings by delta would meet itself at nearly every
// concave corner.
bool heavy(const Prepared& p, double delta) {
  const double d = delta / p.grid.step;
  double load = 0, points = 0;
  for (const IRing& ring : p.rings) {
    load += detour_load(ring, d);
    points += static_cast<double>(ring.size());
  }
  return load > 4 * points + 100000;
}

}  // namespace

std::vector<Shape> offset_shapes(const std::vector<Shape>& shapes, double delta, JoinKind join,
                                 double value) {
  if (!std::isfinite(delta)) return {};
  if (delta == 0) return union_shapes(shapes);
  const Prepared p = prepare(shapes, delta);
  if (p.rings.empty()) return {};
  const Join joins = make_join(join, value);
  // A rough outline moved far meets itself at nearly every concave corner.
  // Then a short round offset first smooths the roughness away (offsets by
  // round joins add up exactly), and the rest of the distance is taken from
  // the smoothed, thinned outline: for round joins in steps halved until
  // each is light, since an outline moved beyond its bends still loops back
  // across itself at every vertex of the bend.
  if (!heavy(p, delta) || !(std::fabs(delta) > 2 * kSmoothingDistance)) return offset_prepared(p, delta, joins);
  const double first = std::copysign(kSmoothingDistance, delta);
  const Join smooth = make_join(JoinKind::Round, value);
  std::vector<Shape> moved = offset_prepared(p, first, smooth);
  double left = delta - first;
  for (int step = 0; step < kMaxSteps && !moved.empty(); ++step) {
    double take = left;
    Prepared q = prepare(moved, take);
    while (join == JoinKind::Round && std::fabs(take) > 2 * kSmoothingDistance && heavy(q, take)) take /= 2;
    if (take == left) return offset_prepared(q, left, joins);
    moved = offset_prepared(prepare(moved, take), take, smooth);
    left -= take;
  }
  return moved.empty() ? moved : offset_prepared(prepare(moved, left), left, joins);
}

}  // namespace overlay
