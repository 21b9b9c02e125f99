// Thinning to a one-cell skeleton, the stroke width, cell classes, node
// clusters and the walks that turn the skeleton into raw strokes.
#include <algorithm>
#include <array>
#include <cmath>

#include "polyline.h"

namespace centerline {
namespace {

// Neighbour order: N, NE, E, SE, S, SW, W, NW; even entries are the sides.
std::array<std::int64_t, 8> neighbour_offsets(std::uint64_t w) {
  const auto iw = static_cast<std::int64_t>(w);
  return {-iw, -iw + 1, 1, iw + 1, iw, iw - 1, -1, -iw - 1};
}

// The sum is done signed because half of the offsets are negative.
std::uint64_t step(std::uint64_t at, std::int64_t o) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(at) + o); }

// Cell (1, 1) maps to (0.5, 0.5), so row 0 and column 0 act as a margin outside the image.
Point cell_point(std::uint64_t at, std::uint64_t w) {
  return {static_cast<double>(at % w) - 0.5, static_cast<double>(at / w) - 0.5};
}

// The Zhang-Suen test of one cell; `second` selects the second sub-iteration.
bool deletable(const std::uint8_t* c, const std::array<std::int64_t, 8>& off, bool second) {
  std::uint8_t p[8];
  for (int i = 0; i < 8; ++i) p[i] = c[off[i]];
  int b = 0, a = 0;
  // Cells must hold 0 or 1: b counts ink neighbours, a the changes from clear to ink around the
  // ring.
  for (int i = 0; i < 8; ++i) b += p[i], a += (!p[i] && p[(i + 1) % 8]);
  // Fewer than two neighbours means a line end, more than six an inner cell, and a != 1 a cell
  // whose loss could split the line.
  if (b < 2 || b > 6 || a != 1) return false;
  // p[0] = P2 (N), p[2] = P4 (E), p[4] = P6 (S), p[6] = P8 (W).
  if (!second) return !(p[0] && p[2] && p[4]) && !(p[2] && p[4] && p[6]);
  return !(p[0] && p[2] && p[6]) && !(p[0] && p[4] && p[6]);
}

}  // namespace

// Edge cells never enter the list, so the neighbour reads stay inside the plane.
void thin(Plane& p) {
  const auto off = neighbour_offsets(p.w);
  // Only ink cells can be cleared, so the scan runs over a list of them that
  // shrinks as cells go; marks are applied after each sub-iteration, which
  // makes the order of the list irrelevant.
  std::vector<std::uint64_t> live, marked;
  for (std::uint64_t k = 1; k + 1 < p.h; ++k)
    for (std::uint64_t c = 1; c + 1 < p.w; ++c)
      if (p.cells[k * p.w + c]) live.push_back(k * p.w + c);
  for (bool changed = true; changed;) {
    changed = false;
    for (const bool second : {false, true}) {
      marked.clear();
      for (const auto at : live)
        if (deletable(&p.cells[at], off, second)) marked.push_back(at);
      // One empty sub-iteration does not end the loop; both must find nothing in the same round.
      if (marked.empty()) continue;
      changed = true;
      for (const auto at : marked) p.cells[at] = 0;
      std::erase_if(live, [&](std::uint64_t at) { return !p.cells[at]; });
    }
  }
}

// Takes the median distance d over the skeleton, so a few odd cells hardly matter, and returns 2d
// - 1. If the nearest paper cell is 2 away, one ink cell lies on each side and the width is 3. An
// empty skeleton gives 1.
double stroke_width(const Plane& skeleton, const std::vector<float>& distance) {
  std::vector<float> v;
  for (std::uint64_t i = 0; i < skeleton.cells.size(); ++i)
    if (skeleton.cells[i]) v.push_back(distance[i]);
  if (v.empty()) return 1;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  // A total order keeps nth_element valid even if a distance is NaN.
  std::nth_element(v.begin(), mid, v.end(), [](float a, float b) { return std::strong_order(a, b) < 0; });
  return std::max(2.0 * static_cast<double>(*mid) - 1.0, 1.0);
}

