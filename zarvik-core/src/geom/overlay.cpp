#include "zarvik-core/geom/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "geom/overlay_core.h"
#include "zarvik-core/base/numeric.h"

// The union works on an exact planar arrangement: every crossing of two edges
// is rounded to the grid and both edges are split there, repeatedly, until no
// two edges cross; coincident edges are merged with their windings summed. A
// sweep in (x, y) order over the non-crossing edges then gives the winding on
// both sides of every edge from its neighbour below, and the edges with the
// filled area on one side only are linked into rings.

namespace overlay {

double ring_area(const Ring& ring) {
  const std::size_t n = ring.size();
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = ring[i];
    const Point& b = ring[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return 0.5 * sum;
}

namespace detail {

IPoint Grid::to_grid(const Point& p) const {
  // Round first, then shift: the origin is a whole number of steps, so this
  // rounds exactly as round(x / step) does.
  auto snap = [&](double v, double origin) {
    const double steps = std::round(v / step) - origin;
    return std::clamp(kv::saturate_cast<std::int64_t>(steps), -coord_limit, coord_limit);
  };
  return {snap(p.x, origin_x), snap(p.y, origin_y)};
}

Point Grid::to_world(const IPoint& p) const {
  return {(static_cast<double>(p.x) + origin_x) * step, (static_cast<double>(p.y) + origin_y) * step};
}

void Bounds::add(const Point& p) {
  if (empty) {
    min_x = max_x = p.x;
    min_y = max_y = p.y;
    empty = false;
    return;
  }
  min_x = std::min(min_x, p.x);
  max_x = std::max(max_x, p.x);
  min_y = std::min(min_y, p.y);
  max_y = std::max(max_y, p.y);
}

Grid fit_grid(const Bounds& bounds, double margin) {
  Grid grid;
  if (bounds.empty) return grid;
  margin = std::isfinite(margin) ? std::fabs(margin) : 0.0;
  const double min_x = bounds.min_x - margin, max_x = bounds.max_x + margin;
  const double min_y = bounds.min_y - margin, max_y = bounds.max_y + margin;
  double extent = std::max(max_x - min_x, max_y - min_y);
  if (!std::isfinite(extent)) extent = std::numeric_limits<double>::max();
  const double room = static_cast<double>(coord_limit - 16);
  while (extent / grid.step * 0.5 + 2 > room && grid.step < 1e300) grid.step *= 2;
  grid.origin_x = std::round((min_x * 0.5 + max_x * 0.5) / grid.step);
  grid.origin_y = std::round((min_y * 0.5 + max_y * 0.5) / grid.step);
  return grid;
}

bool ring_finite(const Ring& ring) {
  return std::all_of(ring.begin(), ring.end(),
                     [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

__int128 ring_area2(const IRing& ring) {
  const std::size_t n = ring.size();
  __int128 sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const IPoint& a = ring[i];
    const IPoint& b = ring[(i + 1) % n];
    sum += static_cast<__int128>(a.x) * b.y - static_cast<__int128>(b.x) * a.y;
  }
  return sum;
}

std::vector<Shape> to_world(const std::vector<IShape>& shapes, const Grid& grid) {
  auto convert = [&](const IRing& ring) {
    Ring out;
    out.reserve(ring.size());
    for (const IPoint& p : ring) out.push_back(grid.to_world(p));
    return out;
  };
  std::vector<Shape> out;
  out.reserve(shapes.size());
  for (const IShape& s : shapes) {
    Shape shape;
    shape.outer = convert(s.outer);
    for (const IRing& h : s.holes) shape.holes.push_back(convert(h));
    out.push_back(std::move(shape));
  }
  return out;
}

namespace {

struct Seg {
  IPoint a, b;
};

// Rounding a crossing to the grid can make a new one nearby; the rounds of
// splitting stop when none is left, or here.
constexpr int kSplitRounds = 32;

// Rounds num / den to the nearest integer, halves away from zero.
std::int64_t div_round(__int128 num, __int128 den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  __int128 q = num / den;
  __int128 r = num % den;
  if (r < 0) r = -r;
  if (2 * r >= den) q += num < 0 ? -1 : 1;
  return static_cast<std::int64_t>(q);
}

bool strictly_inside(const Seg& s, const IPoint& p) {
  if (p == s.a || p == s.b) return false;
  return p.x >= std::min(s.a.x, s.b.x) && p.x <= std::max(s.a.x, s.b.x) &&
         p.y >= std::min(s.a.y, s.b.y) && p.y <= std::max(s.a.y, s.b.y);
}

struct Split {
  std::uint32_t seg;
  IPoint at;
};

bool opposite(std::int64_t u, std::int64_t v) { return (u > 0 && v < 0) || (u < 0 && v > 0); }

void intersect(const Seg& s, const Seg& t, std::uint32_t i, std::uint32_t j, std::vector<Split>& out) {
  if (std::max(s.a.x, s.b.x) < std::min(t.a.x, t.b.x) || std::max(t.a.x, t.b.x) < std::min(s.a.x, s.b.x) ||
      std::max(s.a.y, s.b.y) < std::min(t.a.y, t.b.y) || std::max(t.a.y, t.b.y) < std::min(s.a.y, s.b.y)) {
    return;
  }
  const std::int64_t o1 = orient(s.a, s.b, t.a), o2 = orient(s.a, s.b, t.b);
  const std::int64_t o3 = orient(t.a, t.b, s.a), o4 = orient(t.a, t.b, s.b);
  if (opposite(o1, o2) && opposite(o3, o4)) {
    const __int128 den = static_cast<__int128>(o3) - o4;
    const IPoint p{s.a.x + div_round(static_cast<__int128>(s.b.x - s.a.x) * o3, den),
                   s.a.y + div_round(static_cast<__int128>(s.b.y - s.a.y) * o3, den)};
    out.push_back({i, p});
    out.push_back({j, p});
    return;
  }
  if (o1 == 0 && strictly_inside(s, t.a)) out.push_back({i, t.a});
  if (o2 == 0 && strictly_inside(s, t.b)) out.push_back({i, t.b});
  if (o3 == 0 && strictly_inside(t, s.a)) out.push_back({j, s.a});
  if (o4 == 0 && strictly_inside(t, s.b)) out.push_back({j, s.b});
}

// Buckets of segments by the cells of a uniform grid that they pass through
// (with one unit of slack), stored compactly.
struct CellIndex {
  std::int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  double cell = 1;
  std::int64_t nx = 1, ny = 1;
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> items;

  std::int64_t column(double x) const {
    return std::clamp<std::int64_t>(kv::saturate_cast<std::int64_t>(std::floor((x - min_x) / cell)), 0, nx - 1);
  }
  std::int64_t row(double y) const {
    return std::clamp<std::int64_t>(kv::saturate_cast<std::int64_t>(std::floor((y - min_y) / cell)), 0, ny - 1);
  }

  template <class F>
  void for_cells(const Seg& s, F&& f) const {
    const double ax = static_cast<double>(s.a.x), ay = static_cast<double>(s.a.y);
    const double bx = static_cast<double>(s.b.x), by = static_cast<double>(s.b.y);
    const double lo_x = std::min(ax, bx) - 1, hi_x = std::max(ax, bx) + 1;
    const double lo_y = std::min(ay, by) - 1, hi_y = std::max(ay, by) + 1;
    const std::int64_t r0 = row(lo_y), r1 = row(hi_y);
    for (std::int64_t r = r0; r <= r1; ++r) {
      double x0 = lo_x, x1 = hi_x;
      if (r0 != r1 && ay != by) {
        const double band_lo = std::max(lo_y, static_cast<double>(min_y) + static_cast<double>(r) * cell);
        const double band_hi = std::min(hi_y, static_cast<double>(min_y) + static_cast<double>(r + 1) * cell);
        auto x_at = [&](double y) {
          const double t = std::clamp((y - ay) / (by - ay), 0.0, 1.0);
          return ax + (bx - ax) * t;
        };
        const double xa = x_at(band_lo), xb = x_at(band_hi);
        x0 = std::max(lo_x, std::min(xa, xb) - 1);
        x1 = std::min(hi_x, std::max(xa, xb) + 1);
      }
      const std::int64_t c0 = column(x0), c1 = column(x1);
      for (std::int64_t c = c0; c <= c1; ++c) f(static_cast<std::size_t>(r * nx + c));
    }
  }
};

// The index of the segments `ids` (all of them when `ids` is null).
CellIndex build_index(const std::vector<Seg>& segs, const std::vector<std::uint32_t>* ids = nullptr) {
  CellIndex index;
  const std::size_t count = ids ? ids->size() : segs.size();
  if (count == 0) return index;
  auto id = [&](std::size_t k) { return ids ? (*ids)[k] : static_cast<std::uint32_t>(k); };
  std::int64_t min_x = segs[id(0)].a.x, max_x = min_x, min_y = segs[id(0)].a.y, max_y = min_y;
  double length = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const Seg& s = segs[id(k)];
    for (const IPoint& p : {s.a, s.b}) {
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
    length += std::fabs(static_cast<double>(s.b.x - s.a.x)) + std::fabs(static_cast<double>(s.b.y - s.a.y));
  }
  const double w = static_cast<double>(max_x - min_x) + 1, h = static_cast<double>(max_y - min_y) + 1;
  const double n = static_cast<double>(count);
  // Cells a few segments long keep crowded areas cheap; sparse inputs are
  // bounded by the cell count below.
  double cell = std::max(1.0, 2 * length / n);
  const double max_cells = 4 * n + 64;
  while (std::ceil(w / cell) * std::ceil(h / cell) > max_cells) cell *= 1.5;
  index.min_x = min_x;
  index.min_y = min_y;
  index.max_x = max_x;
  index.max_y = max_y;
  index.cell = cell;
  index.nx = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(w / cell)));
  index.ny = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(h / cell)));
  const std::size_t cells = static_cast<std::size_t>(index.nx * index.ny);
  index.start.assign(cells + 1, 0);
  for (std::size_t k = 0; k < count; ++k) index.for_cells(segs[id(k)], [&](std::size_t c) { ++index.start[c + 1]; });
  for (std::size_t c = 0; c < cells; ++c) index.start[c + 1] += index.start[c];
  index.items.resize(index.start[cells]);
  std::vector<std::uint32_t> fill(index.start.begin(), index.start.end() - 1);
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t i = id(k);
    index.for_cells(segs[i], [&](std::size_t c) { index.items[fill[c]++] = i; });
  }
  return index;
}

// Every crossing and touching point between two segments of the index's
// cells (which hold them in ascending order).
void splits_within(const std::vector<Seg>& segs, const CellIndex& index, std::vector<Split>& splits) {
  const std::size_t cells = index.start.empty() ? 0 : index.start.size() - 1;
  for (std::size_t c = 0; c < cells; ++c) {
    const std::uint32_t lo = index.start[c], hi = index.start[c + 1];
    for (std::uint32_t u = lo; u < hi; ++u) {
      for (std::uint32_t v = u + 1; v < hi; ++v) {
        intersect(segs[index.items[u]], segs[index.items[v]], index.items[u], index.items[v], splits);
      }
    }
  }
}

// Every crossing and touching point between a segment of the index (the
// changed ones) and any segment, each pair tested from its lower index as
// the full scan does, so the points are rounded the same way.
void splits_against(const std::vector<Seg>& segs, const std::vector<char>& indexed, const CellIndex& index,
                    std::vector<Split>& splits) {
  for (std::uint32_t i = 0; i < segs.size(); ++i) {
    const Seg& s = segs[i];
    if (std::max(s.a.x, s.b.x) + 1 < index.min_x || std::min(s.a.x, s.b.x) - 1 > index.max_x ||
        std::max(s.a.y, s.b.y) + 1 < index.min_y || std::min(s.a.y, s.b.y) - 1 > index.max_y) {
      continue;
    }
    index.for_cells(s, [&](std::size_t c) {
      for (std::uint32_t u = index.start[c]; u < index.start[c + 1]; ++u) {
        const std::uint32_t j = index.items[u];
        if (j == i || (indexed[i] && j < i)) continue;
        const std::uint32_t a = std::min(i, j), b = std::max(i, j);
        intersect(segs[a], segs[b], a, b, splits);
      }
    });
  }
}

// Splits the segments at every crossing and touching point until none cross.
// After the first round only the pieces just made can cross anything, so
// later rounds index those alone.
std::vector<Seg> split_crossings(std::vector<Seg> segs) {
  std::vector<char> dirty(segs.size(), 1);
  for (int round = 0; round < kSplitRounds; ++round) {
    std::vector<Split> splits;
    if (round == 0) {
      splits_within(segs, build_index(segs), splits);
    } else {
      std::vector<std::uint32_t> changed;
      for (std::uint32_t i = 0; i < segs.size(); ++i)
        if (dirty[i]) changed.push_back(i);
      splits_against(segs, dirty, build_index(segs, &changed), splits);
    }
    if (splits.empty()) break;
    auto param = [&](const Split& s) {
      const Seg& g = segs[s.seg];
      return static_cast<__int128>(s.at.x - g.a.x) * (g.b.x - g.a.x) +
             static_cast<__int128>(s.at.y - g.a.y) * (g.b.y - g.a.y);
    };
    // Ties broken by the point, so the order never depends on how the pairs
    // were found.
    std::sort(splits.begin(), splits.end(), [&](const Split& p, const Split& q) {
      if (p.seg != q.seg) return p.seg < q.seg;
      const __int128 tp = param(p), tq = param(q);
      if (tp != tq) return tp < tq;
      return lex_less(p.at, q.at);
    });
    std::vector<Seg> next;
    std::vector<char> next_dirty;
    next.reserve(segs.size() + splits.size());
    next_dirty.reserve(segs.size() + splits.size());
    bool changed = false;
    std::size_t k = 0;
    for (std::uint32_t i = 0; i < segs.size(); ++i) {
      const Seg& s = segs[i];
      if (k >= splits.size() || splits[k].seg != i) {
        next.push_back(s);
        next_dirty.push_back(0);
        continue;
      }
      IPoint from = s.a;
      bool piece = false;
      for (; k < splits.size() && splits[k].seg == i; ++k) {
        const IPoint& p = splits[k].at;
        if (p == from || p == s.b) continue;
        next.push_back({from, p});
        next_dirty.push_back(1);
        from = p;
        piece = true;
      }
      next.push_back({from, s.b});
      next_dirty.push_back(piece ? 1 : 0);
      changed = changed || piece;
    }
    segs = std::move(next);
    dirty = std::move(next_dirty);
    if (!changed) break;
  }
  return segs;
}

// A non-crossing edge from its lexicographically smaller end l to r; w is the
// winding it adds to the area above it.
struct Edge {
  IPoint l, r;
  std::int32_t w = 0;
};

// Merges coincident segments; edges whose windings cancel separate nothing.
std::vector<Edge> merge_edges(const std::vector<Seg>& segs) {
  std::vector<Edge> edges;
  edges.reserve(segs.size());
  for (const Seg& s : segs) {
    if (s.a == s.b) continue;
    if (lex_less(s.a, s.b)) {
      edges.push_back({s.a, s.b, 1});
    } else {
      edges.push_back({s.b, s.a, -1});
    }
  }
  auto key_less = [](const Edge& p, const Edge& q) {
    if (p.l != q.l) return lex_less(p.l, q.l);
    return lex_less(p.r, q.r);
  };
  std::sort(edges.begin(), edges.end(), key_less);
  std::vector<Edge> merged;
  merged.reserve(edges.size());
  for (const Edge& e : edges) {
    if (!merged.empty() && merged.back().l == e.l && merged.back().r == e.r) {
      merged.back().w += e.w;
    } else {
      merged.push_back(e);
    }
  }
  merged.erase(std::remove_if(merged.begin(), merged.end(), [](const Edge& e) { return e.w == 0; }),
               merged.end());
  return merged;
}

// Order of two non-crossing edges at the sweep position: true when a lies below b.
struct BelowOrder {
  const std::vector<Edge>* edges;
  static bool ordered_below(const Edge& a, const Edge& b, std::uint32_t ia, std::uint32_t ib) {
    std::int64_t o = orient(a.l, a.r, b.l);
    if (o != 0) return o > 0;
    o = orient(a.l, a.r, b.r);
    if (o != 0) return o > 0;
    return ia < ib;
  }
  bool operator()(std::uint32_t ia, std::uint32_t ib) const {
    if (ia == ib) return false;
    const Edge& a = (*edges)[ia];
    const Edge& b = (*edges)[ib];
    if (lex_less(b.l, a.l)) return !ordered_below(b, a, ib, ia);
    return ordered_below(a, b, ia, ib);
  }
};

// Visits every edge once in sweep order with the edge directly below its left
// end at that moment (or -1): visit(edge, below).
template <class Visit>
void sweep(const std::vector<Edge>& edges, Visit&& visit) {
  const std::uint32_t n = static_cast<std::uint32_t>(edges.size());
  std::vector<std::uint32_t> ins(n), rem(n);
  for (std::uint32_t i = 0; i < n; ++i) ins[i] = rem[i] = i;
  std::sort(ins.begin(), ins.end(), [&](std::uint32_t p, std::uint32_t q) {
    const Edge& a = edges[p];
    const Edge& b = edges[q];
    if (a.l != b.l) return lex_less(a.l, b.l);
    const std::int64_t c = cross({a.r.x - a.l.x, a.r.y - a.l.y}, {b.r.x - b.l.x, b.r.y - b.l.y});
    if (c != 0) return c > 0;
    return p < q;
  });
  std::sort(rem.begin(), rem.end(), [&](std::uint32_t p, std::uint32_t q) {
    if (edges[p].r != edges[q].r) return lex_less(edges[p].r, edges[q].r);
    return p < q;
  });
  std::set<std::uint32_t, BelowOrder> active(BelowOrder{&edges});
  std::vector<std::set<std::uint32_t, BelowOrder>::iterator> where(n);
  std::uint32_t i = 0, j = 0;
  while (i < n) {
    const IPoint& next = edges[ins[i]].l;
    if (j < n && !lex_less(next, edges[rem[j]].r)) {
      active.erase(where[rem[j]]);
      ++j;
      continue;
    }
    const std::uint32_t e = ins[i++];
    auto it = active.insert(e).first;
    where[e] = it;
    const std::int64_t below = it == active.begin() ? -1 : static_cast<std::int64_t>(*std::prev(it));
    visit(e, below);
  }
}

struct Directed {
  IPoint from, to;
};

// Links boundary edges (filled area on their left) into rings. At a vertex
// met by several rings the sharpest left turn is taken, so rings that touch
// at a point stay separate.
std::vector<IRing> link_rings(std::vector<Directed> edges) {
  std::sort(edges.begin(), edges.end(), [](const Directed& p, const Directed& q) {
    if (p.from != q.from) return lex_less(p.from, q.from);
    return lex_less(p.to, q.to);
  });
  std::vector<char> used(edges.size(), 0);
  auto range_at = [&](const IPoint& v) {
    auto lo = std::lower_bound(edges.begin(), edges.end(), v,
                               [](const Directed& d, const IPoint& p) { return lex_less(d.from, p); });
    auto hi = lo;
    while (hi != edges.end() && hi->from == v) ++hi;
    return std::make_pair(static_cast<std::size_t>(lo - edges.begin()), static_cast<std::size_t>(hi - edges.begin()));
  };
  std::vector<IRing> rings;
  for (std::size_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    used[first] = 1;
    IRing ring{edges[first].from};
    std::size_t cur = first;
    bool closed = false;
    for (std::size_t guard = 0; guard <= edges.size(); ++guard) {
      const IPoint v = edges[cur].to;
      if (v == edges[first].from) {
        closed = true;
        break;
      }
      ring.push_back(v);
      const auto [lo, hi] = range_at(v);
      const IPoint din{edges[cur].to.x - edges[cur].from.x, edges[cur].to.y - edges[cur].from.y};
      auto upper = [&](const IPoint& d) {
        const std::int64_t c = cross(din, d);
        return c > 0 || (c == 0 && din.x * d.x + din.y * d.y < 0);
      };
      std::size_t best = edges.size();
      IPoint best_dir;
      for (std::size_t k = lo; k < hi; ++k) {
        if (used[k]) continue;
        const IPoint d{edges[k].to.x - v.x, edges[k].to.y - v.y};
        bool better = best == edges.size();
        if (!better) {
          const bool ud = upper(d), ub = upper(best_dir);
          better = ud != ub ? ud : cross(best_dir, d) > 0;
        }
        if (better) {
          best = k;
          best_dir = d;
        }
      }
      if (best == edges.size()) break;
      used[best] = 1;
      cur = best;
    }
    if (closed && ring.size() >= 3) rings.push_back(std::move(ring));
  }
  return rings;
}

// Drops vertices that lie on the line through their neighbours.
IRing drop_collinear(const IRing& ring) {
  IRing out;
  out.reserve(ring.size());
  for (const IPoint& p : ring) {
    while (out.size() >= 2 && orient(out[out.size() - 2], out.back(), p) == 0) out.pop_back();
    out.push_back(p);
  }
  // The wrap-around: the last and first points against their neighbours.
  bool changed = true;
  while (changed && out.size() >= 3) {
    changed = false;
    if (orient(out[out.size() - 2], out.back(), out[0]) == 0) {
      out.pop_back();
      changed = true;
    } else if (orient(out.back(), out[0], out[1]) == 0) {
      out.erase(out.begin());
      changed = true;
    }
  }
  if (out.size() < 3) out.clear();
  return out;
}

// Sorts rings into shapes: a hole's parent comes from the nearest boundary
// edge below its lowest-leftmost vertex.
std::vector<IShape> nest_rings(std::vector<IRing> rings) {
  std::vector<Edge> edges;
  std::vector<std::uint32_t> owner;
  for (std::uint32_t r = 0; r < rings.size(); ++r) {
    const IRing& ring = rings[r];
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const IPoint& a = ring[i];
      const IPoint& b = ring[(i + 1) % ring.size()];
      if (lex_less(a, b)) {
        edges.push_back({a, b, 1});
      } else {
        edges.push_back({b, a, -1});
      }
      owner.push_back(r);
    }
  }
  std::vector<char> is_hole(rings.size());
  for (std::size_t r = 0; r < rings.size(); ++r) is_hole[r] = ring_area2(rings[r]) < 0;
  constexpr std::int64_t unseen = -2;
  std::vector<std::int64_t> shape_of(rings.size(), unseen);
  std::vector<IShape> shapes;
  std::vector<std::uint32_t> hole_order;
  std::vector<std::int64_t> hole_shape;
  sweep(edges, [&](std::uint32_t e, std::int64_t below) {
    const std::uint32_t r = owner[e];
    if (shape_of[r] != unseen) return;
    if (!is_hole[r]) {
      shape_of[r] = static_cast<std::int64_t>(shapes.size());
      shapes.push_back({std::move(rings[r]), {}});
      return;
    }
    shape_of[r] = below < 0 ? -1 : shape_of[owner[below]];
    if (shape_of[r] >= 0) shapes[shape_of[r]].holes.push_back(std::move(rings[r]));
  });
  return shapes;
}

}  // namespace

