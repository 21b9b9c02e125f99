// Nearest-neighbour ordering of one tool group.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "zarvik-core/numeric.h"
#include "zarvik-plot/toolpath.h"

namespace toolpath {
namespace {

double dist2(Point a, Point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

struct Pick {
  std::size_t index = 0;
  bool reversed = false;
};

// The scan's rule for one path against the best so far: a strictly nearer
// first point takes it forwards, then a last point nearer than both takes
// it reversed.
bool consider(const PlannedPath& p, Point at, double& best, bool& reversed) {
  const double df = dist2(at, p.points.front());
  const double dl = dist2(at, p.points.back());
  bool taken = false;
  if (df < best) {
    best = df;
    reversed = false;
    taken = true;
  }
  if (dl < df && dl < best) {
    best = dl;
    reversed = true;
    taken = true;
  }
  return taken;
}

void emit(std::vector<PlannedPath>& out, PlannedPath&& p, bool reversed, Point& at) {
  if (reversed) std::reverse(p.points.begin(), p.points.end());
  at = p.points.back();
  out.push_back(std::move(p));
}

bool finite_ends(const PlannedPath& p) {
  return curve::is_finite(p.points.front()) && curve::is_finite(p.points.back());
}

}  // namespace

void order_paths_naive(std::vector<PlannedPath>& paths, Point start) {
  std::vector<PlannedPath> remaining = std::move(paths);
  std::vector<PlannedPath> out;
  out.reserve(remaining.size());
  Point at = start;
  while (!remaining.empty()) {
    double best = std::numeric_limits<double>::infinity();
    Pick pick;  // nothing comparable (NaN, overflow): the first path, forwards
    for (std::size_t i = 0; i < remaining.size(); ++i) {
      bool rev = false;
      if (consider(remaining[i], at, best, rev)) pick = {i, rev};
    }
    PlannedPath chosen = std::move(remaining[pick.index]);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(pick.index));
    emit(out, std::move(chosen), pick.reversed, at);
  }
  paths = std::move(out);
}

namespace {

// A uniform grid over the ends of the paths still to place.
struct Grid {
  double x0 = 0, y0 = 0, cell = 1;
  std::int64_t side = 1;
  std::vector<std::vector<std::uint32_t>> cells;

