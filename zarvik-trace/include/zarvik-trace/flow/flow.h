#pragma once
// The flow pattern: evenly spaced streamlines that never cross, following
// seeded two-octave value noise and, as far as asked, the picture's
// contours; close together where the picture is dark, apart where light.
// Nothing here draws from a generator: the seed only selects the noise.
#include <cstdint>
#include <deque>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-trace/flow/direction.h"
#include "zarvik-trace/halftone/field.h"
#include "zarvik-trace/halftone/options.h"
#include "zarvik-trace/halftone/stroke.h"

namespace flow {

// In [-1, 1): smoothly faded lattice values hashed from (floor x, floor y, seed).
double value_noise(double x, double y, std::uint64_t seed);

// The settings of one render, fixed before any line is traced.
struct FlowContext {
  const halftone::DarknessField& field;
  DirectionField directions;
  double width = 0, height = 0;  // bounds: 0 <= x < width, 0 <= y < height
  double dark_spacing = 1.5;     // g
  double light_spacing = 1.5;
  double noise_scale = 2;
  double turn = 0;   // radians
  double angle = 0;  // radians
  double edge_power = 0;
  std::uint64_t seed = 0;
  double step = 0.75;
  std::int32_t step_gap = 2;

  bool inside(curve::Point p) const { return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height; }
  // The line separation at darkness k: g on black, the light spacing on white.
  double separation(double k) const { return k * (dark_spacing - light_spacing) + light_spacing; }
};

FlowContext flow_context(const halftone::DarknessField& field, const halftone::HalftoneOptions& opts,
                         double work_scale);

double line_angle(const FlowContext& ctx, double x, double y);

struct GridPoint {
  double x = 0, y = 0;
  std::uint64_t line = 0;
  std::int32_t step = 0;  // 0 at the seed, + forward, - backward
};

// Every traced point of every line, bucketed in cells of the dark spacing.
struct SeparationGrid {
  double cell = 1.5;
  std::uint64_t columns = 1, rows = 1;
  std::vector<std::vector<GridPoint>> cells;

  SeparationGrid(double cell, double width, double height);
  std::uint64_t column_of(double x) const;
  std::uint64_t row_of(double y) const;
  void add(const GridPoint& p);
};

// A line id no line is given: with it every grid point counts.
inline constexpr std::uint64_t any_line = ~std::uint64_t{0};

// True when a grid point closer than `radius` counts: one of another line,
// or of this line at least `step_gap` steps from `step`.
bool too_close(const SeparationGrid& grid, double x, double y, double radius, std::uint64_t line,
               std::int32_t step, std::int32_t step_gap);

// One half of a line from `seed` along the unit direction `dir`; its points
// go into the grid and come back in tracing order, the seed not included.
std::vector<curve::Point> trace_direction(const FlowContext& ctx, SeparationGrid& grid, curve::Point seed,
                                          curve::Point dir, std::uint64_t line, std::int32_t sign);

using LineQueue = std::deque<std::vector<curve::Point>>;

// Grows a whole line from `seed` when the seed passes its tests; a line of
// at least `min_length` is drawn into `out`, and every line, drawn or not,
// goes to the back of `queue`.
void trace_streamline(const FlowContext& ctx, double min_length, curve::Point seed, SeparationGrid& grid,
                      LineQueue& queue, halftone::StrokePath& out, std::uint64_t& next_line);

kv::Result<halftone::StrokePath> render_flow(const halftone::DarknessField& field,
                                             const halftone::HalftoneOptions& opts, double work_scale);

}  // namespace flow
