/*
 * Times the curve code on generated geometry: flattening, curve fitting, arc length and a round
 * trip through SVG path text. One generator chains random cubics and the other samples a closed
 * ring, and both depend only on their arguments, so repeated runs measure the same shapes. Each
 * input is built before the timed loop, and each loop passes something from its result to
 * DoNotOptimize so that the work is not optimised away.
 */
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/fit.h"
#include "zarvik-core/svg/svgpath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

curve::BezPath random_cubics(std::size_t count, double size) {
  std::mt19937_64 rng(1);
  // The shift keeps the top 53 bits, as many as a double holds exactly, and the factor scales them
  // to at least 0 and below 1. A shifted value of 2^52 gives 0.5, so 50 for a size of 100.
  auto coord = [&] { return static_cast<double>(rng() >> 11) * 0x1.0p-53 * size; };
  curve::BezPath p;
  p.move_to({coord(), coord()});
  for (std::size_t i = 0; i < count; ++i) {
    // One at a time: the order of function arguments is unspecified.
    curve::Point c1{coord(), coord()}, c2{coord(), coord()}, end{coord(), coord()};
    // Each cubic starts at the previous end point, so the path is one connected chain of count
    // segments.
    p.curve_to(c1, c2, end);
  }
  return p;
}

// A traced-looking outline: a wobbly ring sampled at about a pixel apart.
std::vector<curve::Point> traced_chain(std::size_t count) {
  std::vector<curve::Point> pts;
  pts.reserve(count);
  // The radius of a circle whose circumference is count: 100,000 points give about 15,915.
  double r = static_cast<double>(count) / (2 * 3.141592653589793);
  for (std::size_t i = 0; i < count; ++i) {
    double a = 2 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(count);
    // Two waves, 40 and 400 to the turn, keep the factor between 0.93 and 1.07.
    double wobble = 1 + 0.05 * std::sin(a * 40) + 0.02 * std::sin(a * 400);
    // Coordinates are rounded to whole units, so the fit sees stair steps as in a pixel outline.
    // The angle stops one step short of a full turn, so the start is not repeated at the end; the
    // caller passes the chain as closed instead.
    pts.push_back({std::round(r * wobble * std::cos(a)), std::round(r * wobble * std::sin(a))});
  }
  return pts;
}

// Flattening throughput: the chords of a million cubics of up to 100 units,
// into one reused buffer (a path holding all of them would measure memory).
void BM_Flatten1MCubics(benchmark::State& state) {
  curve::BezPath p = random_cubics(1'000'000, 100);
  // Splitting the path into segments happens once, outside the timing.
  auto segs = curve::segments(p);
  std::vector<curve::Point> buffer;
  std::size_t points = 0;
  for (auto _ : state) {
    points = 0;
    for (const curve::PathSeg& s : segs) {
      // clear keeps the capacity, so after the buffer has grown to the longest result no more
      // allocation is measured.
      buffer.clear();
      curve::flatten_append(s, 0.05, buffer);
      points += buffer.size();
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["chords"] = static_cast<double>(points);
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_Flatten1MCubics)->Unit(benchmark::kMillisecond);

// The path-to-path form on a smaller set.
void BM_FlattenPath100kCubics(benchmark::State& state) {
  curve::BezPath p = random_cubics(100'000, 100);
  for (auto _ : state) {
    auto flat = curve::flatten(p, 0.05);
    benchmark::DoNotOptimize(flat.els.data());
  }
}
BENCHMARK(BM_FlattenPath100kCubics)->Unit(benchmark::kMillisecond);

void BM_FitCurves100k(benchmark::State& state) {
  auto pts = traced_chain(100'000);
  fit::FitParams params{0.5, 1.3, 3, 1};
  for (auto _ : state) {
    auto p = fit::fit_curves(pts, true, params);
    benchmark::DoNotOptimize(p.els.data());
  }
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_FitCurves100k)->Unit(benchmark::kMillisecond);

void BM_ArcLength100kCubics(benchmark::State& state) {
  curve::BezPath p = random_cubics(100'000, 100);
  for (auto _ : state) benchmark::DoNotOptimize(curve::arclen(p, 0.05));
}
BENCHMARK(BM_ArcLength100kCubics)->Unit(benchmark::kMillisecond);

// Each round includes writing the text, parsing it back and freeing both results, so the figure is
// for the whole round trip.
void BM_SvgWriteParse100kCubics(benchmark::State& state) {
  curve::BezPath p = random_cubics(100'000, 100);
  for (auto _ : state) {
    auto back = svgpath::parse(svgpath::write(p));
    benchmark::DoNotOptimize(back.ok());
  }
}
BENCHMARK(BM_SvgWriteParse100kCubics)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
