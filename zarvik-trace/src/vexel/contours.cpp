// Marching squares with a fixed saddle rule: every cell edge a contour
// crosses is keyed by position, segments run with the inside on their right,
// and they chain into closed loops fitted with cubics.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "zarvik-core/geom/fit.h"
#include "contours.h"

namespace vexel {

namespace {

// Pixels beyond the grid read as 0, so for a level above 0 a shape touching the image border still
// gets a closed contour.
double value(const std::vector<double>& g, std::uint32_t w, std::uint32_t h, std::int64_t i, std::int64_t j) {
  if (i < 0 || j < 0 || i >= w || j >= h) return 0;
  return g[static_cast<std::size_t>(j) * w + static_cast<std::size_t>(i)];
}

// Puts x in the high half, y above bit 0 and the edge kind in bit 0, so distinct edges get
// distinct keys as long as y stays below 2^31. A vertical edge at x = 3, y = 5 has the low half 5
// * 2 + 1 = 11.
std::uint64_t packed(const ContourEdge& e) {
  return (std::uint64_t{e.x} << 32) | (std::uint64_t{e.y} << 1) | (e.kind == EdgeKind::vertical ? 1 : 0);
}

}  // namespace

// Interpolates between the two pixel centres the edge joins; the pixel left of or above a cell has
// index x - 1 or y - 1, hence the centre at x - 0.5. With x = 3, a = 0, b = 1 and t = 0.5, a
// horizontal edge is crossed at 2.5 + 0.5 = 3.
curve::Point edge_point(const std::vector<double>& grid, std::uint32_t w, std::uint32_t h, double t,
                        const ContourEdge& key) {
  const std::int64_t x = key.x, y = key.y;
  const double a = value(grid, w, h, x - 1, y - 1);
  const double b = key.kind == EdgeKind::horizontal ? value(grid, w, h, x, y - 1) : value(grid, w, h, x - 1, y);
  double s = 0.5;
  // Nearly equal ends would make the division unstable, so the midpoint stands.
  if (!(std::fabs(b - a) < 1e-12)) s = std::clamp((t - a) / (b - a), 0.0, 1.0);
  if (key.kind == EdgeKind::horizontal) return {x - 0.5 + s, y - 0.5};
  return {x - 0.5, y - 0.5 + s};
}

std::vector<Loop> trace_window(const std::vector<double>& grid, std::uint32_t w, std::uint32_t h, double t,
                               const Window& win) {
  struct Seg {
    ContourEdge from, to;
  };
  std::vector<Seg> segs;
  // Neighbouring cells cross their shared edge in the same direction: one segment ends there and
  // the other starts there. An edge therefore starts at most one segment, and a single index per
  // key is enough.
  std::unordered_map<std::uint64_t, std::uint32_t> by_start;
  auto add = [&](ContourEdge a, ContourEdge b) {
    by_start[packed(a)] = static_cast<std::uint32_t>(segs.size());
    segs.push_back({a, b});
  };
  auto in = [&](double v) { return v >= t; };
  using K = EdgeKind;
  for (std::uint32_t cy = win.y0; cy <= win.y1; ++cy) {
    for (std::uint32_t cx = win.x0; cx <= win.x1; ++cx) {
      const std::int64_t x = cx, y = cy;
      const double tl = value(grid, w, h, x - 1, y - 1), tr = value(grid, w, h, x, y - 1);
      const double br = value(grid, w, h, x, y), bl = value(grid, w, h, x - 1, y);
      // One bit per inside corner. With both top corners inside, c = 8 + 4 = 12 and the segment
      // runs from right to left, which keeps the inside above it on its right.
      const int c = 8 * in(tl) + 4 * in(tr) + 2 * in(br) + in(bl);
      if (c == 0 || c == 15) continue;
      const ContourEdge top{cx, cy, K::horizontal}, bottom{cx, cy + 1, K::horizontal};
      const ContourEdge left{cx, cy, K::vertical}, right{cx + 1, cy, K::vertical};
      // Cases 5 and 10 have two opposite corners inside. A mean at or above t joins them through
      // the middle of the cell, otherwise each is cut off separately.
      const bool centre = (tl + tr + br + bl) * 0.25 >= t;
      switch (c) {
        case 1: add(left, bottom); break;
        case 2: add(bottom, right); break;
        case 3: add(left, right); break;
        case 4: add(right, top); break;
        case 5:
          if (centre) { add(left, top); add(right, bottom); }
          else { add(left, bottom); add(right, top); }
          break;
        case 6: add(bottom, top); break;
        case 7: add(left, top); break;
        case 8: add(top, left); break;
        case 9: add(top, bottom); break;
        case 10:
          if (centre) { add(top, right); add(bottom, left); }
          else { add(top, left); add(bottom, right); }
          break;
        case 11: add(top, right); break;
        case 12: add(right, left); break;
        case 13: add(right, bottom); break;
        case 14: add(bottom, left); break;
        default: break;
      }
    }
  }
  std::vector<Loop> loops;
  std::vector<bool> used(segs.size(), false);
  for (std::size_t k = 0; k < segs.size(); ++k) {
    if (used[k]) continue;
    used[k] = true;
    Loop loop{edge_point(grid, w, h, t, segs[k].from), edge_point(grid, w, h, t, segs[k].to)};
    const ContourEdge head = segs[k].from;
    ContourEdge cur = segs[k].to;
    for (;;) {
      const auto it = by_start.find(packed(cur));
      // A chain also ends when no segment continues it, as can happen at the rim of a narrow
      // window.
      if (it == by_start.end() || used[it->second]) break;
      used[it->second] = true;
      const Seg& s = segs[it->second];
      // The closing segment ends at the loop's first point, which is already stored, so it is not
      // added again.
      if (s.to == head) break;
      loop.push_back(edge_point(grid, w, h, t, s.to));
      cur = s.to;
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}

std::vector<Loop> trace_contours(const std::vector<double>& grid, std::uint32_t w, std::uint32_t h, double t) {
  // The bounds are inclusive, so the cells reach one past the last pixel and cover the zero border
  // on every side.
  return trace_window(grid, w, h, t, {0, 0, w, h});
}

void append_contours(halftone::StrokePath& record, const std::vector<Loop>& loops) {
  fit::FitParams params;
  params.tolerance = 0.35;
  params.corner_angle = 1.3089969389957472;
  params.corner_radius = 3.0;
  params.smoothing = 1;
  for (const Loop& loop : loops) {
    // Two points or fewer enclose no area.
    if (loop.size() <= 2) continue;
    const curve::BezPath path = fit::fit_curves(loop, true, params);
    if (!path.els.empty()) record.push_path(path, curve::Affine{});
  }
}

}  // namespace vexel
