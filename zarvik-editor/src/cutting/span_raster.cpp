/*
 * Represents areas as rows of equal height, each a sorted list of disjoint x spans. Polygons are
 * turned into such rows, covering what an edge touches as well as the interior, and can be widened
 * by a distance. A shifted raster can then be taken out of free rows, and a set of shifts narrowed
 * to those at which an interval fits a free span. The forward scans rely on the order that
 * normalize_row establishes.
 */
#include "zarvik-editor/cutting/span_raster.h"

#include <algorithm>
#include <cmath>

namespace cutting {
namespace {

struct Edge {
  overlay::Point p, q;
  double lo = 0, hi = 0;  // y range
};

struct Crossing {
  double x = 0;
  int wind = 0;
};

}  // namespace

double SpanRaster::area() const {
  double total = 0;
  for (const SpanRow& row : rows)
    for (const Span& s : row) total += s.b - s.a;
  return cell * total;
}

// Drops non-finite and reversed spans, sorts by start and merges in place; n never passes the read
// position. Touching spans join, so [0, 2], [2, 5], [7, 8] becomes [0, 5], [7, 8]. Zero-width
// spans are kept.
void normalize_row(SpanRow& row) {
  std::erase_if(row, [](const Span& s) { return !std::isfinite(s.a) || !std::isfinite(s.b) || s.b < s.a; });
  std::stable_sort(row.begin(), row.end(), [](const Span& l, const Span& r) { return l.a < r.a; });
  std::size_t n = 0;
  for (const Span& s : row) {
    if (n > 0 && s.a <= row[n - 1].b) {
      row[n - 1].b = std::max(row[n - 1].b, s.b);
    } else {
      row[n++] = s;
    }
  }
  row.resize(n);
}

std::optional<SpanRaster> rasterize(const std::vector<overlay::Ring>& polygons, double cell) {
  double y0 = INFINITY, y1 = -INFINITY;
  for (const overlay::Ring& ring : polygons)
    for (const overlay::Point& p : ring)
      if (std::isfinite(p.x) && std::isfinite(p.y)) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  if (!(y0 <= y1)) return std::nullopt;

  SpanRaster r;
  r.cell = cell;
  r.top = y0;
  // At least one row, so flat input still has a place: height 2.5 with cell 1 gives 3 rows, height
  // 0 gives 1. The cell must be above zero.
  const double rows = std::max(1.0, std::ceil((y1 - y0) / cell));
  r.rows.resize(static_cast<std::size_t>(rows));

  std::vector<Edge> edges;
  for (const overlay::Ring& ring : polygons)
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const overlay::Point p = ring[i], q = ring[(i + 1) % ring.size()];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) continue;
      edges.push_back({p, q, std::min(p.y, q.y), std::max(p.y, q.y)});
    }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.lo < r.lo; });

  std::vector<std::size_t> active;
  std::vector<Crossing> crossings;
  std::size_t next = 0;
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const double b0 = r.top + static_cast<double>(i) * cell, b1 = b0 + cell, mid = b0 + cell / 2;
    while (next < edges.size() && edges[next].lo <= b1) active.push_back(next++);
    // Both limits are inclusive, so an edge lying on a row border counts in the rows on either
    // side.
    std::erase_if(active, [&](std::size_t k) { return edges[k].hi < b0; });
    SpanRow& row = r.rows[i];
    crossings.clear();
    for (std::size_t k : active) {
      const Edge& e = edges[k];
      if (e.p.y == e.q.y) {
        row.push_back({std::min(e.p.x, e.q.x), std::max(e.p.x, e.q.x)});
        continue;
      }
      const double dy = e.q.y - e.p.y;
      // The part of the edge within the row: from (0, 0) to (4, 4) with cell 1, row 1 has t from
      // 0.25 to 0.5 and covers x 1 to 2.
      const double t0 = std::clamp((b0 - e.p.y) / dy, 0.0, 1.0), t1 = std::clamp((b1 - e.p.y) / dy, 0.0, 1.0);
      const double xa = e.p.x + (e.q.x - e.p.x) * t0, xb = e.p.x + (e.q.x - e.p.x) * t1;
      row.push_back({std::min(xa, xb), std::max(xa, xb)});
      // Half-open in y, so a vertex on the middle line counts once.
      if (e.lo <= mid && mid < e.hi) {
        const double t = (mid - e.p.y) / dy;
        crossings.push_back({e.p.x + (e.q.x - e.p.x) * t, dy > 0 ? 1 : -1});
      }
    }
    std::stable_sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    int wind = 0;
    // Non-zero winding on the middle line: two overlapping rings of one direction count 1, 2, 1, 0
    // and fill throughout.
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
      wind += crossings[k].wind;
      if (wind != 0) row.push_back({crossings[k].x, crossings[k + 1].x});
    }
    normalize_row(row);
  }

  r.min_x = INFINITY, r.max_x = -INFINITY;
  for (const SpanRow& row : r.rows)
    if (!row.empty()) r.min_x = std::min(r.min_x, row.front().a), r.max_x = std::max(r.max_x, row.back().b);
  if (!(r.min_x <= r.max_x)) return std::nullopt;
  return r;
}

