// Clip of polylines to shapes: every polyline segment is cut where it meets a
// shape edge, and each piece is kept when its middle has a winding other than
// zero. A uniform grid of the shape edges serves both the meeting tests and
// the winding rays, so the work follows the edges near each segment.
#include <algorithm>
#include <cmath>

#include "geom/overlay_core.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/overlay.h"

namespace overlay {
namespace {

// Edges are held as parallel end arrays plus per-cell lists: cell r * nx + c owns items[start[c]]
// up to items[start[c + 1]], with c there the flat cell number. build_grid fills all of it once;
// afterwards for_cells picks cells, for_edges turns them into distinct edges, and winding and
// clip_polylines query through that pair. Queries are const yet write stamp and visit, so one grid
// serves one query at a time, never nested or concurrent ones.
struct EdgeGrid {
  std::vector<Point> a, b;  // edge i runs from a[i] to b[i]
  double min_x = 0, min_y = 0, cell = 1;
  std::int64_t nx = 1, ny = 1;
  std::vector<std::uint32_t> start, items;
  mutable std::vector<std::uint32_t> stamp;
  mutable std::uint32_t visit = 0;

  std::int64_t column(double x) const {
    // Coordinates outside the grid land in the border column, so a query point or polyline beyond
    // the shapes still gets a valid cell.
    return std::clamp<std::int64_t>(kv::saturate_cast<std::int64_t>(std::floor((x - min_x) / cell)), 0, nx - 1);
  }
  std::int64_t row(double y) const {
    return std::clamp<std::int64_t>(kv::saturate_cast<std::int64_t>(std::floor((y - min_y) / cell)), 0, ny - 1);
  }

  // Cells within the bounding box of p..q, row by row along the segment.
  template <class F>
  void for_cells(const Point& p, const Point& q, F&& f) const {
    const std::int64_t r0 = row(std::min(p.y, q.y)), r1 = row(std::max(p.y, q.y));
    for (std::int64_t r = r0; r <= r1; ++r) {
      double x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
      // Differing rows imply p.y != q.y, so the division in x_at cannot be by zero; a segment
      // within one row simply takes its whole x range.
      if (r0 != r1) {
        const double lo = std::max(std::min(p.y, q.y), min_y + static_cast<double>(r) * cell);
        const double hi = std::min(std::max(p.y, q.y), min_y + static_cast<double>(r + 1) * cell);
        auto x_at = [&](double y) { return p.x + (q.x - p.x) * std::clamp((y - p.y) / (q.y - p.y), 0.0, 1.0); };
        const double xa = x_at(lo), xb = x_at(hi);
        // The small slack keeps rounding in x_at from missing a cell at a border. With cell 5 and
        // the grid at 0, a segment from (0,0) to (10,10) covers columns 0 and 1 in row 0, not the
        // full width.
        x0 = std::max(x0, std::min(xa, xb) - cell * 1e-9);
        x1 = std::min(x1, std::max(xa, xb) + cell * 1e-9);
      }
      for (std::int64_t c = column(x0), c1 = column(x1); c <= c1; ++c) f(static_cast<std::size_t>(r * nx + c));
    }
  }

  // Calls f(edge) once for every edge registered in the cells.
  template <class Cells, class F>
  void for_edges(Cells&& cells, F&& f) const {
    // When the counter wraps to 0, old stamps could match a new visit number, so they are cleared
    // and counting restarts at 1.
    if (++visit == 0) {
      std::fill(stamp.begin(), stamp.end(), 0);
      visit = 1;
    }
    cells([&](std::size_t c) {
      for (std::uint32_t k = start[c]; k < start[c + 1]; ++k) {
        const std::uint32_t e = items[k];
        // A long edge sits in several cells; without this skip winding would count it more than
        // once.
        if (stamp[e] == visit) continue;
        stamp[e] = visit;
        f(e);
      }
    });
  }

