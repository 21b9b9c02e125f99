#include "zarvik-core/geom/delaunay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "zarvik-core/geom/predicates.h"

// Sweep-hull construction: points are added in order of their distance from
// the centre of a small seed triangle, so each new point lies outside the
// hull built so far. It is joined to the hull edges it sees, and Lawson flips
// restore the Delaunay property. A hash of the hull by pseudo-angle finds a
// visible edge quickly.
namespace delaunay {
namespace {

constexpr std::uint32_t kNone = kNoEdge;

// Insertion moves allowed per point before the order from last time is
// given up for a full sort.
constexpr std::size_t kOrderMovesPerPoint = 16;

struct Builder {
  const std::vector<Point>& pts;
  std::vector<std::uint32_t>* order = nullptr;
  Triangulation out;
  std::vector<std::uint32_t> hull_prev, hull_next, hull_tri, hull_hash;
  std::uint32_t hull_start = 0;
  double cx = 0.0, cy = 0.0;
  std::vector<std::uint32_t> stack;

  explicit Builder(const std::vector<Point>& p) : pts(p) {}

  bool visible(std::uint32_t p, std::uint32_t a, std::uint32_t b) const {
    // p is strictly to the right of the counter-clockwise hull edge a -> b.
    return predicates::orient2d(pts[a].x, pts[a].y, pts[b].x, pts[b].y, pts[p].x, pts[p].y) < 0.0;
  }

  std::size_t hash_key(double x, double y) const {
    const double dx = x - cx, dy = y - cy;
    const double s = std::fabs(dx) + std::fabs(dy);
    const double p = s > 0.0 ? dx / s : 0.0;
    const double angle = (dy > 0.0 ? 3.0 - p : 1.0 + p) / 4.0;  // in [0, 1]
    const auto size = hull_hash.size();
    const auto k = static_cast<std::size_t>(std::floor(angle * static_cast<double>(size)));
    return k % size;
  }

  void link(std::uint32_t a, std::uint32_t b) {
    out.halfedges[a] = b;
    if (b != kNone) out.halfedges[b] = a;
  }

  std::uint32_t add_triangle(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, std::uint32_t a,
                             std::uint32_t b, std::uint32_t c) {
    const auto t = static_cast<std::uint32_t>(out.triangles.size());
    out.triangles.push_back(i0);
    out.triangles.push_back(i1);
    out.triangles.push_back(i2);
    out.halfedges.resize(out.halfedges.size() + 3, kNone);
    link(t, a);
    link(t + 1, b);
    link(t + 2, c);
    return t;
  }

  // Flips edges from a until every one touched is locally Delaunay. Returns
  // the half-edge that ends up in a's former place on the far side of the
  // new point (the one the hull must refer to).
  std::uint32_t legalize(std::uint32_t a) {
    std::uint32_t ar = 0;
    stack.clear();
    for (;;) {
      const std::uint32_t b = out.halfedges[a];
      const std::uint32_t a0 = a - a % 3;
      ar = a0 + (a + 2) % 3;
      if (b == kNone) {
        if (stack.empty()) break;
        a = stack.back();
        stack.pop_back();
        continue;
      }
      const std::uint32_t b0 = b - b % 3;
      const std::uint32_t al = a0 + (a + 1) % 3;
      const std::uint32_t bl = b0 + (b + 2) % 3;
      const std::uint32_t p0 = out.triangles[ar], pr = out.triangles[a], pl = out.triangles[al],
                          p1 = out.triangles[bl];
      const bool illegal = predicates::incircle(pts[p0].x, pts[p0].y, pts[pr].x, pts[pr].y,
                                                pts[pl].x, pts[pl].y, pts[p1].x, pts[p1].y) > 0.0;
      if (!illegal) {
        if (stack.empty()) break;
        a = stack.back();
        stack.pop_back();
        continue;
      }
      out.triangles[a] = p1;
      out.triangles[b] = p0;
      const std::uint32_t hbl = out.halfedges[bl];
      if (hbl == kNone) {
        // The flipped edge was on the hull: repoint the hull at it.
        std::uint32_t e = hull_start;
        do {
          if (hull_tri[e] == bl) {
            hull_tri[e] = a;
            break;
          }
          e = hull_prev[e];
        } while (e != hull_start);
      }
      link(a, hbl);
      link(b, out.halfedges[ar]);
      link(ar, bl);
      stack.push_back(b0 + (b + 1) % 3);
    }
    return ar;
  }

