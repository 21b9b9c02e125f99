#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "zarvik-core/geom/path.h"

namespace path {
namespace {

using model::Anchor;
using model::SubPath;

// Flattened outline of a subpath, for orientation and nesting.
std::vector<model::Point> outline(const SubPath& s) {
  std::vector<model::Point> pts;
  const std::size_t n = s.anchors.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Anchor& a = s.anchors[i];
    pts.push_back(a.point);
    const Anchor& b = s.anchors[(i + 1) % n];
    if (i + 1 == n && !s.closed) break;
    if (a.handle_out || b.handle_in) {
      const model::Point p0 = a.point, p1 = a.handle_out.value_or(a.point), p2 = b.handle_in.value_or(b.point),
                         p3 = b.point;
      for (int k = 1; k < 8; ++k) {
        const double t = k / 8.0, u = 1 - t;
        pts.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                       u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
      }
    }
  }
  return pts;
}

double signed_area(const std::vector<model::Point>& pts) {
  double a = 0;
  for (std::size_t i = 0, n = pts.size(); i < n; ++i) {
    const auto& p = pts[i];
    const auto& q = pts[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

bool inside(const std::vector<model::Point>& poly, model::Point p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto& a = poly[i];
    const auto& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

void reverse(SubPath& s) {
  std::reverse(s.anchors.begin(), s.anchors.end());
  for (auto& a : s.anchors) std::swap(a.handle_in, a.handle_out);
}

struct Ring {
  std::vector<model::Point> pts;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Candidate rings looked at and their points tested, all subpaths together:
// enough for thousands of nested or overlapping subpaths, and a bound on a
// path of countless subpaths piled on one another.
constexpr std::uint64_t kMaxWork = 50'000'000;

}  // namespace

void orient_even_odd(std::vector<SubPath>& subs) {
  std::vector<Ring> rings(subs.size());
  for (std::size_t i = 0; i < subs.size(); ++i) {
    Ring& r = rings[i];
    r.pts = outline(subs[i]);
    if (r.pts.empty()) continue;
    r.x0 = r.x1 = r.pts[0].x;
    r.y0 = r.y1 = r.pts[0].y;
    for (const auto& p : r.pts) {
      r.x0 = std::min(r.x0, p.x), r.x1 = std::max(r.x1, p.x);
      r.y0 = std::min(r.y0, p.y), r.y1 = std::max(r.y1, p.y);
    }
  }
  // The rings that can hold a point are among those starting left of it.
  std::vector<std::size_t> by_left;
  for (std::size_t i = 0; i < rings.size(); ++i)
    if (rings[i].pts.size() >= 3) by_left.push_back(i);
  std::sort(by_left.begin(), by_left.end(), [&](std::size_t a, std::size_t b) { return rings[a].x0 < rings[b].x0; });
  // The furthest right any of the first k rings reaches: walking back from
  // the last ring that starts left of a point, the walk ends where none of
  // the rings before can reach it.
  std::vector<double> reach(by_left.size());
  for (std::size_t k = 0; k < by_left.size(); ++k)
    reach[k] = k == 0 ? rings[by_left[0]].x1 : std::max(reach[k - 1], rings[by_left[k]].x1);
  std::uint64_t work = 0;
  for (std::size_t i : by_left) {
    const model::Point p = rings[i].pts[0];
    const auto after = std::upper_bound(by_left.begin(), by_left.end(), p.x,
                                        [&](double x, std::size_t j) { return x < rings[j].x0; });
    int depth = 0;
    for (std::size_t k = static_cast<std::size_t>(after - by_left.begin()); k-- > 0 && reach[k] >= p.x;) {
      const std::size_t j = by_left[k];
      const Ring& r = rings[j];
      if (++work > kMaxWork) return;
      if (j == i || p.x > r.x1 || p.y < r.y0 || p.y > r.y1) continue;
      work += r.pts.size();
      if (inside(r.pts, p)) ++depth;
    }
    const bool positive = signed_area(rings[i].pts) >= 0;
    if (positive != (depth % 2 == 0)) reverse(subs[i]);
  }
}

}  // namespace path
