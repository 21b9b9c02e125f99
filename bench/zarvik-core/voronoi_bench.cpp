/*
 * Times Delaunay triangulation and the Voronoi steps built around it. Triangulation runs on random
 * points and on a regular grid; the cell cases run inside one fixed square, first on plain random
 * seeds and then through seeding, relaxing, splitting and cell building in sequence. Generators
 * start from fixed seeds, so each run of a case gets the same input.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "zarvik-core/geom/delaunay.h"
#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/geom/voronoi.h"
#include "zarvik-core/geom/voronoi_seed.h"

namespace {

std::vector<delaunay::Point> random_points(std::size_t n) {
  auto g = rng::Pcg32::from_seed(1);
  std::vector<delaunay::Point> p(n);
  for (auto& q : p) q = {g.next_f64() * 1000, g.next_f64() * 1000};
  return p;
}

void BM_DelaunayRandom(benchmark::State& state) {
  const auto p = random_points(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(delaunay::triangulate(p));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DelaunayRandom)->Arg(100000)->Unit(benchmark::kMillisecond);

// Integer grids are the worst case for the exact fallback: every square is
// cocircular.
void BM_DelaunayGrid(benchmark::State& state) {
  // A side of 316 gives 99,856 points, close to the 100,000 of the random case, so the two rates
  // can be compared.
  std::vector<delaunay::Point> p;
  for (int i = 0; i < state.range(0); ++i)
    for (int j = 0; j < state.range(0); ++j) p.push_back({double(i), double(j)});
  for (auto _ : state) benchmark::DoNotOptimize(delaunay::triangulate(p));
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_DelaunayGrid)->Arg(316)->Unit(benchmark::kMillisecond);

const voronoi::Rect kBox{0, 0, 1000, 1000};

void BM_VoronoiCells(benchmark::State& state) {
  auto g = rng::Pcg32::from_seed(2);
  // Zero spacing and a test that accepts every point leave the seeds spread over the whole box.
  const auto seeds = voronoi::random_seeds(kBox, static_cast<std::uint32_t>(state.range(0)), 0, g,
                                           [](double, double) { return true; });
  for (auto _ : state) benchmark::DoNotOptimize(voronoi::voronoi_cells(seeds, kBox));
}
BENCHMARK(BM_VoronoiCells)->Arg(4000)->Unit(benchmark::kMillisecond);

// Seeding with spacing, ten relaxation rounds, then splitting, as a hatch
// does at its seed limit.
void BM_VoronoiSeedRelaxSplit(benchmark::State& state) {
  // A disc of radius 500 that touches all four sides of the box; 250000 is the radius squared.
  const auto inside = [](double x, double y) { return (x - 500) * (x - 500) + (y - 500) * (y - 500) < 250000; };
  for (auto _ : state) {
    // Recreated in each pass, so every iteration starts from the same random sequence and does the
    // same work.
    auto g = rng::Pcg32::from_seed(3);
    auto seeds = voronoi::random_seeds(kBox, 4000, 5.0, g, inside);
    seeds = voronoi::lloyd_relax(seeds, kBox, static_cast<std::uint32_t>(state.range(0)), inside);
    seeds = voronoi::split_large_cells(seeds, kBox, 20.0, 3, inside);
    benchmark::DoNotOptimize(voronoi::voronoi_cells(seeds, kBox));
  }
}
BENCHMARK(BM_VoronoiSeedRelaxSplit)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