SpanRaster grow(const SpanRaster& r, double m) {
  if (!(m > 0)) return r;
  const double c = r.cell;
  const auto k = static_cast<std::size_t>(std::floor(m / c)) + 1;
  SpanRaster out;
  out.cell = c;
  out.top = r.top - static_cast<double>(k) * c;
  out.rows.resize(r.rows.size() + 2 * k);
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    for (std::size_t d = 0; d <= k; ++d) {
      // Nearest vertical distance between the two bands. Adjacent rows touch, so d of 0 and 1 get
      // the full m. With c 1 and m 2.5, k is 3, and d of 2 and 3 widen by about 2.29 and 1.5.
      const double dist = d <= 1 ? 0.0 : static_cast<double>(d - 1) * c;
      if (dist > m) break;
      const double w = std::sqrt(m * m - dist * dist);
      for (const Span& s : r.rows[i]) {
        out.rows[i + k + d].push_back({s.a - w, s.b + w});
        if (d >= 1) out.rows[i + k - d].push_back({s.a - w, s.b + w});
      }
    }
  }
  out.min_x = INFINITY, out.max_x = -INFINITY;
  for (SpanRow& row : out.rows) {
    normalize_row(row);
    if (!row.empty()) out.min_x = std::min(out.min_x, row.front().a), out.max_x = std::max(out.max_x, row.back().b);
  }
  return out;
}

namespace {

// The free spans of `row` outside [a, b].
void cut_out(SpanRow& row, double a, double b) {
  SpanRow kept;
  kept.reserve(row.size() + 1);
  for (const Span& f : row) {
    if (f.b <= a || f.a >= b) {
      kept.push_back(f);
      continue;
    }
    if (f.a < a) kept.push_back({f.a, a});
    if (f.b > b) kept.push_back({b, f.b});
  }
  row = std::move(kept);
}

}  // namespace

void subtract(FreeRows& free, const SpanRaster& r, double dx, double dy) {
  if (free.rows.empty()) return;
  const double last = static_cast<double>(free.rows.size() - 1);
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    if (r.rows[i].empty()) continue;
    const double y0 = r.top + dy + static_cast<double>(i) * r.cell, y1 = y0 + r.cell;
    const double f0 = std::floor((y0 - free.top) / free.cell), f1 = std::floor((y1 - free.top) / free.cell);
    // Compared as doubles before the cast, since a negative or NaN value must not become an index.
    if (!(f1 >= 0) || !(f0 <= last)) continue;
    const auto from = static_cast<std::size_t>(std::max(f0, 0.0)), to = static_cast<std::size_t>(std::min(f1, last));
    for (std::size_t j = from; j <= to; ++j)
      for (const Span& s : r.rows[i]) cut_out(free.rows[j], s.a + dx, s.b + dx);
  }
}

// A shift x fits a free span when a + x and b + x both lie within it. With a 1, b 3 and free span
// [0, 10], x runs from -1 to 7, and a set span [5, 20] is cut to [5, 7]. Both inputs must be
// sorted and disjoint, and out must be neither of them, as it is cleared first.
void constrain(const SpanRow& set, const SpanRow& row, double a, double b, SpanRow& out) {
  out.clear();
  const double need = b - a;
  std::size_t i = 0;
  for (const Span& f : row) {
    if (f.b - f.a < need) continue;
    const double lo = f.a - a, hi = f.b - b;
    while (i < set.size() && set[i].b < lo) ++i;
    // j starts from i without moving it, because one set span can serve several free spans.
    for (std::size_t j = i; j < set.size() && set[j].a <= hi; ++j) {
      const double x0 = std::max(lo, set[j].a), x1 = std::min(hi, set[j].b);
      if (x0 <= x1) out.push_back({x0, x1});
    }
  }
}

}  // namespace cutting
