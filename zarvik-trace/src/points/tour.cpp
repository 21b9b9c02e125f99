// One continuous line through every weighted point: a greedy route through a
// grid of cells, 2-opt moves over each point's nearest neighbours, and the
// loop opened at its longest link.
#include <algorithm>
#include <cmath>
#include <limits>

#include "bits.h"
#include "zarvik-trace/points/points.h"

namespace points {

namespace {

double sq(const Point& a, const Point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}
double dist(const Point& a, const Point& b) { return std::sqrt(sq(a, b)); }

std::uint64_t saturate_index(double v) {
  if (!(v > 0)) return 0;  // negative and NaN
  return v >= 1.8446744073709552e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(v);
}

}  // namespace

PointGrid PointGrid::build(const std::vector<Point>& pts, double width, double height) {
  PointGrid g;
  double cs = std::sqrt(height * width / static_cast<double>(pts.size()));
  if (!(cs >= 1e-6)) cs = 1e-6;
  g.cell_size = cs;
  g.columns = std::max<std::uint64_t>(saturate_index(std::ceil(width / cs)), 1);
  g.rows = std::max<std::uint64_t>(saturate_index(std::ceil(height / cs)), 1);
  g.buckets.resize(g.columns * g.rows);
  for (std::uint32_t i = 0; i < pts.size(); ++i)
    g.buckets[g.row_of(pts[i].y) * g.columns + g.column_of(pts[i].x)].push_back(i);
  return g;
}

std::uint64_t PointGrid::column_of(double x) const {
  return std::min(saturate_index(std::floor((x - origin.x) / cell_size)), columns - 1);
}
std::uint64_t PointGrid::row_of(double y) const {
  return std::min(saturate_index(std::floor((y - origin.y) / cell_size)), rows - 1);
}

std::vector<std::uint32_t> PointGrid::nearest(const std::vector<Point>& pts, std::uint32_t i, std::uint32_t k) const {
  const std::uint64_t c = column_of(pts[i].x), r = row_of(pts[i].y);
  const std::uint64_t limit = std::max(columns, rows);
  struct Found {
    std::int64_t key;
    std::uint32_t index;
  };
  std::vector<Found> found;
  for (std::uint64_t q = 0;; ++q) {
    ring(c, r, q, [&](const std::vector<std::uint32_t>& bucket) {
      for (std::uint32_t j : bucket) {
        if (j == i) continue;
        const double dy = pts[j].y - pts[i].y, dx = pts[j].x - pts[i].x;
        found.push_back({total_key(dy * dy + dx * dx), j});
      }
    });
    if (q >= limit || (q >= 1 && found.size() >= k)) break;
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.key < b.key; });
  std::vector<std::uint32_t> out;
  for (std::size_t n = 0; n < found.size() && n < k; ++n) out.push_back(found[n].index);
  return out;
}

std::vector<std::uint32_t> greedy_route(const std::vector<Point>& pts, const PointGrid& grid) {
  const auto n = static_cast<std::uint32_t>(pts.size());
  std::vector<bool> visited(n, false);
  std::vector<std::uint32_t> route{0};
  visited[0] = true;
  std::vector<std::uint32_t> remaining;
  for (std::uint32_t i = 1; i < n; ++i) remaining.push_back(i);
  const std::uint64_t ring_limit = std::min<std::uint64_t>(std::max(grid.columns, grid.rows), 6);
  route.reserve(n);
  while (route.size() < n) {
    const Point& p = pts[route.back()];
    const std::uint64_t c = grid.column_of(p.x), r = grid.row_of(p.y);
    bool have = false;
    std::uint32_t best = 0;
    double best_d = 0;
    for (std::uint64_t k = 0;; ++k) {
      grid.ring(c, r, k, [&](const std::vector<std::uint32_t>& bucket) {
        for (std::uint32_t q : bucket) {
          if (visited[q]) continue;
          const double d = sq(p, pts[q]);
          if (!have || d < best_d) {
            have = true;
            best = q;
            best_d = d;
          }
        }
      });
      if (have && (static_cast<double>(k) * grid.cell_size >= std::sqrt(best_d) || k == ring_limit)) break;
      if (!have && k == ring_limit) {
        std::erase_if(remaining, [&](std::uint32_t q) { return visited[q]; });
        best = remaining[0];
        if (remaining.size() > 1) {
          std::int64_t bk = total_key(sq(p, pts[best]));
          for (std::size_t e = 1; e < remaining.size(); ++e) {
            const std::int64_t key = total_key(sq(p, pts[remaining[e]]));
            if (key < bk) {
              bk = key;
              best = remaining[e];
            }
          }
        }
        break;
      }
    }
    visited[best] = true;
    route.push_back(best);
  }
  return route;
}

