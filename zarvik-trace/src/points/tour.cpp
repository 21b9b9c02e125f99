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

// Converting a double outside the range of the integer is undefined, so both ends are cut off
// first.
std::uint64_t saturate_index(double v) {
  if (!(v > 0)) return 0;  // negative and NaN
  return v >= 1.8446744073709552e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(v);
}

}  // namespace

PointGrid PointGrid::build(const std::vector<Point>& pts, double width, double height) {
  PointGrid g;
  // One point per cell on average: 100 points in 200 x 50 give cells of 10, in 20 columns and 5
  // rows.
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

// Points beyond the left or right edge fall into the first or last column, so the index stays
// inside the grid; build makes columns at least 1, so the subtraction cannot wrap.
std::uint64_t PointGrid::column_of(double x) const {
  return std::min(saturate_index(std::floor((x - origin.x) / cell_size)), columns - 1);
}
std::uint64_t PointGrid::row_of(double y) const {
  return std::min(saturate_index(std::floor((y - origin.y) / cell_size)), rows - 1);
}

// Searches ring by ring round the cell of point i and leaves out i itself. The list is shorter
// than k when there are not enough other points.
std::vector<std::uint32_t> PointGrid::nearest(const std::vector<Point>& pts, std::uint32_t i, std::uint32_t k) const {
  const std::uint64_t c = column_of(pts[i].x), r = row_of(pts[i].y);
  const std::uint64_t limit = std::max(columns, rows);
  struct Found {
    std::int64_t key;
    std::uint32_t index;
  };
  // The k nearest so far, nearest first, equal distances in the order met:
  // what a stable sort of everything met would start with, kept without
  // holding everything (a crowded cell may hold thousands of points).
  std::vector<Found> best;
  best.reserve(std::size_t{k} + 1);
  std::size_t met = 0;
  for (std::uint64_t q = 0;; ++q) {
    ring(c, r, q, [&](const std::vector<std::uint32_t>& bucket) {
      for (std::uint32_t j : bucket) {
        if (j == i) continue;
        ++met;
        const double dy = pts[j].y - pts[i].y, dx = pts[j].x - pts[i].x;
        const std::int64_t key = total_key(dy * dy + dx * dx);
        // An equal key is turned away once the list is full, since the earlier one ranks first;
        // the test of k keeps back() off an empty list.
        if (best.size() == k && (k == 0 || key >= best.back().key)) continue;
        auto at = std::upper_bound(best.begin(), best.end(), key, [](std::int64_t v, const Found& f) { return v < f.key; });
        best.insert(at, {key, j});
        if (best.size() > k) best.pop_back();
      }
    });
    // Ring 1 is visited even if ring 0 had k points, because a point near its cell's wall may have
    // closer ones next door. The result is the nearest within the rings visited.
    if (q >= limit || (q >= 1 && met >= k)) break;
  }
  std::vector<std::uint32_t> out;
  for (const Found& f : best) out.push_back(f.index);
  return out;
}

// Gives the same lists as nearest() would, but handles a crowded cell with one sorted sweep
// instead of a full scan per point.
std::vector<std::vector<std::uint32_t>> PointGrid::nearest_all(const std::vector<Point>& pts,
                                                               std::uint32_t k) const {
  std::vector<std::vector<std::uint32_t>> out(pts.size());
  constexpr std::size_t crowded = 64;
  struct Candidate {
    double x;
    std::uint32_t rank, index;  // rank: the order in which nearest() meets it
  };
  struct Found {
    std::int64_t key;
    double d2;
    std::uint32_t rank, index;
  };
  std::vector<Candidate> cands;
  std::vector<std::uint32_t> sorted_at;
  std::vector<Found> best;
  for (std::uint64_t r = 0; r < rows; ++r)
    for (std::uint64_t c = 0; c < columns; ++c) {
      const auto& bucket = buckets[r * columns + c];
      // A cell holding more than k other points: nearest() meets exactly the
      // points of rings 0 and 1, so one sweep over them sorted by x answers
      // the whole cell, each point looking only as far as its k-th nearest.
      bool plain = bucket.size() < crowded || bucket.size() <= k;
      cands.clear();
      if (!plain) {
        // Ring 0 comes first, so a rank below bucket.size() is a place in this cell's own bucket;
        // sorted_at relies on that.
        for (std::uint64_t q = 0; q <= 1; ++q)
          ring(c, r, q, [&](const std::vector<std::uint32_t>& b) {
            for (std::uint32_t j : b) cands.push_back({pts[j].x, static_cast<std::uint32_t>(cands.size()), j});
          });
        // A NaN or infinite coordinate would break the sort order or the early stop, so such a
        // cell uses nearest().
        for (const auto& cand : cands) plain |= !std::isfinite(cand.x) || !std::isfinite(pts[cand.index].y);
      }
      if (plain) {
        for (std::uint32_t i : bucket) out[i] = nearest(pts, i, k);
        continue;
      }
      std::sort(cands.begin(), cands.end(),
                [](const Candidate& a, const Candidate& b) { return a.x < b.x || (a.x == b.x && a.rank < b.rank); });
      sorted_at.assign(bucket.size(), 0);
      for (std::size_t at = 0; at < cands.size(); ++at)
        if (cands[at].rank < bucket.size()) sorted_at[cands[at].rank] = static_cast<std::uint32_t>(at);
      for (std::size_t own = 0; own < bucket.size(); ++own) {
        const std::uint32_t i = bucket[own];
        const std::size_t at = sorted_at[own];
        best.clear();
        double worst = 0;  // squared distance of the k-th nearest, once there are k
        auto offer = [&](const Candidate& cand) {
          const double dy = pts[cand.index].y - pts[i].y, dx = pts[cand.index].x - pts[i].x;
          const double d2 = dy * dy + dx * dx;
          const Found f{total_key(d2), d2, cand.rank, cand.index};
          auto before = [](const Found& a, const Found& b) { return a.key < b.key || (a.key == b.key && a.rank < b.rank); };
          if (best.size() == k && !before(f, best.back())) return;
          best.insert(std::upper_bound(best.begin(), best.end(), f, before), f);
          if (best.size() > k) best.pop_back();
          if (best.size() == k) worst = best.back().d2;
        };
        // Past a candidate whose x distance alone exceeds the k-th nearest,
        // every later one in that direction does too.
        for (std::size_t j = at + 1; j < cands.size(); ++j) {
          const double dx = cands[j].x - pts[i].x;
          // The comparison is strict because a candidate at exactly the worst distance can still
          // get in by its lower rank.
          if (best.size() == k && dx * dx > worst) break;
          offer(cands[j]);
        }
        for (std::size_t j = at; j-- > 0;) {
          const double dx = cands[j].x - pts[i].x;
          if (best.size() == k && dx * dx > worst) break;
          offer(cands[j]);
        }
        auto& list = out[i];
        for (const Found& f : best) list.push_back(f.index);
      }
    }
  return out;
}

// Builds the route from point 0 by stepping to the nearest unvisited point, unless the ring limit
// cuts the search short. pts must not be empty, and grid must be built from the same pts, since
// cells are looked up from their coordinates.
std::vector<std::uint32_t> greedy_route(const std::vector<Point>& pts, const PointGrid& grid) {
  const auto n = static_cast<std::uint32_t>(pts.size());
  std::vector<bool> visited(n, false);
  std::vector<std::uint32_t> route{0};
  visited[0] = true;
  // The unvisited points of each cell, in bucket order: a crowded cell is not
  // walked again over the points already on the route.
  std::vector<std::vector<std::uint32_t>> unvisited = grid.buckets;
  auto leave_cell = [&](std::uint32_t q) {
    auto& cell = unvisited[grid.row_of(pts[q].y) * grid.columns + grid.column_of(pts[q].x)];
    cell.erase(std::find(cell.begin(), cell.end(), q));
  };
  leave_cell(0);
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
      // ring() hands over a bucket of the grid; its offset from the first one gives the matching
      // list in unvisited, which has the same layout.
      const auto base = grid.buckets.data();
      grid.ring(c, r, k, [&](const std::vector<std::uint32_t>& bucket) {
        for (std::uint32_t q : unvisited[static_cast<std::size_t>(&bucket - base)]) {
          const double d = sq(p, pts[q]);
          if (!have || d < best_d) {
            have = true;
            best = q;
            best_d = d;
          }
        }
      });
      // After ring k the points within k cell widths of p have been seen, so a closer one cannot
      // turn up. With cells of 10 and the best at 12, ring 1 covers 10 and the search goes on;
      // ring 2 covers 20 and ends it. At the ring limit the best so far is taken.
      if (have && (static_cast<double>(k) * grid.cell_size >= std::sqrt(best_d) || k == ring_limit)) break;
      // Nothing unvisited lies in the rings searched, so the whole remainder is scanned. Visited
      // points are purged just here, and the list cannot be empty because the route is still short
      // of n.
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
    leave_cell(best);
    route.push_back(best);
  }
  return route;
}