  // Splits the hull edge that p lies on (strictly between its ends) and the
  // triangle behind it. False when p lies on no hull edge.
  bool split_hull_edge(std::uint32_t p) {
    std::uint32_t a = hull_start;
    do {
      const std::uint32_t b = hull_next[a];
      const Point pa = pts[a], pb = pts[b], pp = pts[p];
      const bool on_line = predicates::orient2d(pa.x, pa.y, pb.x, pb.y, pp.x, pp.y) == 0.0;
      // Strictly between the ends, along the edge's dominant axis.
      const bool between = std::fabs(pb.x - pa.x) >= std::fabs(pb.y - pa.y)
                               ? (pp.x - pa.x) * (pb.x - pp.x) > 0.0
                               : (pp.y - pa.y) * (pb.y - pp.y) > 0.0;
      if (on_line && between) {
        const std::uint32_t h = hull_tri[a];  // a -> b
        const std::uint32_t hb = next(h), hc = prev(h);
        const std::uint32_t c = out.triangles[hc];
        const std::uint32_t opposite_bc = out.halfedges[hb];
        out.triangles[hb] = p;  // (a, b, c) becomes (a, p, c) ...
        const std::uint32_t t2 = add_triangle(p, b, c, kNone, opposite_bc, hb);  // ... and (p, b, c)
        hull_next[a] = p;
        hull_prev[p] = a;
        hull_next[p] = b;
        hull_prev[b] = p;
        hull_tri[a] = h;
        hull_tri[p] = t2;
        moved_hull_edge(hb, t2 + 1);  // b -> c, when it is on the hull too
        hull_hash[hash_key(pp.x, pp.y)] = p;
        legalize(hc);
        hull_tri[p] = legalize(t2 + 1);
        return true;
      }
      a = b;
    } while (a != hull_start);
    return false;
  }

  // A hull edge whose half-edge moved from one slot to another.
  void moved_hull_edge(std::uint32_t from, std::uint32_t to) {
    if (out.halfedges[to] != kNone) return;
    const std::uint32_t start = out.triangles[to];
    if (hull_tri[start] == from) hull_tri[start] = to;
  }

  // Rounding in the distance order can leave a point inside the hull. Such
  // points are rare, so they are located by a plain scan and the triangle
  // (or the two triangles of the edge) holding them is split.
  void insert_inside(std::uint32_t p) {
    const Point q = pts[p];
    for (std::uint32_t t = 0; t < out.triangles.size(); t += 3) {
      double o[3];
      for (std::uint32_t k = 0; k < 3; ++k) {
        const Point a = pts[out.triangles[t + k]], b = pts[out.triangles[t + (k + 1) % 3]];
        o[k] = predicates::orient2d(a.x, a.y, b.x, b.y, q.x, q.y);
      }
      if (o[0] < 0 || o[1] < 0 || o[2] < 0) continue;
      const int zeros = (o[0] == 0) + (o[1] == 0) + (o[2] == 0);
      if (zeros >= 2) return;  // the same point as a corner
      if (zeros == 0) {
        split_triangle(t, p);
        return;
      }
      const std::uint32_t e = t + (o[0] == 0 ? 0 : o[1] == 0 ? 1 : 2);
      if (out.halfedges[e] == kNone) return;  // hull edges were tried already
      split_edge(e, p);
      return;
    }
  }

  void split_triangle(std::uint32_t t, std::uint32_t p) {
    const std::uint32_t h0 = t, h1 = t + 1, h2 = t + 2;
    const std::uint32_t a = out.triangles[h0], b = out.triangles[h1], c = out.triangles[h2];
    const std::uint32_t opp1 = out.halfedges[h1], opp2 = out.halfedges[h2];
    out.triangles[h2] = p;  // (a, b, p)
    const std::uint32_t t1 = add_triangle(b, c, p, opp1, kNone, h1);
    const std::uint32_t t2 = add_triangle(c, a, p, opp2, h2, t1 + 1);
    moved_hull_edge(h1, t1);
    moved_hull_edge(h2, t2);
    (void)a;
    legalize(h0);
    legalize(t1);
    legalize(t2);
  }

  // p lies inside the interior edge e: its two triangles become four.
  void split_edge(std::uint32_t e, std::uint32_t p) {
    const std::uint32_t o = out.halfedges[e];
    const std::uint32_t ne = next(e), no = next(o);
    const std::uint32_t a = out.triangles[e], b = out.triangles[ne];
    const std::uint32_t c = out.triangles[prev(e)], d = out.triangles[prev(o)];
    const std::uint32_t opp_ne = out.halfedges[ne], opp_no = out.halfedges[no];
    out.triangles[ne] = p;  // (a, p, c)
    out.triangles[no] = p;  // (b, p, d)
    const std::uint32_t ta = add_triangle(p, b, c, o, opp_ne, ne);
    const std::uint32_t tb = add_triangle(p, a, d, e, opp_no, no);
    moved_hull_edge(ne, ta + 1);
    moved_hull_edge(no, tb + 1);
    legalize(prev(e));
    legalize(ta + 1);
    legalize(prev(o));
    legalize(tb + 1);
  }

