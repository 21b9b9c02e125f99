/*
 * Scatters points more densely where the image is darker and draws them as round dots.
 * stipple_points tries random positions, keeps one with a chance equal to the darkness there, and
 * may then even the points out by relaxation; the network and tour patterns start from it too.
 * stipple turns the points into closed circles whose radius grows with darkness.
 */
#include <algorithm>

#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/geom/voronoi_seed.h"
#include "zarvik-trace/points/points.h"

namespace points {

kv::Result<std::vector<Point>> stipple_points(const halftone::DarknessField& field,
                                              const halftone::HalftoneOptions& opts) {
  double sum = 0;
  for (double v : field.values) sum += v;
  const double mean = sum / (field.values.empty() ? 1.0 : static_cast<double>(field.values.size()));
  // Written as a negation so that a NaN mean fails too, as does an empty field, whose mean is 0.
  if (!(mean > 1e-6)) return kv::fail(too_uniform);
  // On average about count / mean tries are needed, so this allows four times that, up to 40
  // million: 1000 points at mean 0.25 get 16000 tries.
  const double budget_f = std::min(opts.count / mean * 4, 40'000'000.0);
  const auto budget = static_cast<std::uint64_t>(budget_f);
  auto gen = rng::Pcg32::from_seed(opts.rng_seed);
  const double w = field.width, h = field.height;
  std::vector<Point> pts;
  for (std::uint64_t tried = 0; pts.size() < opts.count && tried < budget; ++tried) {
    const double x = gen.next_f64() * w;
    const double y = gen.next_f64() * h;
    const double u = gen.next_f64();
    // Outside the pixels the darkness is 0, which no draw is below.
    if (u < halftone::darkness_at(field, x, y)) pts.push_back({x, y});
  }
  if (pts.size() < 3) return kv::fail(too_uniform);
  if (opts.relax == 0) return pts;
  return voronoi::relax_weighted(pts, {0, 0, w, h}, opts.relax, 1.0,
                                 [&](double x, double y) { return halftone::darkness_at(field, x, y); });
}

kv::Result<halftone::StrokePath> stipple(const halftone::PatternInput& in) {
  KV_TRY(auto pts, stipple_points(in.field, in.opts));
  const double base = std::max(in.opts.dot_size * in.work_scale, 0.3);
  halftone::StrokePath rec;
  for (const Point& p : pts) {
    const double t = halftone::darkness_at(in.field, p.x, p.y);  // 0 outside: 40 % of the radius
    const double r = base * (0.6 * t + 0.4);
    // k is the handle length with which a cubic curve closely follows a quarter circle of radius
    // r.
    const double k = r * 0.5522847498;
    const double x = p.x, y = p.y;
    curve::BezPath c;
    c.move_to({x + r, y});
    c.curve_to({x + r, y + k}, {x + k, y + r}, {x, y + r});
    c.curve_to({x - k, y + r}, {x - r, y + k}, {x - r, y});
    c.curve_to({x - r, y - k}, {x - k, y - r}, {x, y - r});
    c.curve_to({x + k, y - r}, {x + r, y - k}, {x + r, y});
    c.close_path();
    rec.push_path(c, curve::Affine{});
  }
  return rec;
}

}  // namespace points