namespace {

// A closed route with its inverse: pos[route[j]] == j must hold after a change, and the route must
// contain the numbers 0 to n - 1 once each. It edits the caller's vector through the reference.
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
    // Swaps from both ends inwards: with n = 6, from = 5 and s = 3 the positions are 5, 0, 1, so 5
    // and 1 trade places and 0 stays.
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
    // m counts the positions from first to last across the wrap. With n = 10, first = 2 and last =
    // 8 it is 7, so the other 3, positions 9, 0 and 1, are reversed instead.
    const std::size_t m = (last + n - first) % n + 1;
    if (2 * m > n) reverse(last + 1, n - m);
    else reverse(first, m);
  }
};

// Shortens the loop by exchanging pairs of links, trying links from a point to its nearest
// neighbours. The passes end early once one finds nothing to gain.
void two_opt(const std::vector<Point>& pts, const PointGrid& grid, std::vector<std::uint32_t>& route,
             std::uint32_t passes) {
  const auto n = static_cast<std::uint32_t>(pts.size());
  std::vector<std::vector<std::uint32_t>> cand = grid.nearest_all(pts, 8);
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
            // Links k-b and c-d give way to k-c and b-d. Old lengths 5 and 5 against new 3 and 4
            // gain 3; reversing i + 1 to j puts c right after k and b right before d.
            const double gain = (dist(pts[k], pts[b]) + dist(pts[c], pts[d])) - dist(pts[k], pts[c]) - dist(pts[b], pts[d]);
            // The margin keeps rounding errors from passing for gains, which could make moves undo
            // each other.
            if (gain > 1e-9) {
              loop.reverse_shorter(i + 1, j);
              improved = true;
              // i, a and b are out of date after the reversal, so the search moves on to the next
              // point.
              break;
            }
          }
        }
        if (c != a) {
          const std::size_t j = loop.pos[c];
          const std::uint32_t e = loop.at(j + n - 1);
          if (e != k) {
            // The mirror case on the side before k: a-k and e-c give way to k-c and a-e, by
            // reversing from k to the place before c.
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
  // With three points or fewer, every order makes the same loop, so there is nothing to improve.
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
  // The point after the longest link becomes the first, so that link would run from last to first
  // and is not drawn. With n = 5 and longest = 1 the route starts at old position 2.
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