std::vector<IShape> union_int(const std::vector<IRing>& rings, FillRule rule) {
  std::vector<Seg> segs;
  std::size_t total = 0;
  for (const IRing& ring : rings) total += ring.size();
  segs.reserve(total);
  for (const IRing& ring : rings) {
    if (ring.size() < 3) continue;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const IPoint& a = ring[i];
      const IPoint& b = ring[(i + 1) % ring.size()];
      if (a != b) segs.push_back({a, b});
    }
  }
  const std::vector<Edge> edges = merge_edges(split_crossings(std::move(segs)));
  std::vector<std::int64_t> above(edges.size(), 0);
  auto filled = [rule](std::int64_t w) { return rule == FillRule::NonZero ? w != 0 : w > 0; };
  std::vector<Directed> boundary;
  sweep(edges, [&](std::uint32_t e, std::int64_t below_edge) {
    const std::int64_t below = below_edge < 0 ? 0 : above[below_edge];
    above[e] = below + edges[e].w;
    const bool up = filled(above[e]);
    if (up == filled(below)) return;
    if (up) {
      boundary.push_back({edges[e].l, edges[e].r});
    } else {
      boundary.push_back({edges[e].r, edges[e].l});
    }
  });
  std::vector<IShape> shapes = nest_rings(link_rings(std::move(boundary)));
  std::vector<IShape> clean;
  clean.reserve(shapes.size());
  for (IShape& s : shapes) {
    IShape c{drop_collinear(s.outer), {}};
    if (c.outer.empty()) continue;
    for (const IRing& h : s.holes) {
      IRing hole = drop_collinear(h);
      if (!hole.empty()) c.holes.push_back(std::move(hole));
    }
    clean.push_back(std::move(c));
  }
  return clean;
}

}  // namespace detail

std::vector<Shape> union_rings(const std::vector<Ring>& rings, FillRule rule) {
  detail::Bounds bounds;
  for (const Ring& ring : rings) {
    if (!detail::ring_finite(ring)) continue;
    for (const Point& p : ring) bounds.add(p);
  }
  const detail::Grid grid = detail::fit_grid(bounds, 0);
  std::vector<detail::IRing> irings;
  irings.reserve(rings.size());
  for (const Ring& ring : rings) {
    if (ring.size() < 3 || !detail::ring_finite(ring)) continue;
    detail::IRing iring;
    iring.reserve(ring.size());
    for (const Point& p : ring) iring.push_back(grid.to_grid(p));
    irings.push_back(std::move(iring));
  }
  return detail::to_world(detail::union_int(irings, rule), grid);
}

std::vector<Shape> union_shapes(const std::vector<Shape>& shapes, FillRule rule) {
  std::vector<Ring> rings;
  for (const Shape& s : shapes) {
    rings.push_back(s.outer);
    for (const Ring& h : s.holes) rings.push_back(h);
  }
  return union_rings(rings, rule);
}

}  // namespace overlay
