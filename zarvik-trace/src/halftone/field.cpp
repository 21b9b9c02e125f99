/*
 * Builds the darkness field and answers questions about it. integral_images stores the values with
 * running totals of them and of their squares, which lets box_sum give the mean and spread of a
 * rectangle at a cost that does not depend on its size. sample_darkness blends between pixels,
 * while darkness_at reads the single pixel containing the point; both give 0 outside the field.
 */
#include "zarvik-trace/halftone/field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halftone {

DarknessField integral_images(std::vector<double> values, std::uint32_t width, std::uint32_t height) {
  DarknessField f;
  f.width = width;
  f.height = height;
  f.values = std::move(values);
  // One extra row and column of zeros, so an entry holds the total of the pixels above and to the
  // left of it and box_sum needs no special case at the border.
  const std::size_t stride = std::size_t{width} + 1;
  f.sums.assign(stride * (std::size_t{height} + 1), 0.0);
  f.square_sums.assign(f.sums.size(), 0.0);
  for (std::size_t j = 0; j < height; ++j) {
    double r = 0, q = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const double v = f.values[j * width + i];
      r += v;
      q += v * v;
      f.sums[(j + 1) * stride + i + 1] = f.sums[j * stride + i + 1] + r;
      f.square_sums[(j + 1) * stride + i + 1] = f.square_sums[j * stride + i + 1] + q;
    }
  }
  return f;
}

double sample_darkness(const DarknessField& f, double x, double y) {
  // The negated tests also turn NaN away. A field of zero width or height returns here, before
  // `width - 1` is used below.
  if (!(x >= 0) || !(y >= 0) || x >= f.width || y >= f.height) return 0;
  // Pixel centres lie at half units: x = 1.5 reads pixel 1 exactly and x = 2 mixes pixels 1 and 2
  // equally. The clamp holds the edge value over the outer half pixel.
  const double fx = std::clamp(x - 0.5, 0.0, f.width - 1.0);
  const double fy = std::clamp(y - 0.5, 0.0, f.height - 1.0);
  const auto i0 = static_cast<std::uint32_t>(std::floor(fx));
  const auto j0 = static_cast<std::uint32_t>(std::floor(fy));
  const std::uint32_t i1 = std::min(i0 + 1, f.width - 1);
  const std::uint32_t j1 = std::min(j0 + 1, f.height - 1);
  const double tx = fx - i0, ty = fy - j0;
  return (1 - ty) * (f.at(i1, j0) * tx + f.at(i0, j0) * (1 - tx)) + (tx * f.at(i1, j1) + (1 - tx) * f.at(i0, j1)) * ty;
}

namespace {
// floor to a signed 64-bit index, saturating; NaN is 0.
std::int64_t floor_index(double v) {
  if (std::isnan(v)) return 0;
  const double fl = std::floor(v);
  if (fl <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  if (fl >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(fl);
}
// A float to an unsigned index in [0, limit].
std::uint64_t cell_index(double v, std::uint64_t limit) {
  if (!(v > 0)) return 0;
  // Compared before the cast, because converting a value too large for the integer type is
  // undefined.
  return v >= static_cast<double>(limit) ? limit : static_cast<std::uint64_t>(v);
}
}  // namespace

double darkness_at(const DarknessField& f, double x, double y) {
  const std::int64_t i = floor_index(x), j = floor_index(y);
  if (i < 0 || j < 0 || i >= f.width || j >= f.height) return 0;
  return f.at(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
}

std::optional<BoxStats> box_sum(const DarknessField& f, double x0, double y0, double x1, double y1) {
  // The box grows outward to whole pixels and is cut to the field: x from 1.2 to 2.5 covers
  // columns 1 and 2. A box left with no pixels gives nullopt, which also keeps the area from being
  // zero.
  const std::uint64_t i0 = cell_index(std::floor(x0), f.width), j0 = cell_index(std::floor(y0), f.height);
  const std::uint64_t i1 = cell_index(std::ceil(x1), f.width), j1 = cell_index(std::ceil(y1), f.height);
  if (i1 <= i0 || j1 <= j0) return std::nullopt;
  const std::size_t stride = std::size_t{f.width} + 1;
  auto S = [&](const std::vector<double>& t) {
    return t[j1 * stride + i1] - t[j0 * stride + i1] - t[j1 * stride + i0] + t[j0 * stride + i0];
  };
  const double area = static_cast<double>((i1 - i0) * (j1 - j0));
  const double mean = S(f.sums) / area;
  // Rounding can leave the variance of a flat box slightly below zero; the floor keeps the square
  // root from returning NaN.
  return BoxStats{mean, std::sqrt(std::max(S(f.square_sums) / area - mean * mean, 0.0))};
}

}  // namespace halftone
