/*
 * Draws straight parallel lines broken up by darkness. hatch_frame gives the directions along and
 * across the lines and how far the area extends in each; scan_line then walks one line and emits
 * the stretches at or above a threshold. hatch lays a set of lines per level, each at its own
 * angle and in its own record, while density keeps one angle and varies the threshold from line to
 * line.
 */
#include "zarvik-trace/halftone/hatch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace halftone {

HatchFrame hatch_frame(double degrees, double width, double height) {
  const double th = degrees * 0.017453292519943295;
  HatchFrame f;
  f.dir_x = std::cos(th);
  f.dir_y = std::sin(th);
  f.normal_x = -f.dir_y;
  f.normal_y = f.dir_x;
  constexpr double big = std::numeric_limits<double>::max();
  f.normal_min = f.along_min = big;
  f.normal_max = f.along_max = -big;
  const double corners[4][2] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
  // The extremes of a rectangle in a rotated frame lie at its corners. At 0 degrees, an area of
  // 100 by 50 gives 0 to 100 along and 0 to 50 across.
  for (const auto& c : corners) {
    const double n = -f.dir_y * c[0] + f.dir_x * c[1];
    const double a = f.dir_x * c[0] + f.dir_y * c[1];
    f.normal_min = std::min(f.normal_min, n);
    f.normal_max = std::max(f.normal_max, n);
    f.along_min = std::min(f.along_min, a);
    f.along_max = std::max(f.along_max, a);
  }
  return f;
}

void scan_line(const DarknessField& f, const HatchFrame& frame, double s, double threshold, StrokePath& out) {
  if (!(frame.along_max >= frame.along_min)) return;
  bool open = false;
  curve::Point first, last;
  auto close_run = [&] {
    // A run of one sample has no length and is dropped.
    if (curve::distance(first, last) >= 0.5) {
      out.move_to(first);
      out.line_to(last);
    }
    open = false;
  };
  for (double t = frame.along_min; t <= frame.along_max; t += 0.5) {
    const curve::Point p{frame.dir_x * t - frame.dir_y * s, frame.dir_y * t + frame.dir_x * s};
    const double v = sample_darkness(f, p.x, p.y);
    if (v >= threshold) {
      if (!open) first = p;
      last = p;
      open = true;
    } else if (open) {
      close_run();
    }
  }
  // A run that is still dark at the end of the line has met no light sample to close it.
  if (open) close_run();
}

void scan_mask_line(const HatchFrame& frame, double s, const DarknessField& f, StrokePath& out) {
  scan_line(f, frame, s, 0.5, out);
}

double line_pitch(const PatternInput& in) {
  const double p = in.opts.spacing * in.work_scale;
  return p >= 1.5 ? p : 1.5;  // also when the product is not a number
}

std::vector<StrokePath> hatch(const PatternInput& in) {
  const std::uint32_t levels = in.opts.levels;
  const double pitch = line_pitch(in);
  std::vector<StrokePath> out;
  out.reserve(levels);
  for (std::uint32_t i = 1; i <= levels; ++i) {
    // With 3 levels the thresholds are 0.25, 0.5 and 0.75, and the angles are the base plus 0, 60
    // and 120 degrees, so darker tones gather more crossing directions.
    const double threshold = static_cast<double>(i) / (levels + 1.0);
    const double angle = in.opts.angle + (i - 1.0) * 180.0 / levels;
    const HatchFrame frame = hatch_frame(angle, in.field.width, in.field.height);
    StrokePath rec;
    for (double s = frame.normal_min + pitch / 2; frame.normal_max > s; s += pitch)
      scan_line(in.field, frame, s, threshold, rec);
    out.push_back(std::move(rec));
  }
  return out;
}

StrokePath density(const PatternInput& in) {
  const std::uint32_t levels = std::max<std::uint32_t>(in.opts.levels, 1);
  const double pitch = line_pitch(in);
  const HatchFrame frame = hatch_frame(in.opts.angle, in.field.width, in.field.height);
  StrokePath rec;
  for (std::uint64_t k = 0;; ++k) {
    // Computed from k rather than by repeated adding, so rounding errors do not build up.
    const double s = (k + 0.5) * pitch + frame.normal_min;
    if (!(s < frame.normal_max)) break;
    const int z = k == 0 ? 64 : std::countr_zero(k);
    const std::int64_t level = std::max<std::int64_t>(std::int64_t{levels} - z, 1);
    scan_line(in.field, frame, s, static_cast<double>(level) / (levels + 1.0), rec);
  }
  return rec;
}

}  // namespace halftone