  // Casts a ray from p towards larger x. An edge crossing the ray's height to the right of p is
  // registered in this row at p's column or later, so the rest of the row is enough.
  int winding(const Point& p) const {
    int w = 0;
    const std::int64_t r = row(p.y);
    auto cells = [&](auto&& f) {
      for (std::int64_t c = column(p.x); c < nx; ++c) f(static_cast<std::size_t>(r * nx + c));
    };
    for_edges(cells, [&](std::uint32_t e) {
      const Point& u = a[e];
      const Point& v = b[e];
      const double side = (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
      // The half-open height test counts a vertex at the ray's height once for the two edges
      // sharing it. For p (1,2), the edge (4,0) to (4,4) gives side 12 and adds one.
      if (u.y <= p.y) {
        if (v.y > p.y && side > 0) ++w;
      } else if (v.y <= p.y && side < 0) {
        --w;
      }
    });
    return w;
  }
};

EdgeGrid build_grid(const std::vector<Shape>& shapes) {
  EdgeGrid g;
  detail::Bounds bounds;
  auto add_ring = [&](const Ring& ring) {
    if (ring.size() < 3 || !detail::ring_finite(ring)) return;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point& p = ring[i];
      const Point& q = ring[(i + 1) % ring.size()];
      if (p == q) continue;
      g.a.push_back(p);
      g.b.push_back(q);
      // Adding start points alone covers the bounds, since each edge's end is the start of a later
      // edge in the closed ring.
      bounds.add(p);
    }
  };
  for (const Shape& s : shapes) {
    add_ring(s.outer);
    for (const Ring& h : s.holes) add_ring(h);
  }
  if (g.a.empty()) return g;
  const double n = static_cast<double>(g.a.size());
  const double w = bounds.max_x - bounds.min_x, h = bounds.max_y - bounds.min_y;
  // Aims at about one cell per edge: a 100 by 100 extent with 4 edges gives 50. The other terms
  // keep the cell above zero when the extent is flat.
  double cell = std::max({std::sqrt(w * h / n), std::max(w, h) / 4096, 1e-9});
  while (std::ceil(w / cell + 1) * std::ceil(h / cell + 1) > 4 * n + 64) cell *= 1.5;
  g.min_x = bounds.min_x;
  g.min_y = bounds.min_y;
  g.cell = cell;
  // The extra column holds points exactly on the maximum: at w / cell = 2 they fall in column 2.
  g.nx = static_cast<std::int64_t>(std::floor(w / cell)) + 1;
  g.ny = static_cast<std::int64_t>(std::floor(h / cell)) + 1;
  const std::size_t cells = static_cast<std::size_t>(g.nx * g.ny);
  g.start.assign(cells + 1, 0);
  for (std::size_t e = 0; e < g.a.size(); ++e) g.for_cells(g.a[e], g.b[e], [&](std::size_t c) { ++g.start[c + 1]; });
  // Running sums turn counts into offsets: counts 2, 0, 3 become starts 0, 2, 2, 5.
  for (std::size_t c = 0; c < cells; ++c) g.start[c + 1] += g.start[c];
  g.items.resize(g.start[cells]);
  std::vector<std::uint32_t> fill(g.start.begin(), g.start.end() - 1);
  for (std::uint32_t e = 0; e < g.a.size(); ++e) {
    // This pass must visit the same cells as the counting pass, or a list would run into its
    // neighbour.
    g.for_cells(g.a[e], g.b[e], [&](std::size_t c) { g.items[fill[c]++] = e; });
  }
  g.stamp.assign(g.a.size(), 0);
  return g;
}

// Parameters along p->q where the segment meets edge u->v (crossing or touching).
void meet(const Point& p, const Point& q, const Point& u, const Point& v, std::vector<double>& ts) {
  const double rx = q.x - p.x, ry = q.y - p.y, sx = v.x - u.x, sy = v.y - u.y;
  const double den = rx * sy - ry * sx;
  const double wx = u.x - p.x, wy = u.y - p.y;
  if (den == 0) {
    // Parallel: where a collinear edge's ends fall on the segment.
    if (wx * ry - wy * rx != 0) return;
    const double rr = rx * rx + ry * ry;
    if (rr == 0) return;
    for (const Point& e : {u, v}) {
      const double t = ((e.x - p.x) * rx + (e.y - p.y) * ry) / rr;
      // Cutting at the ends of an overlap gives the shared stretch its own midpoint test.
      if (t > 0 && t < 1) ts.push_back(t);
    }
    return;
  }
  const double t = (wx * sy - wy * sx) / den;
  const double s = (wx * ry - wy * rx) / den;
  // The segment's own ends are left out because the caller adds 0 and 1. From (0,0) to (10,0), an
  // edge (4,-2) to (4,2) gives den 40, t 0.4 and s 0.5.
  if (t > 0 && t < 1 && s >= 0 && s <= 1) ts.push_back(t);
}

}  // namespace

std::vector<Polyline> clip_polylines(const std::vector<Polyline>& lines, const std::vector<Shape>& shapes) {
  std::vector<Polyline> out;
  const EdgeGrid grid = build_grid(shapes);
  if (grid.a.empty()) return out;
  std::vector<double> ts;
  for (const Polyline& line : lines) {
    if (line.size() < 2 || !detail::ring_finite(line)) continue;
    Polyline piece;
    auto flush = [&] {
      if (piece.size() >= 2) out.push_back(std::move(piece));
      piece.clear();
    };
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const Point& p = line[i];
      const Point& q = line[i + 1];
      if (p == q) continue;
      ts.clear();
      grid.for_edges([&](auto&& f) { grid.for_cells(p, q, f); },
                     [&](std::uint32_t e) { meet(p, q, grid.a[e], grid.b[e], ts); });
      ts.push_back(0);
      ts.push_back(1);
      std::sort(ts.begin(), ts.end());
      ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
      auto at = [&](double t) {
        // Ends are returned exactly, not interpolated, so that the next segment's start compares
        // equal to the last point of the piece.
        if (t == 0) return p;
        if (t == 1) return q;
        return Point{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
      };
      for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
        // No edge is met between neighbouring cuts, so one midpoint decides the whole interval:
        // cuts 0, 0.4, 1 are tested at 0.2 and 0.7.
        const Point mid = at(0.5 * (ts[k] + ts[k + 1]));
        if (grid.winding(mid) == 0) {
          flush();
          continue;
        }
        const Point from = at(ts[k]);
        // A kept interval extends the current piece only if it starts where that piece ends, which
        // also joins pieces across polyline vertices.
        if (piece.empty() || !(piece.back() == from)) {
          flush();
          piece.push_back(from);
        }
        piece.push_back(at(ts[k + 1]));
      }
    }
    // Ends the piece with its polyline, so separate input lines are never joined.
    flush();
  }
  return out;
}

}  // namespace overlay