  // Sorts ids by insertion from the order kept last time, when that holds
  // exactly the same points and is nearly sorted already.
  template <class Before>
  bool sort_from_order(std::vector<std::uint32_t>& ids, const Before& before) const {
    if (!order || order->size() != ids.size()) return false;
    std::vector<bool> wanted(pts.size(), false);
    for (auto i : ids) wanted[i] = true;
    for (auto i : *order) {
      if (i >= pts.size() || !wanted[i]) return false;
      wanted[i] = false;  // a repeat fails the next time round
    }
    std::vector<std::uint32_t> sorted = *order;
    std::size_t moves = 0;
    const std::size_t budget = kOrderMovesPerPoint * sorted.size();
    for (std::size_t k = 1; k < sorted.size(); ++k) {
      const std::uint32_t v = sorted[k];
      std::size_t j = k;
      for (; j > 0 && before(v, sorted[j - 1]); --j) sorted[j] = sorted[j - 1];
      sorted[j] = v;
      moves += k - j;
      if (moves > budget) return false;
    }
    ids = std::move(sorted);
    return true;
  }

  void run() {
    const std::size_t n = pts.size();
    std::vector<std::uint32_t> ids;
    ids.reserve(n);
    double minx = std::numeric_limits<double>::infinity(), miny = minx, maxx = -minx, maxy = -minx;
    for (std::size_t i = 0; i < n; ++i) {
      const Point& p = pts[i];
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      ids.push_back(static_cast<std::uint32_t>(i));
      minx = std::min(minx, p.x);
      miny = std::min(miny, p.y);
      maxx = std::max(maxx, p.x);
      maxy = std::max(maxy, p.y);
    }
    if (ids.size() < 3) return;
    const double mx = minx / 2 + maxx / 2, my = miny / 2 + maxy / 2;
    auto dist2 = [&](double ax, double ay, double bx, double by) {
      const double dx = ax - bx, dy = ay - by;
      return dx * dx + dy * dy;
    };

    // Seed triangle: the point nearest the middle, its nearest distinct
    // neighbour, and the third point giving the smallest circumcircle.
    std::uint32_t i0 = kNone, i1 = kNone, i2 = kNone;
    double best = std::numeric_limits<double>::infinity();
    for (auto i : ids) {
      const double d = dist2(pts[i].x, pts[i].y, mx, my);
      if (i0 == kNone || d < best) i0 = i, best = d;
    }
    best = std::numeric_limits<double>::infinity();
    for (auto i : ids) {
      if (pts[i].x == pts[i0].x && pts[i].y == pts[i0].y) continue;
      const double d = dist2(pts[i].x, pts[i].y, pts[i0].x, pts[i0].y);
      if (i1 == kNone || d < best) i1 = i, best = d;
    }
    if (i1 == kNone) return;
    best = std::numeric_limits<double>::infinity();
    const Point a = pts[i0], b = pts[i1];
    for (auto i : ids) {
      const Point c = pts[i];
      if (predicates::orient2d(a.x, a.y, b.x, b.y, c.x, c.y) == 0.0) continue;
      const double bx = b.x - a.x, by = b.y - a.y, qx = c.x - a.x, qy = c.y - a.y;
      const double bl = bx * bx + by * by, cl = qx * qx + qy * qy;
      const double d = 0.5 / (bx * qy - by * qx);
      const double x = (qy * bl - by * cl) * d, y = (bx * cl - qx * bl) * d;
      double r = x * x + y * y;
      if (!std::isfinite(r)) r = std::numeric_limits<double>::max();
      if (i2 == kNone || r < best) i2 = i, best = r;
    }
    if (i2 == kNone) return;  // all points on one line
    if (predicates::orient2d(pts[i0].x, pts[i0].y, pts[i1].x, pts[i1].y, pts[i2].x, pts[i2].y) <
        0.0)
      std::swap(i1, i2);
    {
      const Point p = pts[i0], q = pts[i1], r = pts[i2];
      const double bx = q.x - p.x, by = q.y - p.y, qx = r.x - p.x, qy = r.y - p.y;
      const double bl = bx * bx + by * by, cl = qx * qx + qy * qy;
      const double d = 0.5 / (bx * qy - by * qx);
      cx = p.x + (qy * bl - by * cl) * d;
      cy = p.y + (bx * cl - qx * bl) * d;
      if (!std::isfinite(cx) || !std::isfinite(cy)) cx = mx, cy = my;
    }

    std::vector<double> dists(n, 0.0);
    for (auto i : ids) dists[i] = dist2(pts[i].x, pts[i].y, cx, cy);
    // Equal points sort next to each other, so duplicates are seen in turn.
    // The order is total (the index breaks ties), so every way of sorting
    // gives the same sequence.
    auto before = [&](std::uint32_t l, std::uint32_t r) {
      if (dists[l] != dists[r]) return dists[l] < dists[r];
      if (pts[l].x != pts[r].x) return pts[l].x < pts[r].x;
      if (pts[l].y != pts[r].y) return pts[l].y < pts[r].y;
      return l < r;
    };
    if (!sort_from_order(ids, before)) std::sort(ids.begin(), ids.end(), before);
    if (order) *order = ids;

    const std::size_t hash_size =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::sqrt(double(n)))));
    hull_prev.assign(n, 0);
    hull_next.assign(n, 0);
    hull_tri.assign(n, 0);
    hull_hash.assign(hash_size, kNone);
    hull_start = i0;
    hull_next[i0] = hull_prev[i2] = i1;
    hull_next[i1] = hull_prev[i0] = i2;
    hull_next[i2] = hull_prev[i1] = i0;
    hull_tri[i0] = 0;
    hull_tri[i1] = 1;
    hull_tri[i2] = 2;
    hull_hash[hash_key(pts[i0].x, pts[i0].y)] = i0;
    hull_hash[hash_key(pts[i1].x, pts[i1].y)] = i1;
    hull_hash[hash_key(pts[i2].x, pts[i2].y)] = i2;

