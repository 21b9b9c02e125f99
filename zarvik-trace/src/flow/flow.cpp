/*
 * Fills a darkness field with curved lines whose spacing depends on the local darkness.
 * render_flow lays seeds on a regular grid, traces the darkest first, and offers further seeds on
 * both sides of each accepted line through a first-in, first-out queue. trace_streamline accepts
 * or rejects a seed and grows it both ways with trace_direction, which follows line_angle. The
 * shared SeparationGrid records points as they are placed and keeps lines apart, so the order of
 * tracing shapes the result.
 */
#include "zarvik-trace/flow/flow.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "zarvik-core/base/numeric.h"
#include "zarvik-trace/halftone/lines.h"

namespace flow {

namespace {

constexpr double degrees = 0.017453292519943295;
constexpr double min_darkness = 0.04;
constexpr std::int32_t max_half_steps = 50000;
constexpr const char* too_uniform = "the image is too uniform to place anything in (try raising Contrast, or Invert)";

// Unsigned arithmetic throughout: the products wrap by design.
double lattice(std::int64_t a, std::int64_t b, std::uint64_t s) {
  std::uint64_t z = (static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ULL) ^ (s * 0x165667B19E3779F9ULL) ^
                    (static_cast<std::uint64_t>(b) * 0xC2B2AE3D27D4EB4FULL);
  z ^= z >> 31;
  z *= 0x7FB5D329728EA185ULL;
  z ^= z >> 27;
  z *= 0x81DADEF4BC2DD44DULL;
  z ^= z >> 33;
  // The top 53 bits fill a double's mantissa exactly, so the result lies in [0, 1) without
  // rounding up to 1.
  return static_cast<double>(z >> 11) * 0x1p-53;
}

double fade(double t) { return ((6 * t - 15) * t + 10) * t * t * t; }

// A signed 64-bit neighbour index that wraps like the hash does.
std::int64_t next_index(std::int64_t i) { return static_cast<std::int64_t>(static_cast<std::uint64_t>(i) + 1); }

// Total order of doubles as integers, for the darkest-first sort.
std::int64_t total_order_key(double v) {
  const auto bits = std::bit_cast<std::int64_t>(v);
  // For negative values this flips the low 63 bits, since their raw patterns grow as the number
  // falls. NaN gets a fixed place too, which keeps the sort's comparison consistent where a plain
  // > would not.
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

}  // namespace

// Blends the hashed values of the four surrounding lattice corners, first along x and then along
// y. The fade weights have zero slope at 0 and 1, so neighbouring cells join without a crease. The
// last line maps the range 0 to 1 onto -1 to 1.
double value_noise(double x, double y, std::uint64_t seed) {
  const double flx = std::floor(x), fly = std::floor(y);
  const auto i = kv::saturate_cast<std::int64_t>(flx), j = kv::saturate_cast<std::int64_t>(fly);
  const double fx = x - flx, fy = y - fly;
  const double u = fade(fx), v = fade(fy);
  const std::int64_t i1 = next_index(i), j1 = next_index(j);
  const double v00 = lattice(i, j, seed), v10 = lattice(i1, j, seed);
  const double v01 = lattice(i, j1, seed), v11 = lattice(i1, j1, seed);
  const double bottom = v00 + u * (v10 - v00);
  const double top = v01 + u * (v11 - v01);
  const double n = bottom + v * (top - bottom);
  return 2 * n - 1;
}

FlowContext flow_context(const halftone::DarknessField& field, const halftone::HalftoneOptions& opts,
                         double work_scale) {
  FlowContext c{field, direction_field(field)};
  c.width = field.width;
  c.height = field.height;
  const double g = opts.spacing * work_scale;
  c.dark_spacing = g >= 1.5 ? g : 1.5;  // also when the product is not a number
  c.light_spacing = opts.spread * c.dark_spacing;
  const double w = opts.swirl * work_scale;
  c.noise_scale = w >= 2 ? w : 2;
  c.turn = opts.turn * degrees;
  c.angle = opts.angle * degrees;
  c.edge_power = opts.edge_power;
  c.seed = opts.rng_seed;
  // Half the dark spacing, capped at 2: a spacing of 3 gives steps of 1.5, a spacing of 6 gives 2.
  c.step = std::min(std::max(c.dark_spacing / 2, 0.5), 2.0);
  // Number of steps that span half the light spacing, plus two spare. With dark spacing 3 and
  // spread 4, light spacing is 12 and step 1.5, so the gap is ceil(6 / 1.5) + 2 = 6. Points of one
  // line closer in step number than this do not block each other.
  c.step_gap = kv::saturate_cast<std::int32_t>(std::ceil(0.5 * c.light_spacing / c.step)) + 2;
  return c;
}

double line_angle(const FlowContext& ctx, double x, double y) {
  const double w = ctx.noise_scale;
  const double low = value_noise(x / w, y / w, ctx.seed);
  // A second layer at twice the frequency and half the weight adds finer bends. The shifted
  // coordinates and altered seed keep it from echoing the first layer, and dividing by 1.5 brings
  // the sum back to -1 to 1.
  const double high = value_noise(2 * x / w + 17.3, 2 * y / w + 9.1, ctx.seed ^ 0x5BD1E995ULL);
  const double b = std::clamp((low + 0.5 * high) / 1.5, -1.0, 1.0);
  return field_angle(ctx.directions, x, y, b * ctx.turn + ctx.angle, ctx.edge_power);
}

// At least one column and one row exist even for a zero-sized area, so the `columns - 1` and `rows
// - 1` limits in the lookups cannot wrap. Points past the far edge land in the last cell.
SeparationGrid::SeparationGrid(double cell_size, double width, double height) : cell(cell_size) {
  columns = std::max<std::uint64_t>(kv::saturate_cast<std::uint64_t>(std::ceil(width / cell)), 1);
  rows = std::max<std::uint64_t>(kv::saturate_cast<std::uint64_t>(std::ceil(height / cell)), 1);
  cells.resize(columns * rows);
}

std::uint64_t SeparationGrid::column_of(double x) const {
  return std::min(kv::saturate_cast<std::uint64_t>(std::floor(x / cell)), columns - 1);
}

std::uint64_t SeparationGrid::row_of(double y) const {
  return std::min(kv::saturate_cast<std::uint64_t>(std::floor(y / cell)), rows - 1);
}

void SeparationGrid::add(const GridPoint& p) { cells[row_of(p.y) * columns + column_of(p.x)].push_back(p); }

bool too_close(const SeparationGrid& grid, double x, double y, double radius, std::uint64_t line,
               std::int32_t step, std::int32_t step_gap) {
  // Cells to look at on each side: a radius of 4.5 with cells of 3 reaches 2 cells, enough to
  // cover the whole circle wherever the point sits in its cell.
  const std::int64_t reach = kv::saturate_cast<std::int64_t>(std::ceil(radius / grid.cell));
  const auto cx = static_cast<std::int64_t>(grid.column_of(x)), cy = static_cast<std::int64_t>(grid.row_of(y));
  const auto columns = static_cast<std::int64_t>(grid.columns), rows = static_cast<std::int64_t>(grid.rows);
  // Only cells inside the grid: clamp the window rather than visit 2R + 1 squared cells.
  const std::int64_t x0 = reach > cx ? 0 : cx - reach, x1 = reach >= columns - cx ? columns - 1 : cx + reach;
  const std::int64_t y0 = reach > cy ? 0 : cy - reach, y1 = reach >= rows - cy ? rows - 1 : cy + reach;
  const double r2 = radius * radius;
  for (std::int64_t j = y0; j <= y1; ++j)
    for (std::int64_t i = x0; i <= x1; ++i)
      for (const GridPoint& p : grid.cells[j * columns + i]) {
        // A growing line must not be stopped by the points it has just laid, but it is still
        // stopped when it curls back on itself at least step_gap steps later.
        if (p.line == line && std::abs(std::int64_t{p.step} - step) < step_gap) continue;
        const double dx = p.x - x, dy = p.y - y;
        // Strict comparison: a point at exactly the radius does not block.
        if (dx * dx + dy * dy < r2) return true;
      }
  return false;
}

// Grows one half of a line from the seed and returns its points without the seed itself. Each step
// is a midpoint step: the angle at p leads half a step ahead, and the angle found there carries
// the full step. The half ends at the border, in light tone, near another line or at the step
// limit.
std::vector<curve::Point> trace_direction(const FlowContext& ctx, SeparationGrid& grid, curve::Point seed,
                                          curve::Point dir, std::uint64_t line, std::int32_t sign) {
  std::vector<curve::Point> pts;
  curve::Point p = seed, prev = dir;
  // A line angle has no sense of forward, so it may jump by half a turn between samples. Choosing
  // the sign that agrees with the previous heading stops the trace from doubling back.
  auto facing = [](double theta, curve::Point like) {
    curve::Point d{std::cos(theta), std::sin(theta)};
    return curve::dot(d, like) < 0 ? -d : d;
  };
  for (std::int32_t k = 1; k <= max_half_steps; ++k) {
    const curve::Point d1 = facing(line_angle(ctx, p.x, p.y), prev);
    const curve::Point mid = p + d1 * (ctx.step / 2);
    if (!ctx.inside(mid)) break;
    const curve::Point d2 = facing(line_angle(ctx, mid.x, mid.y), d1);
    p = p + d2 * ctx.step;
    if (!ctx.inside(p)) break;
    const double dark = halftone::sample_darkness(ctx.field, p.x, p.y);
    if (!(dark >= min_darkness)) break;
    // Half the separation here against 0.9 of it for a seed: a line may run closer to its
    // neighbours than a new one may start, which lets lines grow longer before they stop.
    if (too_close(grid, p.x, p.y, 0.5 * ctx.separation(dark), line, sign * k, ctx.step_gap)) break;
    // Backward steps are numbered below zero, so step distance stays right across the seed: steps
    // 3 and -2 are 5 apart.
    grid.add({p.x, p.y, line, sign * k});
    pts.push_back(p);
    prev = d2;
  }
  return pts;
}

void trace_streamline(const FlowContext& ctx, double min_length, curve::Point seed, SeparationGrid& grid,
                      LineQueue& queue, halftone::StrokePath& out, std::uint64_t& next_line) {
  if (!ctx.inside(seed)) return;
  const double dark = halftone::sample_darkness(ctx.field, seed.x, seed.y);
  if (!(dark >= min_darkness)) return;
  // With a step gap of 0 the same-line exemption cannot apply, so points of every line count
  // against the seed.
  if (too_close(grid, seed.x, seed.y, 0.9 * ctx.separation(dark), any_line, 0, 0)) return;
  const std::uint64_t line = next_line;
  const double theta = line_angle(ctx, seed.x, seed.y);
  const curve::Point d0{std::cos(theta), std::sin(theta)};
  grid.add({seed.x, seed.y, line, 0});
  // Forward first: it claims its grid space before the backward half.
  const auto forward = trace_direction(ctx, grid, seed, d0, line, +1);
  const auto backward = trace_direction(ctx, grid, seed, -d0, line, -1);
  // Backward points run away from the seed, so they are reversed to give one continuous order from
  // tail to head.
  std::vector<curve::Point> poly(backward.rbegin(), backward.rend());
  poly.push_back(seed);
  poly.insert(poly.end(), forward.begin(), forward.end());
  ++next_line;
  double length = 0;
  for (std::size_t i = 1; i < poly.size(); ++i) length += curve::distance(poly[i - 1], poly[i]);
  // A line shorter than min_length is not drawn, yet it keeps its grid points and still goes into
  // the queue to offer seeds beside it. The queue receives the unthinned points because the
  // caller's stride counts trace steps.
  if (length >= min_length) halftone::write_polyline(halftone::simplify_polyline(poly, halftone::line_tolerance), out);
  queue.push_back(std::move(poly));
}

kv::Result<halftone::StrokePath> render_flow(const halftone::DarknessField& field,
                                             const halftone::HalftoneOptions& opts, double work_scale) {
  const FlowContext ctx = flow_context(field, opts, work_scale);
  const double g = ctx.dark_spacing;
  struct Seed {
    curve::Point p;
    double dark;
  };
  std::vector<Seed> seeds;
  for (double y = g / 2; y < ctx.height; y += g)
    for (double x = g / 2; x < ctx.width; x += g) {
      const double d = halftone::sample_darkness(field, x, y);
      if (d >= min_darkness) seeds.push_back({{x, y}, d});
    }
  if (seeds.empty()) return kv::fail(too_uniform);
  std::stable_sort(seeds.begin(), seeds.end(),
                   [](const Seed& a, const Seed& b) { return total_order_key(a.dark) > total_order_key(b.dark); });
  // Trace steps between the places where a line offers side seeds, about one dark spacing apart:
  // spacing 6 with step 2 gives every third point.
  const std::uint64_t stride = std::max<std::uint64_t>(kv::saturate_cast<std::uint64_t>(std::ceil(g / ctx.step)), 1);
  SeparationGrid grid(g, ctx.width, ctx.height);
  LineQueue queue;
  halftone::StrokePath out;
  std::uint64_t next_line = 0;
  for (const Seed& s : seeds) {
    // A grid seed that earlier lines have already crowded is turned down here, so later seeds
    // serve to fill the remaining gaps.
    trace_streamline(ctx, g, s.p, grid, queue, out, next_line);
    while (!queue.empty()) {
      const std::vector<curve::Point> line = std::move(queue.front());
      queue.pop_front();
      const std::size_t n = line.size();
      for (std::size_t i = 0; i < n; i += stride) {
        // Tangent from the neighbours on either side, one-sided at the ends. A line of a single
        // point yields zero and is skipped below, which also avoids dividing by a zero length.
        const curve::Point t = line[std::min(i + 1, n - 1)] - line[i > 0 ? i - 1 : 0];
        if (curve::hypot2(t) < 1e-12) continue;
        const double dark = halftone::sample_darkness(field, line[i].x, line[i].y);
        const double sep = ctx.separation(dark), len = curve::hypot(t);
        // The tangent turned by a right angle and scaled to the separation at this point; adding
        // and subtracting it gives one seed on each side.
        const curve::Point offset{sep * -t.y / len, sep * t.x / len};
        trace_streamline(ctx, g, line[i] + offset, grid, queue, out, next_line);
        trace_streamline(ctx, g, line[i] - offset, grid, queue, out, next_line);
      }
    }
  }
  return out;
}

}  // namespace flow
