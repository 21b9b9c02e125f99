// Hatch generation per pattern on a 20,000-edge outline at a spacing the
// point budget has to coarsen, the cellular pattern at its 4000-seed cap,
// and the cost of a cache hit (the key hashes every anchor) on a
// 200,000-anchor path.
#include <benchmark/benchmark.h>

#include <cmath>

#include "hatch_fixture.h"
#include "zarvik-core/hatch/hatch.h"

namespace {

// The timed loop every case shares, with the anchors it made as a counter.
void generate_each(benchmark::State& state, const model::Object& o) {
  std::size_t anchors = 0;
  for (auto _ : state) {
    const hatch::HatchGeometry g = hatch::generate_hatch(o, *o.hatch);
    anchors = static_cast<std::size_t>(hatch::anchor_total(g));
    benchmark::DoNotOptimize(g.data());
  }
  state.counters["anchors"] = static_cast<double>(anchors);
}

void BM_Pattern(benchmark::State& state) {
  const auto pattern = static_cast<model::HatchPattern>(state.range(0));
  const auto edges = static_cast<std::size_t>(state.range(1));
  model::Object o = hatched(wobbly_ring(edges, 500), pattern, 0.06);
  if (pattern == model::HatchPattern::Voronoi) {
    o.hatch->voronoi.seeds = 4000;
    o.hatch->voronoi.max_size = 12;  // some cells split
  }
  generate_each(state, o);
}
BENCHMARK(BM_Pattern)
    ->ArgNames({"pattern", "edges"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {20000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The cellular pattern at both caps: 4000 seeds and 1000 relaxation rounds
// on the 20,000-edge ring (the relaxation rarely reaches its fixpoint early).
void BM_VoronoiAtCaps(benchmark::State& state) {
  model::Object o = hatched(wobbly_ring(20000, 500), model::HatchPattern::Voronoi, 0.06);
  o.hatch->voronoi.seeds = 4000;
  o.hatch->voronoi.relax = 1000;
  o.hatch->voronoi.max_size = 12;
  generate_each(state, o);
}
BENCHMARK(BM_VoronoiAtCaps)->Unit(benchmark::kMillisecond)->Iterations(1);

// Concentric rings over growing outlines at a spacing the vertex limit
// leaves alone (1.5 on a ring of radius 40 per 400 edges), and at one it has
// to coarsen: the cost should grow about linearly with the edges.
void BM_Concentric(benchmark::State& state) {
  const auto edges = static_cast<std::size_t>(state.range(0));
  const double radius = 40 * std::sqrt(static_cast<double>(edges) / 400);
  const double spacing = static_cast<double>(state.range(1)) / 10;
  const model::Object o = hatched(wobbly_ring(edges, radius), model::HatchPattern::Concentric, spacing);
  generate_each(state, o);
}
BENCHMARK(BM_Concentric)
    ->ArgNames({"edges", "spacing10"})
    ->ArgsProduct({{500, 2000, 8000}, {15, 1}})
    ->Unit(benchmark::kMillisecond);

// The large lettering case: radius 500 at spacing 0.06, which the vertex
// limit coarsens over several rounds.
void BM_ConcentricLarge(benchmark::State& state) {
  const model::Object o =
      hatched(wobbly_ring(static_cast<std::size_t>(state.range(0)), 500), model::HatchPattern::Concentric, 0.06);
  generate_each(state, o);
}
BENCHMARK(BM_ConcentricLarge)->ArgName("edges")->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_CacheHit(benchmark::State& state) {
  const model::Object o = hatched(wobbly_ring(200000, 500), model::HatchPattern::Lines, 20);
  hatch::hatch_cached(o);  // fills the entry
  for (auto _ : state) benchmark::DoNotOptimize(hatch::hatch_cached(o).get());
  state.counters["anchors"] = 200000;
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
