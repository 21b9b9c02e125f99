// Line art per pattern at default options: a 1000 x 1000 gradient with a
// dark disc (reduced to the default 600 working pixels) and the 2000-pixel
// working size; the output size is reported alongside.
#include <benchmark/benchmark.h>

#include <cmath>

#include "zarvik-trace/halftone/render.h"
#include "zarvik-trace/points/points.h"
#include "../../zarvik-trace/tests/image_files.h"

namespace {

// Grey rises from 0 at the left edge towards 255 at the right, with a disc of value 30 and a
// radius of a quarter of the side in the middle. For a side of 2000, the pixel at x = 500, y = 0
// is outside the disc and gets 255 * 500 / 2000 = 63.75, stored as 63.
testimg::Bytes picture(std::uint32_t side) {
  auto img = testimg::solid(side, side, 255, 255, 255);
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      const double dx = x - side / 2.0, dy = y - side / 2.0;
      const double v = std::hypot(dx, dy) < side / 4.0 ? 30 : 255.0 * x / side;
      const auto c = static_cast<std::uint8_t>(v);
      testimg::set(img, x, y, c, c, c, 255);
    }
  return testimg::png(img);
}

// Shared by the pattern benchmarks, which differ just in the options they pass. A render starts
// from the PNG bytes, so decoding is part of the time.
void render_with(benchmark::State& state, halftone::HalftoneOptions o) {
  // Built on the first call and reused by later benchmarks in the same process, so drawing and
  // encoding the picture stay out of the timed loop.
  static const testimg::Bytes bytes = picture(2000);
  const std::uint32_t max_size = o.max_size;
  std::size_t size = 0;
  for (auto _ : state) {
    auto out = halftone::render_halftone(bytes, o, {});
    // A failed render is not reported as an error: it shows up as svg_bytes of 0.
    size = out ? out->svg.size() : 0;
    benchmark::DoNotOptimize(size);
  }
  state.counters["svg_bytes"] = static_cast<double>(size);
  // This is the square of the working size, taken from the options and not measured: 600 gives
  // 0.36 and 2000 gives 4.
  state.counters["work_megapixels"] = max_size * double(max_size) / 1e6;
}

void render(benchmark::State& state, halftone::HalftonePattern pattern, std::uint32_t max_size) {
  halftone::HalftoneOptions o;
  o.pattern = pattern;
  o.max_size = max_size;
  render_with(state, o);
}

// The point patterns' hardest settings: the most points, the most passes.
void tour_most(benchmark::State& state) {
  // The options not set here keep their defaults, so the load comes from the point count, the
  // passes and the working size.
  halftone::HalftoneOptions o;
  o.pattern = halftone::HalftonePattern::tour;
  o.max_size = 2000;
  o.count = 20000;
  o.passes = 10;
  render_with(state, o);
}

void stipple_most(benchmark::State& state) {
  halftone::HalftoneOptions o;
  o.pattern = halftone::HalftonePattern::stipple;
  o.max_size = 2000;
  o.count = 20000;
  // The count matches tour_most; here the repeated work is set by relax instead of passes.
  o.relax = 20;
  render_with(state, o);
}

// The tour's route over 13,107 points: packed into one grid cell (a small
// dark spot on a large light picture) and, as the yardstick, spread over
// the whole picture. Up to 10 passes.
void tour_route(benchmark::State& state, bool packed) {
  std::vector<points::Point> pts;
  std::uint64_t s = 12345;
  auto next = [&] {
    // A 64-bit linear congruential step that relies on unsigned wrap-around. With a fixed start
    // value, the points are the same in every run.
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // Dropping 11 bits leaves 53, as many as a double holds exactly, and dividing by 2 to the 53rd
    // gives a value from 0 up to but not including 1.
    return double(s >> 11) / 9007199254740992.0;
  };
  for (int i = 0; i < 13107; ++i)
    pts.push_back(packed ? points::Point{1000 + 10 * next(), 1000 + 10 * next()} : points::Point{2000 * next(), 2000 * next()});
  std::size_t n = 0;
  // The extent stays 2000 x 2000 for both cases, so the packed points cover a tiny part of it. The
  // points are made before the loop, and the time is the route's alone.
  for (auto _ : state) n = points::tour_route(pts, 2000, 2000, 10).size();
  state.counters["points"] = double(n);
}

void vexel_fill(benchmark::State& state, halftone::VexelFill fill, double spacing, std::uint32_t max_size) {
  halftone::HalftoneOptions o;
  o.pattern = halftone::HalftonePattern::vexel;
  o.fill = fill;
  o.spacing = spacing;
  o.max_size = max_size;
  render_with(state, o);
}

// The second macro argument just names the case in the report, as in render/hatch_600; those after
// it are passed to the function after the state.
BENCHMARK_CAPTURE(render, hatch_600, halftone::HalftonePattern::hatch, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, hatch_2000, halftone::HalftonePattern::hatch, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, squiggle_2000, halftone::HalftonePattern::squiggle, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, scribble_2000, halftone::HalftonePattern::scribble, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, spiral_2000, halftone::HalftonePattern::spiral, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, sketch_2000, halftone::HalftonePattern::sketch, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, flow_2000, halftone::HalftonePattern::flow, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, density_600, halftone::HalftonePattern::density, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, density_2000, halftone::HalftonePattern::density, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, shapes_600, halftone::HalftonePattern::shapes, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, shapes_2000, halftone::HalftonePattern::shapes, 2000)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(render, stipple_600, halftone::HalftonePattern::stipple, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, cells_600, halftone::HalftonePattern::cells, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, triangles_600, halftone::HalftonePattern::triangles, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, tree_600, halftone::HalftonePattern::tree, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, tour_600, halftone::HalftonePattern::tour, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, vexel_600, halftone::HalftonePattern::vexel, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(render, vexel_2000, halftone::HalftonePattern::vexel, 2000)->Unit(benchmark::kMillisecond);
// The packed case is held to a single iteration, while the library picks the count for the spread
// one, so the packed time is one sample and not an average.
BENCHMARK_CAPTURE(tour_route, packed_in_one_cell, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(tour_route, spread, false)->Unit(benchmark::kMillisecond);
BENCHMARK(tour_most)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(stipple_most)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(vexel_fill, concentric_spacing1_2000, halftone::VexelFill::concentric, 1, 2000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// This defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
