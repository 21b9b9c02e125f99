/*
 * Produces and refines the site points of a Voronoi diagram. Random seeds come from rejection
 * sampling, with a hash grid to keep them a minimum distance apart. The two relaxers share one
 * loop that builds a diagram from the current list and derives the next list from its cells, while
 * the splitter appends points inside cells that are too large. The refining functions work on a
 * copy of the caller's list. The one lasting side effect is on the generator, which random_seeds
 * advances by two draws per attempt.
 */
#include "zarvik-core/geom/voronoi_seed.h"

#include <algorithm>
#include "zarvik-core/base/float_bits.h"
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "zarvik-core/base/numeric.h"

namespace voronoi {
namespace {

// sqrt is correctly rounded on every platform, unlike hypot.
inline double distance(Point a, Point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Order counts: the same points in another order are a different list. The length test comes
// first, which also keeps b[i] in range.
bool bit_identical(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (kv::float_bits(a[i].x) != kv::float_bits(b[i].x) ||
        kv::float_bits(a[i].y) != kv::float_bits(b[i].y))
      return false;
  return true;
}

// One relaxation loop; next_point gives a site's new position from its cell.
// An iteration is a pure function of its input list, so once it returns the
// list unchanged every further iteration would too.
template <class Next>
std::vector<Point> relax(const std::vector<Point>& seeds, const Rect& bounds,
                         std::uint32_t iterations, Next next_point) {
  std::vector<Point> current = seeds;
  iterations = std::min(iterations, kMaxRelaxIterations);
  // Lives outside the loop so that the same object is handed to voronoi_cells in every iteration.
  DiagramMemory memory;
  for (std::uint32_t it = 0; it < iterations; ++it) {
    const VoronoiDiagram d = voronoi_cells(current, bounds, false, memory);
    // The new list pairs cells[i] with sites[i], so the counts must agree. On a mismatch or an
    // empty diagram the last list is kept rather than replaced by an empty one.
    if (d.cells.size() != d.sites.size() || d.cells.empty()) break;
    std::vector<Point> next;
    next.reserve(d.sites.size());
    for (std::size_t i = 0; i < d.sites.size(); ++i) next.push_back(next_point(d.cells[i], d.sites[i]));
    if (bit_identical(next, current)) break;
    current = std::move(next);
  }
  return current;
}

}  // namespace

// Tries uniform points in the rectangle and keeps those that pass inside and the spacing test. The
// result holds fewer than count points when the attempts run out first, so callers must use its
// size and not count.
std::vector<Point> random_seeds(const Rect& b, std::uint32_t count, double min_size,
                                rng::Pcg32& generator, const InsideFn& inside) {
  std::vector<Point> out;
  const double w = b.x1 - b.x0, h = b.y1 - b.y0;
  // Written as negated comparisons so that a NaN width or height also ends here.
  if (count == 0 || !(w > 0.0) || !(h > 0.0)) return out;
  const double r = std::max(min_size, 0.0);  // NaN counts as 0
  // A NaN min_size passes through std::max unchanged, so r can be NaN here; the comparison is then
  // false and spacing is off.
  const bool spaced = r > 1e-6;
  const std::uint64_t limit = std::uint64_t{count} * 40;  // cannot overflow 64 bits
  std::unordered_map<std::uint64_t, std::vector<Point>> grid;
  auto cell_key = [](std::int64_t i, std::int64_t j) {
    return (static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ULL) ^ static_cast<std::uint64_t>(j);
  };
  // Cells are keyed by a mix of both indices; a collision only means more
  // points are compared, never a different answer.
  auto sat_add = [](std::int64_t a, std::int64_t d) {
    if (d > 0 && a == INT64_MAX) return a;
    if (d < 0 && a == INT64_MIN) return a;
    return a + d;
  };
  for (std::uint64_t attempts = 0;;) {
    // Both draws are made before any test, u first, so a rejected point uses up as much of the
    // sequence as an accepted one.
    const double u = generator.next_f64();
    const double v = generator.next_f64();
    const Point c{b.x0 + u * w, b.y0 + v * h};
    bool accept = inside(c.x, c.y);
    std::int64_t ci = 0, cj = 0;
    if (accept && spaced) {
      // Cells are r wide, so a point closer than r lies at most one cell away on each axis and the
      // 3 by 3 block is enough. With r = 10 and c.x = 25 the cell is 2, and cells 1 to 3 cover x
      // from 10 to 40.
      ci = kv::saturate_cast<std::int64_t>(std::floor(c.x / r));
      cj = kv::saturate_cast<std::int64_t>(std::floor(c.y / r));
      for (int di = -1; di <= 1 && accept; ++di) {
        for (int dj = -1; dj <= 1 && accept; ++dj) {
          const std::int64_t gi = sat_add(ci, di), gj = sat_add(cj, dj);
          // At the end of the integer range sat_add hands back the same index; skipping it avoids
          // scanning a cell twice.
          if ((di != 0 && gi == ci) || (dj != 0 && gj == cj)) continue;  // saturated edge
          auto found = grid.find(cell_key(gi, gj));
          if (found == grid.end()) continue;
          for (const Point& p : found->second) {
            if (distance(p, c) < r) {
              accept = false;
              break;
            }
          }
        }
      }
    }
    if (accept) {
      if (spaced) grid[cell_key(ci, cj)].push_back(c);
      out.push_back(c);
    }
    if (out.size() >= count) break;
    if (++attempts >= limit) break;
  }
  return out;
}

// A site moves to its cell's centroid, but stays put when there is no centroid or it falls outside
// the shape, as can happen with a concave one.
std::vector<Point> lloyd_relax(const std::vector<Point>& seeds, const Rect& bounds,
                               std::uint32_t iterations, const InsideFn& inside) {
  return relax(seeds, bounds, iterations, [&](const Polygon& cell, Point site) {
    if (auto c = polygon_centroid(cell); c && inside(c->x, c->y)) return *c;
    return site;
  });
}

// A step that is not finite or not above 1e-6 becomes 1. Unlike lloyd_relax, the new position is
// not tested against a shape here.
std::vector<Point> relax_weighted(const std::vector<Point>& seeds, const Rect& bounds,
                                  std::uint32_t iterations, double step, const WeightFn& weight) {
  const double s = std::isfinite(step) && step > 1e-6 ? step : 1.0;
  return relax(seeds, bounds, iterations, [&](const Polygon& cell, Point site) {
    if (auto c = weighted_centroid(cell, s, weight)) return *c;
    return site;
  });
}

// Each pass adds at most one point per cell whose area exceeds max_size squared: with max_size 10,
// a cell of area 100 is left alone and one of 101 is split. Existing sites never move.
std::vector<Point> split_large_cells(const std::vector<Point>& seeds, const Rect& bounds,
                                     double max_size, std::uint32_t iterations,
                                     const InsideFn& inside) {
  std::vector<Point> current = seeds;
  if (!(max_size > 0.0)) return current;
  const double limit = max_size * max_size;
  for (std::uint32_t it = 0; it < iterations; ++it) {
    const VoronoiDiagram d = voronoi_cells(current, bounds, false);
    // Collected apart from current, so the points added in a pass affect cells only from the next
    // pass on.
    std::vector<Point> added;
    const std::size_t count = std::min(d.sites.size(), d.cells.size());
    for (std::size_t i = 0; i < count; ++i) {
      const Polygon& cell = d.cells[i];
      if (cell.size() < 3 || limit >= polygon_area(cell)) continue;
      const Point site = d.sites[i];
      Point far = cell[0];
      double best = -1.0;
      for (const Point& v : cell) {
        const double dist = distance(v, site);
        if (dist >= best) best = dist, far = v;  // ties go to the later vertex
      }
      // Halfway from the site to its farthest vertex: site (0, 0) and vertex (8, 6) give (4, 3).
      const Point m{(far.x + site.x) / 2.0, (far.y + site.y) / 2.0};
      if (inside(m.x, m.y) && distance(m, site) > kSamePoint)
        added.push_back(m);
    }
    if (added.empty()) break;
    current.insert(current.end(), added.begin(), added.end());
  }
  return current;
}

}  // namespace voronoi
