/*
 * Turns the document's objects into solids and writes them as one binary STL. Each object's path
 * is flattened into closed rings in millimetres, the rings are sorted into outlines and holes, and
 * each outline with its holes is raised from z = 0 to the object's depth. The triangles of all
 * objects gather in one list before any bytes are written, because the file states their count
 * ahead of them.
 */
#include "zarvik-editor/io/stl_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/earcut.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/io/export_frame.h"

namespace exports {
namespace {

constexpr double kStlFlatten = 0.05;
// Compared before the scaling to millimetres, so in the path's own units.
constexpr double kSamePoint = 1e-9;
constexpr double kMinRingArea = 1e-9;
constexpr std::size_t kMaxRingPoints = 1048576;
// 96 px make an inch, so 96 px become 25.4 mm.
constexpr double kMmPerPx = 25.4 / 96;

using Ring = std::vector<curve::Point>;
using Vec3 = std::array<double, 3>;

struct Triangle {
  Vec3 a, b, c;
};

// Even-odd test: counts the edges crossed to the right of p. The one-sided comparison of y counts
// a corner shared by two edges once and skips level edges, which would divide by zero.
bool inside(const Ring& ring, curve::Point p) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const curve::Point& a = ring[i];
    const curve::Point& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// The object's usable closed rings, in millimetres with y up.
std::vector<Ring> object_rings(const model::Object& o) {
  std::vector<Ring> rings;
  for (curve::Polyline& poly : curve::flatten_polylines(object_paths::world_path(o), kStlFlatten)) {
    if (!poly.closed) continue;
    Ring ring;
    // Repeated points are dropped here and across the seam below, so no wall gets zero width.
    for (const curve::Point& p : poly.points)
      if (ring.empty() || curve::distance(ring.back(), p) > kSamePoint) ring.push_back(p);
    while (ring.size() > 1 && curve::distance(ring.back(), ring.front()) <= kSamePoint) ring.pop_back();
    if (ring.size() < 3 || ring.size() > kMaxRingPoints) continue;
    // Flipping y also reverses the direction of the ring; add_solid sets the directions
    // afterwards.
    for (curve::Point& p : ring) p = {p.x * kMmPerPx, -p.y * kMmPerPx};
    // The area is scaled back to square pixels for the limit. Written as a negated test, it also
    // drops a ring whose area is NaN.
    if (!(std::fabs(earcut::signed_area2(ring)) / 2 / (kMmPerPx * kMmPerPx) > kMinRingArea)) continue;
    rings.push_back(std::move(ring));
  }
  return rings;
}

// Takes the rings by value because it reverses some of them. Only a ring's first point is tested
// for nesting, which presumes that rings do not cross.
void add_solid(std::vector<Triangle>& out, std::vector<Ring> rings, double depth_mm) {
  const std::size_t n = rings.size();
  std::vector<bool> hole(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    int count = 0;
    for (std::size_t j = 0; j < n; ++j)
      if (j != i && inside(rings[j], rings[i].front())) ++count;
    // A ring inside one other is a hole; one inside two is an island and solid again.
    hole[i] = count % 2 == 1;
  }
  std::vector<std::vector<std::size_t>> holes_of(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!hole[i]) continue;
    // The smallest solid ring around a hole owns it: a hole in an island belongs to the island,
    // not to the outer shape that also surrounds it.
    std::size_t best = n;
    double best_area = INFINITY;
    for (std::size_t j = 0; j < n; ++j) {
      if (hole[j] || !inside(rings[j], rings[i].front())) continue;
      const double a = std::fabs(earcut::signed_area2(rings[j]));
      if (a < best_area) best_area = a, best = j;
    }
    if (best < n) holes_of[best].push_back(i);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const bool ccw = earcut::signed_area2(rings[i]) > 0;
    // Makes outlines counterclockwise and holes clockwise, which the walls below rely on to face
    // away from the material.
    if (ccw == hole[i]) std::reverse(rings[i].begin(), rings[i].end());
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (hole[i]) continue;
    std::vector<Ring> polygon{rings[i]};
    for (std::size_t h : holes_of[i]) polygon.push_back(rings[h]);
    // Joined in the same order as polygon, since the triangle indices run on from one ring to the
    // next.
    std::vector<curve::Point> points;
    for (const Ring& r : polygon) points.insert(points.end(), r.begin(), r.end());
    const std::vector<std::uint32_t> tris = earcut::triangulate(polygon);
    auto top = [&](std::uint32_t k) { return Vec3{points[k].x, points[k].y, depth_mm}; };
    auto bottom = [&](std::uint32_t k) { return Vec3{points[k].x, points[k].y, 0.0}; };
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      out.push_back({top(tris[t]), top(tris[t + 1]), top(tris[t + 2])});
      // The corners go in the opposite order to the top's, so this face points the other way.
      out.push_back({bottom(tris[t + 2]), bottom(tris[t + 1]), bottom(tris[t])});
    }
    for (const Ring& r : polygon)
      for (std::size_t k = 0; k < r.size(); ++k) {
        const curve::Point& p = r[k];
        const curve::Point& q = r[(k + 1) % r.size()];
        const Vec3 b0{p.x, p.y, 0}, b1{q.x, q.y, 0}, t0{p.x, p.y, depth_mm}, t1{q.x, q.y, depth_mm};
        // For an outline edge from (0,0) to (1,0) the normal comes out along -y, away from the
        // material above the edge.
        out.push_back({b0, b1, t1});
        out.push_back({b0, t1, t0});
      }
  }
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Lowest byte first, as STL requires: 258 is written as 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_f32(std::vector<std::uint8_t>& out, double v) {
  const float f = static_cast<float>(v);
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  put_u32(out, bits);
}

Vec3 normal(const Triangle& t) {
  const Vec3 u{t.b[0] - t.a[0], t.b[1] - t.a[1], t.b[2] - t.a[2]};
  const Vec3 v{t.c[0] - t.a[0], t.c[1] - t.a[1], t.c[2] - t.a[2]};
  const Vec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A triangle without area has no direction and gets a zero normal instead of a division by zero.
  if (!(len > 1e-12)) return {0, 0, 0};
  return {n[0] / len, n[1] / len, n[2] / len};
}

}  // namespace

std::vector<std::uint8_t> write_stl(const model::Document& doc, double depth) {
  if (!(std::isfinite(depth) && depth > 0)) depth = kDefaultStlDepth;
  std::vector<Triangle> tris;
  for_each_written(doc, [&](const model::Object& o) {
    const double own = o.extrude ? o.extrude->depth : depth;
    // An object whose own depth is unusable is left out; it does not fall back to the shared
    // depth.
    if (!(std::isfinite(own) && own > 0)) return;
    add_solid(tris, object_rings(o), own * kMmPerPx);
  });
  std::vector<std::uint8_t> out(80, 0);
  static constexpr char kHeader[] = "Korvantile binary STL";
  std::memcpy(out.data(), kHeader, sizeof kHeader - 1);
  // 80 header bytes, 4 for the count and 50 per triangle: twelve floats and two attribute bytes.
  // One triangle makes 134 bytes.
  out.reserve(84 + 50 * tris.size());
  put_u32(out, static_cast<std::uint32_t>(tris.size()));
  for (const Triangle& t : tris) {
    for (double v : normal(t)) put_f32(out, v);
    for (const Vec3* p : {&t.a, &t.b, &t.c})
      for (double v : *p) put_f32(out, v);
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

std::vector<std::uint8_t> to_stl(const model::Document& doc, const std::vector<std::uint64_t>& ids, double depth) {
  return write_stl(export_document(doc, ids), depth);
}

}  // namespace exports
