#include <algorithm>
#include <cmath>
#include <limits>

#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/geom/voronoi_seed.h"
#include "zarvik-trace/points/points.h"

namespace points {

namespace {
// floor to a signed 64-bit index, saturating; NaN is 0.
std::int64_t floor_index(double v) {
  if (std::isnan(v)) return 0;
  const double fl = std::floor(v);
  if (fl <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  if (fl >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(fl);
}
}  // namespace

kv::Result<std::vector<Point>> stipple_points(const halftone::DarknessField& field,
                                              const halftone::HalftoneOptions& opts) {
  double sum = 0;
  for (double v : field.values) sum += v;
  const double mean = sum / (field.values.empty() ? 1.0 : static_cast<double>(field.values.size()));
  if (!(mean > 1e-6)) return kv::fail(too_uniform);
  const double budget_f = std::min(opts.count / mean * 4, 40'000'000.0);
  const auto budget = static_cast<std::uint64_t>(budget_f);
  auto gen = rng::Pcg32::from_seed(opts.rng_seed);
  const double w = field.width, h = field.height;
  std::vector<Point> pts;
  for (std::uint64_t tried = 0; pts.size() < opts.count && tried < budget; ++tried) {
    const double x = gen.next_f64() * w;
    const double y = gen.next_f64() * h;
    const double u = gen.next_f64();
    const std::int64_t i = floor_index(x), j = floor_index(y);
    if (i < 0 || j < 0 || i >= field.width || j >= field.height) continue;
    if (u < field.values[static_cast<std::size_t>(j) * field.width + static_cast<std::size_t>(i)]) pts.push_back({x, y});
  }
  if (pts.size() < 3) return kv::fail(too_uniform);
  if (opts.relax == 0) return pts;
  return voronoi::relax_weighted(pts, {0, 0, w, h}, opts.relax, 1.0,
                                 [&](double x, double y) { return halftone::darkness_at(field, x, y); });
}

kv::Result<halftone::StrokePath> stipple(const halftone::PatternInput& in) {
  KV_TRY(auto pts, stipple_points(in.field, in.opts));
  const double base = std::max(in.opts.dot_size * in.work_scale, 0.3);
  const auto& f = in.field;
  halftone::StrokePath rec;
  for (const Point& p : pts) {
    const std::int64_t i = floor_index(p.x), j = floor_index(p.y);
    const bool inside = i >= 0 && j >= 0 && i < f.width && j < f.height;
    const double t = inside ? f.values[static_cast<std::size_t>(j) * f.width + static_cast<std::size_t>(i)] : 0;
    const double r = base * (0.6 * t + 0.4);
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