namespace {

struct Loop {
  std::vector<std::uint32_t>& route;
  std::vector<std::uint32_t> pos;
  std::size_t n;

  explicit Loop(std::vector<std::uint32_t>& r) : route(r), pos(r.size()), n(r.size()) {
    for (std::size_t j = 0; j < n; ++j) pos[route[j]] = static_cast<std::uint32_t>(j);
  }
  std::uint32_t at(std::size_t j) const { return route[j % n]; }
  // Reverses s entries starting at position `from`, wrapping.
  void reverse(std::size_t from, std::size_t s) {
    std::size_t a = from % n, b = (from + s - 1) % n;
    for (std::size_t t = 0; t < s / 2; ++t) {
      std::swap(route[a], route[b]);
      pos[route[a]] = static_cast<std::uint32_t>(a);
      pos[route[b]] = static_cast<std::uint32_t>(b);
      a = (a + 1) % n;
      b = (b + n - 1) % n;
    }
  }
  // Reverses positions first..last going forward, or the rest of the loop
  // when that is the shorter side; both give the same links.
  void reverse_shorter(std::size_t first, std::size_t last) {
    const std::size_t m = (last + n - first) % n + 1;
    if (2 * m > n) reverse(last + 1, n - m);
    else reverse(first, m);
  }
};

void two_opt(const std::vector<Point>& pts, const PointGrid& grid, std::vector<std::uint32_t>& route,
             std::uint32_t passes) {
  const auto n = static_cast<std::uint32_t>(pts.size());
  std::vector<std::vector<std::uint32_t>> cand(n);
  for (std::uint32_t i = 0; i < n; ++i) cand[i] = grid.nearest(pts, i, 8);
  Loop loop(route);
  for (std::uint32_t pass = 0; pass < passes; ++pass) {
    bool improved = false;
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::size_t i = loop.pos[k];
      const std::uint32_t b = loop.at(i + 1), a = loop.at(i + n - 1);
      for (std::uint32_t c : cand[k]) {
        if (c != b) {
          const std::size_t j = loop.pos[c];
          const std::uint32_t d = loop.at(j + 1);
          if (d != k) {
            const double gain = (dist(pts[k], pts[b]) + dist(pts[c], pts[d])) - dist(pts[k], pts[c]) - dist(pts[b], pts[d]);
            if (gain > 1e-9) {
              loop.reverse_shorter(i + 1, j);
              improved = true;
              break;
            }
          }
        }
        if (c != a) {
          const std::size_t j = loop.pos[c];
          const std::uint32_t e = loop.at(j + n - 1);
          if (e != k) {
            const double gain = (dist(pts[a], pts[k]) + dist(pts[e], pts[c])) - dist(pts[k], pts[c]) - dist(pts[a], pts[e]);
            if (gain > 1e-9) {
              loop.reverse_shorter(i, j + n - 1);
              improved = true;
              break;
            }
          }
        }
      }
    }
    if (!improved) break;
  }
}

}  // namespace

std::vector<std::uint32_t> tour_route(const std::vector<Point>& pts, double width, double height,
                                      std::uint32_t passes) {
  const std::size_t n = pts.size();
  if (n == 0) return {};
  if (n == 1) return {0};
  const PointGrid grid = PointGrid::build(pts, width, height);
  std::vector<std::uint32_t> route = greedy_route(pts, grid);
  if (passes > 0 && n >= 4) two_opt(pts, grid, route, passes);
  std::size_t longest = 0;
  std::int64_t longest_key = std::numeric_limits<std::int64_t>::min();
  for (std::size_t j = 0; j < n; ++j) {
    const std::int64_t key = total_key(sq(pts[route[j]], pts[route[(j + 1) % n]]));
    if (key >= longest_key) {
      longest_key = key;
      longest = j;
    }
  }
  std::rotate(route.begin(), route.begin() + static_cast<std::ptrdiff_t>((longest + 1) % n), route.end());
  return route;
}

kv::Result<halftone::StrokePath> tour(const halftone::DarknessField& field, const halftone::HalftoneOptions& opts) {
  KV_TRY(auto pts, stipple_points(field, opts));
  const auto route = tour_route(pts, field.width, field.height, opts.passes);
  halftone::StrokePath rec;
  if (route.size() < 2) return rec;
  rec.move_to({pts[route[0]].x, pts[route[0]].y});
  for (std::size_t j = 1; j < route.size(); ++j) rec.line_to({pts[route[j]].x, pts[route[j]].y});
  return rec;
}

}  // namespace points
