/*
 * Returns a copy of the options with numeric settings forced into fixed ranges. Floating-point
 * values go through clamp_float and integers are clamped directly; settings not named here pass
 * through as given. render_halftone runs this first, so the patterns it calls can rely on the
 * limits.
 */
#include "zarvik-trace/halftone/options.h"

#include <algorithm>
#include <cmath>

namespace halftone {
namespace {

// A finite value moves to the nearest limit, but NaN and infinity take the default: a gamma of 9
// becomes 5, an infinite one becomes the default gamma.
void clamp_float(double& v, double def, double lo, double hi) {
  v = std::isfinite(v) ? std::clamp(v, lo, hi) : def;
}

}  // namespace

HalftoneOptions sanitize_options(const HalftoneOptions& in) {
  const HalftoneOptions d;
  HalftoneOptions o = in;
  o.max_size = std::clamp<std::uint32_t>(o.max_size, 64, 2000);
  clamp_float(o.gamma, d.gamma, 0.1, 5);
  clamp_float(o.line_width, d.line_width, 0.05, 50);
  clamp_float(o.threshold, d.threshold, 0, 0.99);
  clamp_float(o.feather, d.feather, 0, 1);
  clamp_float(o.cell, d.cell, 1, 1000);
  clamp_float(o.min_cell, d.min_cell, 1, 1000);
  clamp_float(o.max_cell, d.max_cell, 1, 4000);
  clamp_float(o.detail, d.detail, 0, 1);
  clamp_float(o.coverage, d.coverage, 0.05, 2);
  o.rings = std::clamp<std::uint32_t>(o.rings, 1, 4);
  clamp_float(o.angle, d.angle, -360, 360);
  clamp_float(o.jitter, d.jitter, 0, 1);
  clamp_float(o.random_angle, d.random_angle, 0, 180);
  o.levels = std::clamp<std::uint32_t>(o.levels, 1, 8);
  clamp_float(o.spacing, d.spacing, 0.5, 1000);
  clamp_float(o.amplitude, d.amplitude, 0, 1000);
  // The lower limit matters: scribble divides by this value.
  clamp_float(o.frequency, d.frequency, 0.05, 20);
  // At 1 or more, the flow pattern's light spacing cannot fall below its dark spacing.
  clamp_float(o.spread, d.spread, 1, 20);
  clamp_float(o.swirl, d.swirl, 4, 10000);
  clamp_float(o.turn, d.turn, 0, 180);
  clamp_float(o.edge_power, d.edge_power, 0, 1);
  clamp_float(o.segment, d.segment, 1, 1000);
  o.tests = std::clamp<std::uint32_t>(o.tests, 2, 360);
  o.run = std::clamp<std::uint32_t>(o.run, 1, 10000);
  o.segments = std::clamp<std::uint32_t>(o.segments, 1, 200000);
  clamp_float(o.erase, d.erase, 0.02, 1);
  clamp_float(o.dash, d.dash, 0.1, 1000);
  o.passes = std::min<std::uint32_t>(o.passes, 10);
  o.count = std::clamp<std::uint32_t>(o.count, 3, 20000);
  o.relax = std::min<std::uint32_t>(o.relax, 20);
  clamp_float(o.dot_size, d.dot_size, 0.1, 500);
  clamp_float(o.smooth, d.smooth, 0, 100);
  clamp_float(o.min_region, d.min_region, 0, 1000);
  // Stays above zero because the document size is found by dividing by it.
  clamp_float(o.oversample, d.oversample, 0.01, 100);
  return o;
}

}  // namespace halftone