  std::int64_t cell_of(double v, double origin) const {
    return kv::saturate_cast<std::int64_t>(std::floor((v - origin) / cell));
  }
  std::int64_t clamp_cell(std::int64_t c) const { return std::clamp<std::int64_t>(c, 0, side - 1); }
  void insert(Point p, std::uint32_t i, std::int64_t& last) {
    const std::int64_t k = clamp_cell(cell_of(p.y, y0)) * side + clamp_cell(cell_of(p.x, x0));
    if (k == last) return;
    cells[static_cast<std::size_t>(k)].push_back(i);
    last = k;
  }
};

bool build_grid(Grid& g, const std::vector<PlannedPath>& paths,
                const std::vector<std::uint32_t>& live) {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (std::uint32_t i : live)
    for (const Point& e : {paths[i].points.front(), paths[i].points.back()}) {
      x0 = std::min(x0, e.x), y0 = std::min(y0, e.y);
      x1 = std::max(x1, e.x), y1 = std::max(y1, e.y);
    }
  const double span = std::max(x1 - x0, y1 - y0);
  g.side = static_cast<std::int64_t>(std::max(1.0, std::floor(std::sqrt(double(live.size()) / 2))));
  g.cell = span > 0 ? span / static_cast<double>(g.side) : 1.0;
  if (!std::isfinite(g.cell) || !(g.cell > 0)) return false;
  g.x0 = x0, g.y0 = y0;
  g.cells.assign(static_cast<std::size_t>(g.side * g.side), {});
  for (std::uint32_t i : live) {
    std::int64_t last = -1;
    g.insert(paths[i].points.front(), i, last);
    g.insert(paths[i].points.back(), i, last);
  }
  return true;
}

}  // namespace

// Candidates are compared with the scan's own rule and ties go to the
// lower list position, so the result is the scan's order. Cells are visited
// in square rings round the search position until no nearer end can
// remain; the grid is rebuilt as paths run out so empty cells stay few.
void order_paths(std::vector<PlannedPath>& paths, Point start) {
  const std::size_t n = paths.size();
  if (n < 64 || !curve::is_finite(start) ||
      !std::all_of(paths.begin(), paths.end(), finite_ends)) {
    order_paths_naive(paths, start);
    return;
  }
  std::vector<bool> used(n, false);
  std::vector<std::uint32_t> live(n);
  for (std::size_t i = 0; i < n; ++i) live[i] = static_cast<std::uint32_t>(i);
  std::vector<PlannedPath> out;
  out.reserve(n);
  Point at = start;
  Grid g;
  std::size_t built_for = 0;
  for (std::size_t left = n; left > 0; --left) {
    if (left * 2 <= built_for || built_for == 0) {
      live.erase(std::remove_if(live.begin(), live.end(), [&](std::uint32_t i) { return used[i]; }),
                 live.end());
      if (!build_grid(g, paths, live)) {  // all ends at one spot, or spans overflow
        std::vector<PlannedPath> rest;
        for (std::uint32_t i : live) rest.push_back(std::move(paths[i]));
        order_paths_naive(rest, at);
        for (auto& p : rest) out.push_back(std::move(p));
        paths = std::move(out);
        return;
      }
      built_for = left;
    }
    const std::int64_t side = g.side;
    // Far-off positions are drawn nearer; that only loosens the bound below.
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    const std::int64_t qx = std::clamp(g.cell_of(at.x, g.x0), -kFar, kFar);
    const std::int64_t qy = std::clamp(g.cell_of(at.y, g.y0), -kFar, kFar);
    // Rings nearer than this hold no cell of the grid.
    const std::int64_t gap = std::max<std::int64_t>({0, -qx, -qy, qx - (side - 1), qy - (side - 1)});
    double best = std::numeric_limits<double>::infinity();
    std::size_t best_index = n;
    bool best_rev = false;
    for (std::int64_t r = gap; r <= gap + 2 * side + 1; ++r) {
      // Two cells of slack cover the rounding of cell assignment.
      const double reach = static_cast<double>(r - 2) * g.cell;
      if (best_index != n && r > 2 && reach * reach > best * (1 + 1e-9)) break;
      const std::int64_t ylo = std::max<std::int64_t>(qy - r, 0), yhi = std::min(qy + r, side - 1);
      for (std::int64_t cy = ylo; cy <= yhi; ++cy) {
        const bool edge_row = cy == qy - r || cy == qy + r;
        const std::int64_t step = edge_row || r == 0 ? 1 : 2 * r;
        for (std::int64_t cx = qx - r; cx <= qx + r; cx += step) {
          if (cx < 0 || cx >= side) continue;
          auto& bucket = g.cells[static_cast<std::size_t>(cy * side + cx)];
          std::size_t keep = 0;
          for (std::uint32_t i : bucket) {
            if (used[i]) continue;
            bucket[keep++] = i;
            double d = std::numeric_limits<double>::infinity();
            bool rev = false;
            consider(paths[i], at, d, rev);
            if (d < best || (d == best && i < best_index)) {
              best = d;
              best_index = i;
              best_rev = rev;
            }
          }
          bucket.resize(keep);
        }
      }
    }
    if (best_index == n) {  // nothing comparable: the scan takes the first path forwards
      for (std::size_t i = 0; i < n; ++i)
        if (!used[i]) {
          best_index = i;
          best_rev = false;
          break;
        }
    }
    used[best_index] = true;
    emit(out, std::move(paths[best_index]), best_rev, at);
  }
  paths = std::move(out);
}

}  // namespace toolpath
