#pragma once
// The darkness field every line-art pattern reads: one value per working
// pixel (0 white, 1 black) with summed-area tables of the values and their
// squares, so that the mean and spread over any rectangle cost eight reads.
#include <cstdint>
#include <optional>
#include <vector>

namespace halftone {

struct DarknessField {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<double> values;       // width x height, row-major
  std::vector<double> sums;         // (width + 1) x (height + 1)
  std::vector<double> square_sums;  // (width + 1) x (height + 1)

  double at(std::uint32_t i, std::uint32_t j) const { return values[std::size_t{j} * width + i]; }
};

// Takes the values (width x height of them) and builds both tables.
DarknessField integral_images(std::vector<double> values, std::uint32_t width, std::uint32_t height);

// Bilinear between pixel centres; 0 outside the image.
double sample_darkness(const DarknessField& f, double x, double y);

// The pixel that contains the point; 0 outside the image.
double darkness_at(const DarknessField& f, double x, double y);

struct BoxStats {
  double mean = 0;
  double deviation = 0;
};
// Over the pixels the rectangle touches, cut to the image; none when that
// leaves no pixel.
std::optional<BoxStats> box_sum(const DarknessField& f, double x0, double y0, double x1, double y1);

}  // namespace halftone