    const std::size_t max_triangles = 2 * ids.size();
    out.triangles.reserve(max_triangles * 3);
    out.halfedges.reserve(max_triangles * 3);
    add_triangle(i0, i1, i2, kNone, kNone, kNone);

    auto same = [&](std::uint32_t l, std::uint32_t r) {
      return pts[l].x == pts[r].x && pts[l].y == pts[r].y;
    };
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const std::uint32_t i = ids[k];
      if (k > 0 && same(i, ids[k - 1])) continue;
      if (same(i, i0) || same(i, i1) || same(i, i2)) continue;

      // A hull vertex near i's direction, then the first edge that i sees.
      const std::size_t key = hash_key(pts[i].x, pts[i].y);
      std::uint32_t start = kNone;
      for (std::size_t j = 0; j < hash_size; ++j) {
        start = hull_hash[(key + j) % hash_size];
        if (start != kNone && start != hull_next[start]) break;
      }
      start = hull_prev[start];
      std::uint32_t e = start, q;
      while (q = hull_next[e], !visible(i, e, q)) {
        e = q;
        if (e == start) {
          e = kNone;
          break;
        }
      }
      if (e == kNone) {
        // Not strictly outside: ties in the distance order can put a point
        // exactly on a hull edge.
        if (!split_hull_edge(i)) insert_inside(i);
        continue;
      }

      std::uint32_t t = add_triangle(e, i, hull_next[e], kNone, kNone, hull_tri[e]);
      hull_tri[i] = legalize(t + 2);
      hull_tri[e] = t;

      std::uint32_t nn = hull_next[e];
      while (q = hull_next[nn], visible(i, nn, q)) {
        t = add_triangle(nn, i, q, hull_tri[i], kNone, hull_tri[nn]);
        hull_tri[i] = legalize(t + 2);
        hull_next[nn] = nn;  // removed from the hull
        nn = q;
      }
      if (e == start) {
        while (q = hull_prev[e], visible(i, q, e)) {
          t = add_triangle(q, i, e, kNone, hull_tri[e], hull_tri[q]);
          legalize(t + 2);
          hull_tri[q] = t;
          hull_next[e] = e;
          e = q;
        }
      }
      hull_start = hull_prev[i] = e;
      hull_next[e] = hull_prev[nn] = i;
      hull_next[i] = nn;
      hull_hash[hash_key(pts[i].x, pts[i].y)] = i;
      hull_hash[hash_key(pts[e].x, pts[e].y)] = e;
    }
  }
};

}  // namespace

Triangulation triangulate(const std::vector<Point>& points) {
  Builder b(points);
  b.run();
  return std::move(b.out);
}

Triangulation triangulate(const std::vector<Point>& points, std::vector<std::uint32_t>& order) {
  Builder b(points);
  b.order = &order;
  b.run();
  return std::move(b.out);
}

}  // namespace delaunay
