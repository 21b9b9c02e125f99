#include "zarvik-core/geom/voronoi.h"

#include <algorithm>
#include "zarvik-core/base/float_bits.h"
#include "zarvik-core/base/trig.h"
#include <cmath>
#include <cstdint>
#include <limits>

#include "zarvik-core/geom/delaunay.h"

namespace voronoi {
namespace {

// sqrt is correctly rounded everywhere, so the engine and the native build
// agree on which points count as one.
inline double distance(Point a, Point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The same answer as comparing distance() with kSamePoint; squares clearly
// above its square skip the square root.
inline bool same_point(Point a, Point b) {
  const double dx = a.x - b.x, dy = a.y - b.y, s = dx * dx + dy * dy;
  if (s > 1.01 * kSamePoint * kSamePoint) return false;
  return std::sqrt(s) <= kSamePoint;
}

// The total order of doubles as a signed integer key.
inline std::int64_t total_order_key(double v) {
  auto bits = static_cast<std::int64_t>(kv::float_bits(v));
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

// Where a direction lies on the way round from -pi to pi, the order atan2
// gives, as a number in [0, 4] growing with the angle (at least as fast: two
// directions that differ here by d differ in angle by more than d). NaN for
// a direction too short or too long to place this way.
inline double turn_of(double dx, double dy) {
  const double s = std::fabs(dx) + std::fabs(dy);
  if (!(s > 1e-280) || !(s < 1e280)) return std::numeric_limits<double>::quiet_NaN();
  if (dy == 0.0 && dx < 0.0) return std::signbit(dy) ? 0.0 : 4.0;  // atan2 gives -pi or pi
  if (dy < 0.0 || (dy == 0.0 && dx > 0.0 && std::signbit(dy))) return dx <= 0.0 ? -dy / s : 1.0 + dx / s;
  return dx >= 0.0 ? 2.0 + dy / s : 3.0 - dx / s;
}

// Turns closer than this are ordered by atan2 itself; farther apart the
// turn's order is atan2's, whose error is below 1e-15.
constexpr double kTurnMargin = 1e-9;

double shoelace(const Polygon& p) {
  double sum = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point a = p[i], b = p[(i + 1) % p.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

std::vector<Point> distinct_sites_plain(const std::vector<Point>& finite) {
  std::vector<Point> kept;
  for (const Point& p : finite) {
    bool duplicate = false;
    for (const Point& k : kept) {
      if (same_point(p, k)) {
        duplicate = true;
        break;
      }
    }
    if (!duplicate) kept.push_back(p);
  }
  return kept;
}

}  // namespace

// Same result as comparing each seed with every site kept before it, but a
// grid of cells at least 2e-6 wide means only the 3 x 3 neighbouring cells
// can hold a site within 1e-6.
std::vector<Point> distinct_sites(const std::vector<Point>& seeds) {
  std::vector<Point> finite;
  finite.reserve(seeds.size());
  double minx = std::numeric_limits<double>::infinity(), miny = minx, maxx = -minx, maxy = -minx;
  for (const Point& p : seeds) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    finite.push_back(p);
    minx = std::min(minx, p.x);
    miny = std::min(miny, p.y);
    maxx = std::max(maxx, p.x);
    maxy = std::max(maxy, p.y);
  }
  const double ex = maxx - minx, ey = maxy - miny;
  if (finite.size() < 32 || !std::isfinite(ex) || !std::isfinite(ey))
    return distinct_sites_plain(finite);

  const double n = static_cast<double>(finite.size());
  const double cell = std::max(2.0 * kSamePoint, std::max(ex, ey) / std::sqrt(n));
  const auto kx = static_cast<std::size_t>(ex / cell) + 1;
  const auto ky = static_cast<std::size_t>(ey / cell) + 1;
  auto index = [cell](double v, double lo, std::size_t k) {
    const auto i = static_cast<std::size_t>(std::max(0.0, std::floor((v - lo) / cell)));
    return std::min(i, k - 1);
  };
  constexpr std::uint32_t kEnd = 0xffffffffu;
  std::vector<std::uint32_t> head(kx * ky, kEnd), next;
  std::vector<Point> kept;
  for (const Point& p : finite) {
    const std::size_t i = index(p.x, minx, kx), j = index(p.y, miny, ky);
    bool duplicate = false;
    for (std::size_t gi = (i == 0 ? 0 : i - 1); gi <= std::min(i + 1, kx - 1) && !duplicate; ++gi)
      for (std::size_t gj = (j == 0 ? 0 : j - 1); gj <= std::min(j + 1, ky - 1) && !duplicate;
           ++gj)
        for (std::uint32_t at = head[gi * ky + gj]; at != kEnd; at = next[at])
          if (same_point(p, kept[at])) {
            duplicate = true;
            break;
          }
    if (duplicate) continue;
    next.push_back(head[i * ky + j]);
    head[i * ky + j] = static_cast<std::uint32_t>(kept.size());
    kept.push_back(p);
  }
  return kept;
}

Point circumcentre(Point a, Point b, Point c) {
  const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  if (std::fabs(d) < 1e-12) return {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
  const double la = a.x * a.x + a.y * a.y, lb = b.x * b.x + b.y * b.y, lc = c.x * c.x + c.y * c.y;
  return {(la * (b.y - c.y) + lb * (c.y - a.y) + lc * (a.y - b.y)) / d,
          (la * (c.x - b.x) + lb * (a.x - c.x) + lc * (b.x - a.x)) / d};
}

namespace {

VoronoiDiagram diagram_of(const std::vector<Point>& seeds, const Rect& bounds, bool with_edges,
                          DiagramMemory* memory) {
  VoronoiDiagram out;
  out.sites = distinct_sites(seeds);
  const std::size_t n = out.sites.size();
  if (n < 3) return out;

  // Four far frame points close every site's fan of triangles.
  const double cx = (bounds.x0 + bounds.x1) / 2.0, cy = (bounds.y0 + bounds.y1) / 2.0;
  const double g = 8.0 * std::max(distance({bounds.x0, bounds.y0}, {bounds.x1, bounds.y1}) / 2.0, 1.0);
  std::vector<delaunay::Point> pts;
  pts.reserve(n + 4);
  for (const Point& s : out.sites) pts.push_back({s.x, s.y});
  pts.push_back({cx - g, cy - g});
  pts.push_back({cx + g, cy - g});
  pts.push_back({cx + g, cy + g});
  pts.push_back({cx - g, cy + g});
  const delaunay::Triangulation tri =
      memory ? delaunay::triangulate(pts, memory->sweep_order) : delaunay::triangulate(pts);
  const std::size_t tcount = tri.triangle_count();
  if (tcount == 0) return out;

  auto corner = [&](std::size_t e) {
    const auto& p = pts[tri.triangles[e]];
    return Point{p.x, p.y};
  };
  std::vector<Point> centres(tcount);
  for (std::size_t t = 0; t < tcount; ++t)
    centres[t] = circumcentre(corner(3 * t), corner(3 * t + 1), corner(3 * t + 2));

  // Incident triangles of every point, in ascending triangle order.
  std::vector<std::uint32_t> first(pts.size() + 1, 0), incident(tri.triangles.size());
  for (auto v : tri.triangles) ++first[v + 1];
  for (std::size_t i = 0; i < pts.size(); ++i) first[i + 1] += first[i];
  {
    std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
    for (std::size_t e = 0; e < tri.triangles.size(); ++e)
      incident[fill[tri.triangles[e]]++] = static_cast<std::uint32_t>(e / 3);
  }

  out.cells.resize(n);
  // Corners go round the site in the order of atan2 of their direction, ties
  // in triangle order. The cheap turn decides wherever it can; atan2 is taken
  // only for corners whose turns nearly tie.
  struct Around {
    double dx, dy, turn;
    std::uint32_t order;
    bool keyed;
    std::int64_t key;
    Point p;
  };
  auto key_of = [](Around& a) {
    if (!a.keyed) a.key = total_order_key(trig::atan2(a.dy, a.dx)), a.keyed = true;
    return a.key;
  };
  auto before = [&key_of](Around& a, Around& b) {
    if (std::fabs(a.turn - b.turn) > kTurnMargin) return a.turn < b.turn;  // false for NaN
    const std::int64_t ka = key_of(a), kb = key_of(b);
    return ka < kb || (ka == kb && a.order < b.order);
  };
  std::vector<Around> around;
  Polygon fan;
  for (std::size_t s = 0; s < n; ++s) {
    const Point site = out.sites[s];
    around.clear();
    for (std::uint32_t k = first[s]; k < first[s + 1]; ++k) {
      const Point c = centres[incident[k]];
      const double dx = c.x - site.x, dy = c.y - site.y;
      around.push_back({dx, dy, turn_of(dx, dy), k, false, 0, c});
    }
    for (std::size_t i = 1; i < around.size(); ++i) {
      Around moving = around[i];
      std::size_t j = i;
      for (; j > 0 && before(moving, around[j - 1]); --j) around[j] = around[j - 1];
      around[j] = moving;
    }
    fan.clear();
    for (const Around& a : around)
      if (fan.empty() || !same_point(a.p, fan.back())) fan.push_back(a.p);
    if (fan.size() >= 3) out.cells[s] = clip_to_rect(fan, bounds);
  }
  if (!with_edges) return out;

  for (std::uint32_t e = 0; e < tri.halfedges.size(); ++e) {
    const std::uint32_t o = tri.halfedges[e];
    if (o == delaunay::kNoEdge || e >= o) continue;
    const std::uint32_t a = tri.triangles[e], b = tri.triangles[delaunay::next(e)];
    if (a >= n || b >= n) continue;
    const Point ca = centres[e / 3], cb = centres[o / 3];
    if (auto s = clip_segment(ca.x, ca.y, cb.x, cb.y, bounds)) out.voronoi_edges.push_back(*s);
    const Point sa = out.sites[a], sb = out.sites[b];
    if (auto s = clip_segment(sa.x, sa.y, sb.x, sb.y, bounds)) out.delaunay_edges.push_back(*s);
  }
  return out;
}

}  // namespace

VoronoiDiagram voronoi_cells(const std::vector<Point>& seeds, const Rect& bounds, bool with_edges) {
  return diagram_of(seeds, bounds, with_edges, nullptr);
}

VoronoiDiagram voronoi_cells(const std::vector<Point>& seeds, const Rect& bounds, bool with_edges,
                             DiagramMemory& memory) {
  return diagram_of(seeds, bounds, with_edges, &memory);
}

double polygon_area(const Polygon& polygon) {
  if (polygon.size() < 3) return 0.0;
  return std::fabs(shoelace(polygon)) / 2.0;
}

std::optional<Point> polygon_centroid(const Polygon& p) {
  if (p.size() < 3) return std::nullopt;
  double a2 = 0.0, sx = 0.0, sy = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point a = p[i], b = p[(i + 1) % p.size()];
    const double cross = a.x * b.y - b.x * a.y;
    a2 += cross;
    sx += (a.x + b.x) * cross;
    sy += (a.y + b.y) * cross;
  }
  if (std::fabs(a2) < 1e-12) return std::nullopt;
  return Point{sx / (3.0 * a2), sy / (3.0 * a2)};
}

std::optional<Point> weighted_centroid(const Polygon& p, double step,
                                       const std::function<double(double, double)>& weight) {
  if (p.size() < 3) return std::nullopt;
  double ymin = std::numeric_limits<double>::infinity(), ymax = -ymin;
  for (const Point& v : p) {
    if (std::isnan(v.y)) continue;
    ymin = std::min(ymin, v.y);
    ymax = std::max(ymax, v.y);
  }
  double total = 0.0, sx = 0.0, sy = 0.0;
  // Rows and samples are counted, not accumulated, so a step below the
  // coordinates' resolution still ends.
  for (double row = 0.5;; row += 1.0) {
    const double y = ymin + row * step;
    if (!(y < ymax)) break;
    double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const Point a = p[i], b = p[(i + 1) % p.size()];
      if ((y < a.y) == (y < b.y)) continue;
      const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
    }
    if (!(xmin <= xmax)) continue;
    for (double col = 0.5;; col += 1.0) {
      const double x = xmin + col * step;
      if (!(x < xmax)) break;
      double w = weight(x, y);
      if (std::isnan(w) || w < 0.0) w = 0.0;
      if (w > 0.0) {
        total += w;
        sx += w * x;
        sy += w * y;
      }
    }
  }
  if (!(total > 0.0)) return std::nullopt;
  return Point{sx / total, sy / total};
}

Polygon clip_half_plane(const Polygon& polygon, double nx, double ny, double c) {
  Polygon out;
  out.reserve(polygon.size() + 1);
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point e = polygon[i], f = polygon[(i + 1) % n];
    const double g = nx * e.x + ny * e.y - c, h = nx * f.x + ny * f.y - c;
    const bool e_in = g >= 0.0, f_in = h >= 0.0;  // NaN is outside
    auto crossing = [&] {
      const double t = g / (g - h);
      Point p{e.x + (f.x - e.x) * t, e.y + (f.y - e.y) * t};
      // On an axis-parallel line the crossing lies on it exactly, so clipped
      // vertices never stray outside the rectangle by a rounding error.
      if (ny == 0.0 && (nx == 1.0 || nx == -1.0)) p.x = c / nx;
      if (nx == 0.0 && (ny == 1.0 || ny == -1.0)) p.y = c / ny;
      return p;
    };
    if (e_in) {
      out.push_back(e);
      if (h < 0.0) out.push_back(crossing());
    } else if (f_in) {
      out.push_back(crossing());
    }
  }
  return out;
}

Polygon clean_polygon(const Polygon& polygon) {
  if (polygon.size() < 3) return {};
  Polygon out;
  out.reserve(polygon.size());
  for (const Point& p : polygon)
    if (out.empty() || !same_point(p, out.back())) out.push_back(p);
  if (out.size() > 1 && same_point(out.back(), out.front())) out.pop_back();
  if (out.size() <= 2 || !(std::fabs(shoelace(out)) / 2.0 >= 1e-9)) return {};
  return out;
}

Polygon clip_to_rect(const Polygon& polygon, const Rect& r) {
  if (polygon.size() < 3) return {};
  // A polygon of finite vertices wholly inside passes every half-plane
  // unchanged; anything else takes the clipping path.
  const bool within = std::all_of(polygon.begin(), polygon.end(), [&r](const Point& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && v.x >= r.x0 && v.x <= r.x1 && v.y >= r.y0 &&
           v.y <= r.y1;
  });
  if (within) return clean_polygon(polygon);
  const double planes[4][3] = {{1, 0, r.x0}, {-1, 0, -r.x1}, {0, 1, r.y0}, {0, -1, -r.y1}};
  Polygon p = polygon;
  for (const auto& pl : planes) {
    p = clip_half_plane(p, pl[0], pl[1], pl[2]);
    if (p.size() < 3) return {};
  }
  return clean_polygon(p);
}

std::optional<Segment> clip_segment(double ax, double ay, double bx, double by, const Rect& r) {
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
    return std::nullopt;
  const double dx = bx - ax, dy = by - ay;
  double t0 = 0.0, t1 = 1.0;
  const double pq[4][2] = {{-dx, ax - r.x0}, {dx, r.x1 - ax}, {-dy, ay - r.y0}, {dy, r.y1 - ay}};
  for (const auto& [p, q] : pq) {
    if (p == 0.0) {
      if (q < 0.0) return std::nullopt;
      continue;
    }
    const double t = q / p;
    if (p < 0.0) {
      if (t > t1) return std::nullopt;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return std::nullopt;
      t1 = std::min(t1, t);
    }
  }
  if (t0 >= t1) return std::nullopt;
  const Segment s{ax + t0 * dx, ay + t0 * dy, ax + t1 * dx, ay + t1 * dy};
  const double lx = s.x2 - s.x1, ly = s.y2 - s.y1;
  if (!(std::sqrt(lx * lx + ly * ly) > kSamePoint)) return std::nullopt;
  return s;
}

Polygon inset_polygon(const Polygon& polygon, double d) {
  if (polygon.size() < 3 || !(d > 0.0)) return polygon;
  const double s = shoelace(polygon) > 0.0 ? 1.0 : -1.0;
  Polygon work = polygon;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = polygon[i], b = polygon[(i + 1) % n];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len = std::sqrt(ex * ex + ey * ey);
    if (len < 1e-12) continue;
    const double nx = s * -ey / len, ny = s * ex / len;
    work = clip_half_plane(work, nx, ny, nx * a.x + ny * a.y + d);
    if (work.size() < 3) return {};
  }
  return clean_polygon(work);
}

}  // namespace voronoi