// Marks line ends and branchings as nodes, groups touching nodes into clusters, walks from each
// node along unvisited cells, and last collects the rings that have no node.
RawStrokes trace_strokes(const Plane& sk) {
  const std::uint64_t W = sk.w;
  const auto off = neighbour_offsets(W);
  const auto& cell = sk.cells;
  std::vector<std::uint8_t> node(cell.size(), 0), junction(cell.size(), 0), visited(cell.size(), 0);
  for (std::uint64_t k = 1; k + 1 < sk.h; ++k)
    for (std::uint64_t c = 1; c + 1 < W; ++c) {
      const std::uint64_t at = k * W + c;
      if (!cell[at]) continue;
      int count = 0, crossings = 0;
      for (int i = 0; i < 8; ++i) {
        count += cell[step(at, off[i])];
        // Counts separate ink runs around the cell: 1 at a line end, 2 along a line, 3 at a T.
        crossings += !cell[step(at, off[i])] && cell[step(at, off[(i + 1) % 8])];
      }
      if (count == 0) {
        // A lone cell is marked visited so that it gives no stroke.
        visited[at] = 1;
      } else if (crossings != 2) {
        node[at] = 1;
        junction[at] = crossings > 2;
      }
    }

  RawStrokes out;
  // 32-bit cluster numbers keep the table small on the largest images.
  std::vector<std::int32_t> cluster(cell.size(), -1);
  std::vector<std::uint64_t> stack;
  for (std::uint64_t at = 0; at < cell.size(); ++at) {
    if (!node[at] || cluster[at] >= 0) continue;
    const auto k = static_cast<std::int32_t>(out.clusters.size());
    NodeCluster nc;
    Point sum;
    std::uint64_t count = 0;
    cluster[at] = k;
    stack.assign(1, at);
    while (!stack.empty()) {
      const std::uint64_t q = stack.back();
      stack.pop_back();
      const Point pt = cell_point(q, W);
      sum.x += pt.x, sum.y += pt.y, ++count;
      nc.junction = nc.junction || junction[q];
      for (const auto o : off) {
        const std::uint64_t nb = step(q, o);
        // Numbering a cell when it is pushed keeps it from being pushed twice.
        if (node[nb] && cluster[nb] < 0) cluster[nb] = k, stack.push_back(nb);
      }
    }
    const double inv = 1.0 / static_cast<double>(count);
    nc.centroid = {sum.x * inv, sum.y * inv};
    out.clusters.push_back(nc);
  }

  auto record = [&](TracedStroke s) {
    const std::uint64_t k = out.strokes.size();
    // Stroke 3 gets ids 6 and 7. Pruning does not renumber, so ids are not positions later on.
    s.start_id = 2 * k, s.end_id = 2 * k + 1;
    out.strokes.push_back(std::move(s));
  };
  // The first side neighbour passing `ok`, else the first diagonal one; 0 for none.
  auto choose = [&](std::uint64_t at, auto&& ok) -> std::uint64_t {
    // Using 0 for none relies on clear border cells.
    std::uint64_t diagonal = 0;
    for (int i = 0; i < 8; ++i) {
      const std::uint64_t nb = step(at, off[i]);
      if (!ok(nb)) continue;
      // Taking sides first keeps the walk from cutting a corner and leaving its cell behind.
      if (i % 2 == 0) return nb;
      if (!diagonal) diagonal = nb;
    }
    return diagonal;
  };

  for (std::uint64_t at = 0; at < cell.size(); ++at) {
    if (!node[at]) continue;
    const auto c = cluster[at];
    const NodeCluster& from = out.clusters[static_cast<std::size_t>(c)];
    for (const auto o : off) {
      const std::uint64_t first = step(at, o);
      // The visited test also stops a line from being traced again from its other end.
      if (!cell[first] || node[first] || visited[first]) continue;
      TracedStroke s;
      if (from.junction) {
        // Strokes of one junction start at the identical centroid, which refine_junctions later
        // compares exactly.
        s.points.push_back(from.centroid);
        s.start = {Attach::junction, static_cast<std::uint64_t>(c)};
        s.junction_points.push_back(from.centroid);
      } else {
        s.points.push_back(cell_point(at, W));
      }
      std::uint64_t cur = first, prev = at;
      for (;;) {
        visited[cur] = 1;
        s.points.push_back(cell_point(cur, W));
        // The first two cells may still touch the starting cluster, which would end the walk at
        // once. Later a return to it is allowed, so loops survive.
        const bool young = s.points.size() < 4;
        const std::uint64_t end = choose(cur, [&](std::uint64_t nb) {
          return nb != prev && cell[nb] && node[nb] && !(young && cluster[nb] == c);
        });
        if (end) {
          const NodeCluster& d = out.clusters[static_cast<std::size_t>(cluster[end])];
          if (d.junction) {
            s.points.push_back(d.centroid);
            s.junction_points.push_back(d.centroid);
            s.end = {Attach::junction, static_cast<std::uint64_t>(cluster[end])};
          } else {
            s.points.push_back(cell_point(end, W));
          }
          break;
        }
        const std::uint64_t next =
            choose(cur, [&](std::uint64_t nb) { return nb != prev && cell[nb] && !node[nb] && !visited[nb]; });
        if (!next) break;
        prev = cur, cur = next;
      }
      record(std::move(s));
    }
  }

  // Any line cell still unvisited belongs to a ring. The first point is not repeated at the end.
  for (std::uint64_t at = 0; at < cell.size(); ++at) {
    if (!cell[at] || node[at] || visited[at]) continue;
    TracedStroke s;
    s.closed = true;
    for (std::uint64_t cur = at, prev = 0; cur;) {
      visited[cur] = 1;
      s.points.push_back(cell_point(cur, W));
      const std::uint64_t next =
          choose(cur, [&](std::uint64_t nb) { return nb != prev && cell[nb] && !node[nb] && !visited[nb]; });
      prev = cur, cur = next;
    }
    record(std::move(s));
  }
  return out;
}

// Strokes between two junctions stay however short, since they hold the drawing together. Writing
// !(l >= limit) also drops a NaN length.
void prune_strokes(std::vector<TracedStroke>& strokes, double speck, double spur_length) {
  std::erase_if(strokes, [&](const TracedStroke& s) {
    if (s.points.size() < 2) return true;
    const double l = polyline_length(s.points);
    if (s.closed) return !(l >= std::max(speck, 2.0));
    const int junctions = (s.start.kind == Attach::junction) + (s.end.kind == Attach::junction);
    if (junctions == 2) return false;
    if (junctions == 1) return !(l >= spur_length);
    return !(l >= speck);
  });
}

}  // namespace centerline
