/*
 * Reworks a polyline for a blade that trails its holder by b, and runs on by c past the start of a
 * closed shape. Each leg gets a unit direction, its ends are offset by b along it, and sharp
 * corners are bridged by an arc round the corner point. Input that cannot be worked on comes back
 * as it was.
 */
#include "zarvik-plot/blade.h"

#include <cmath>
#include <cstdint>

#include "zarvik-core/base/numeric.h"

namespace blade {
namespace {

double turn_angle(Point a, Point b) {
  // Signed, from -pi to pi: turning from (1, 0) to (0, 1) gives +pi/2.
  return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

}  // namespace

std::vector<Point> dedupe_points(std::span<const Point> points) {
  std::vector<Point> out;
  out.reserve(points.size());
  for (const Point& p : points) {
    // Measured from the last kept point, so many tiny steps still yield a point once they add up.
    if (!out.empty() && curve::distance(out.back(), p) <= kDuplicate) continue;
    out.push_back(p);
  }
  return out;
}

void swivel_arc(std::vector<Point>& out, Point centre, Point d, double turn, double radius) {
  const auto steps = kv::saturate_cast<std::uint64_t>(std::ceil(std::fabs(turn) / kArcStep));
  if (steps <= 1) return;
  const double a0 = std::atan2(d.y, d.x);
  // Both ends are left to the caller: 3 steps add 2 points.
  for (std::uint64_t j = 1; j < steps; ++j) {
    const double a = a0 + static_cast<double>(j) * turn / static_cast<double>(steps);
    out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
}

std::vector<Point> compensate_blade(std::span<const Point> points, bool closed, double b,
                                    double c) {
  const std::vector<Point> input(points.begin(), points.end());
  if (points.size() < 2) return input;
  if (!(b > kActive) && !(c > kActive)) return input;
  std::vector<Point> p = dedupe_points(points);
  const std::size_t n = p.size();
  if (n < 2) return input;
  std::vector<Point> d(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Point v = p[i + 1] - p[i];
    const double len = curve::hypot(v);
    if (!(len > 0)) return input;
    d[i] = v / len;
  }
  if (b > kActive) {
    std::vector<Point> out;
    out.reserve(n * 2 + 8);
    out.push_back(offset_point(p[0], d[0], b));
    for (std::size_t k = 0; k + 1 < n; ++k) {
      out.push_back(offset_point(p[k + 1], d[k], b));
      if (k + 1 < n - 1) {
        const double turn = turn_angle(d[k], d[k + 1]);
        if (std::fabs(turn) >= kCorner) {
          swivel_arc(out, p[k + 1], d[k], turn, b);
          out.push_back(offset_point(p[k + 1], d[k + 1], b));
        }
      }
    }
    // The last point must already repeat the first, since the last leg is taken as the one
    // arriving at p[0].
    if (closed) {
      const double turn = turn_angle(d[n - 2], d[0]);
      if (std::fabs(turn) >= kCorner) swivel_arc(out, p[0], d[n - 2], turn, b);
      out.push_back(offset_point(p[0], d[0], b));
      if (c > kActive) out.push_back(offset_point(p[0], d[0], b) + d[0] * c);
    }
    return dedupe_points(out);
  }
  if (closed && c > kActive) p.push_back(p[0] + d[0] * c);
  return p;
}

}  // namespace blade
