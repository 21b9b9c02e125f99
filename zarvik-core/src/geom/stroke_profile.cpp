/*
 * Builds the outline of a stroke whose width varies along the path. For each subpath with at least
 * two anchors, profile_outline gathers and sorts its width stops, samples the segments into
 * parallel lists of points and widths, and hands both to offset::variable_width_outline. The rings
 * that come back are appended to one result path.
 */
#include "zarvik-core/geom/stroke_profile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/offset.h"

namespace stroke_profile {
namespace {

struct Stop {
  double t;
  double width;
};

// The total order of floats: -0 before +0, NaN after everything (whatever
// its sign bit, so native and engine builds agree).
bool total_less(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return !na && nb;
  if (a == b) return std::signbit(a) && !std::signbit(b);
  return a < b;
}

// Expects stops sorted by t. Outside their range the nearest stop's width holds; inside, it is
// interpolated: stops (0.2, 4) and (0.6, 8) at s = 0.3 give e = 0.25 and width 5.
double width_at(const std::vector<Stop>& stops, double s, double w) {
  if (stops.empty()) return w;
  if (s <= stops.front().t) return stops.front().width;
  if (s >= stops.back().t || stops.size() == 1) return stops.back().width;
  for (std::size_t k = 0; k + 1 < stops.size(); ++k) {
    const Stop& a = stops[k];
    const Stop& b = stops[k + 1];
    if (a.t <= s && s <= b.t) {
      // Two stops at nearly the same t make a step; the guard avoids dividing by zero.
      const double e = std::fabs(b.t - a.t) < 1e-12 ? 0.0 : (s - a.t) / (b.t - a.t);
      return a.width + (b.width - a.width) * e;
    }
  }
  // Reached when a NaN t keeps s from falling in an interval; the plain width is used then.
  return w;
}

model::Point cubic_at(model::Point a, model::Point c1, model::Point c2, model::Point b, double u) {
  const double v = 1 - u;
  auto coord = [&](double pa, double p1, double p2, double pb) {
    // The Bernstein form of the cubic, nested in u; at u = 0 it gives the start point.
    return ((pb * u + 3 * v * p2) * u + 3 * v * v * p1) * u + v * v * v * pa;
  };
  return {coord(a.x, c1.x, c2.x, b.x), coord(a.y, c1.y, c2.y, b.y)};
}

}  // namespace

// About one sample per two units of chord, held between 6 and 48: a chord of 30 gives 15, one of
// 200 gives 48. The upper limit is applied before the cast, so an infinite chord does not reach
// it.
int samples_for(double chord) {
  const double n = std::ceil(std::max(chord, 1.0) * 0.5);
  if (!(n >= 6)) return 6;  // NaN included
  return n > 48 ? 48 : static_cast<int>(n);
}

model::VectorPath profile_outline(const model::VectorPath& path, const model::StrokeProfile& profile, double w) {
  model::VectorPath out;
  for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
    const model::SubPath& sub = path.subpaths[i];
    const std::size_t count = sub.anchors.size();
    if (count < 2) continue;
    std::vector<Stop> stops;
    for (const model::WidthStop& s : profile.stops) {
      // Stops refer to subpaths by their index in the input, so skipped subpaths still count.
      if (s.subpath != i) continue;
      stops.push_back({std::clamp(s.t, 0.0, 1.0), std::max(s.width, 0.0)});
    }
    // Stability matters: stops sharing a t keep the profile's order, which decides which width
    // comes before the step and which after.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return total_less(a.t, b.t); });

    const std::size_t segments = sub.closed ? count : count - 1;
    std::vector<model::Point> points;
    std::vector<double> widths;
    for (std::size_t j = 0; j < segments; ++j) {
      const model::Anchor& A = sub.anchors[j];
      // The modulo joins the last anchor to the first on a closed subpath.
      const model::Anchor& B = sub.anchors[(j + 1) % count];
      const model::Point c1 = A.handle_out.value_or(A.point);
      const model::Point c2 = B.handle_in.value_or(B.point);
      const int n = samples_for(std::sqrt((B.point.x - A.point.x) * (B.point.x - A.point.x) + (B.point.y - A.point.y) * (B.point.y - A.point.y)));
      // The end of the segment is left out because the next one starts there; on a closed subpath
      // the ring's first point serves for the last.
      for (int m = 0; m < n; ++m) {
        const double u = static_cast<double>(m) / n;
        // A segment without handles is a line: sampled evenly along it, so
        // the width grows linearly with distance as the stops say (the cubic
        // through its own end points would bunch the samples at both ends).
        const bool straight = !A.handle_out && !B.handle_in;
        points.push_back(straight ? model::Point{A.point.x + (B.point.x - A.point.x) * u,
                                                 A.point.y + (B.point.y - A.point.y) * u}
                                  : cubic_at(A.point, c1, c2, B.point, u));
        // Position runs by segment count, not by length: halfway along the second of four segments
        // is (1 + 0.5) / 4 = 0.375, however long the segments are.
        widths.push_back(width_at(stops, (static_cast<double>(j) + u) / static_cast<double>(segments), w));
      }
    }
    // An open subpath has no following segment to supply its final point, so it is added here.
    if (!sub.closed) {
      points.push_back(sub.anchors.back().point);
      widths.push_back(width_at(stops, 1.0, w));
    }
    if (points.size() < 2) continue;
    // An empty result adds nothing for this subpath, and the others still go ahead.
    if (auto rings = offset::variable_width_outline(points, widths, sub.closed)) {
      for (model::SubPath& r : *rings) out.subpaths.push_back(std::move(r));
    }
  }
  return out;
}

}  // namespace stroke_profile
