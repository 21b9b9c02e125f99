/*
 * Blurs a darkness field, takes its gradient, and derives from that the angle a stroke should take
 * at a point. direction_field smooths the values with three rounds of box5 over rows and columns,
 * then stores central differences per pixel. field_angle looks one pixel up and blends the
 * direction along the tone edge with a base angle.
 */
#include "zarvik-trace/flow/direction.h"

#include <algorithm>
#include <cmath>

#include "zarvik-core/base/numeric.h"

namespace flow {

namespace {

// Five-tap running mean along `count` lines of `len` values, `step` apart
// within a line and `line_step` between lines; reads `in`, writes `out`.
void box5(const std::vector<double>& in, std::vector<double>& out, std::size_t count, std::size_t len,
          std::size_t step, std::size_t line_step) {
  for (std::size_t l = 0; l < count; ++l) {
    const std::size_t base = l * line_step;
    auto at = [&](std::size_t k) { return in[base + std::min(k, len - 1) * step]; };
    // The taps at -2 and -1 clamp to value 0, hence its three copies. Each move adds tap x + 3 and
    // drops tap x - 2, read again from `in`, so `in` and `out` must be different vectors.
    double sum = (at(0) + at(0)) + ((at(1) + at(0)) + at(2));
    for (std::size_t x = 0; x < len; ++x) {
      out[base + x * step] = sum / 5;
      sum += at(x + 3) - at(x >= 2 ? x - 2 : 0);
    }
  }
}

}  // namespace

DirectionField direction_field(const halftone::DarknessField& field) {
  const std::size_t w = std::max<std::size_t>(field.width, 1), h = std::max<std::size_t>(field.height, 1);
  DirectionField out;
  out.width = w;
  out.height = h;
  std::vector<double> b = field.values;
  b.resize(w * h, 0.0);
  std::vector<double> t(b.size());
  for (int pass = 0; pass < 3; ++pass) {
    box5(b, t, h, w, 1, w);
    box5(t, b, w, h, w, 1);
  }
  out.gx.resize(b.size());
  out.gy.resize(b.size());
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t up = y > 0 ? y - 1 : 0, down = std::min(y + 1, h - 1);
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t left = x > 0 ? x - 1 : 0, right = std::min(x + 1, w - 1);
      out.gx[y * w + x] = (b[y * w + right] - b[y * w + left]) * 0.5;
      out.gy[y * w + x] = (b[down * w + x] - b[up * w + x]) * 0.5;
    }
  }
  return out;
}

double field_angle(const DirectionField& dirs, double x, double y, double base, double edge_power) {
  if (!(edge_power > 0)) return base;
  auto pixel = [](double v, std::uint64_t size) {
    const auto i = kv::saturate_cast<std::int64_t>(std::floor(v));
    return static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(size) - 1));
  };
  const std::size_t k = pixel(y, dirs.height) * dirs.width + pixel(x, dirs.width);
  const double gx = dirs.gx[k], gy = dirs.gy[k];
  const double m = std::sqrt(gx * gx + gy * gy);
  double ex = 0, ey = 0;
  if (!(m < 1e-12)) {
    const double e = std::atan2(gy, gx) + 1.5707963267948966;
    const double s = std::min(m / 0.03, 1.0);
    // Doubled angles make opposite directions equal, since a stroke has no head or tail; the final
    // halving undoes it. With base 0, edge_power 0.5 and a strong horizontal gradient, the edge
    // vector is (-1, 0), the blend cancels to almost nothing and base is returned.
    ex = s * std::cos(2 * e);
    ey = s * std::sin(2 * e);
  }
  const double vx = (1 - edge_power) * std::cos(2 * base) + edge_power * ex;
  const double vy = (1 - edge_power) * std::sin(2 * base) + edge_power * ey;
  if (std::sqrt(vx * vx + vy * vy) < 1e-9) return base;
  return std::atan2(vy, vx) / 2;
}

}  // namespace flow
