// Cost of resolving a face: a cache hit (every glyph run of a text does one)
// against a first resolution that reads and parses every installed face of
// the family.
#include <benchmark/benchmark.h>

#include "zarvik-fonts/registry.h"

static void ResolveCached(benchmark::State& state) {
  if (!zarvik_fonts::resolve_face("DejaVu Sans", 400, false)) state.SkipWithError("DejaVu Sans is not installed");
  for (auto _ : state) benchmark::DoNotOptimize(zarvik_fonts::resolve_face("DejaVu Sans", 400, false));
}
BENCHMARK(ResolveCached);

static void ResolveInstalledUncached(benchmark::State& state) {
  for (auto _ : state) {
    zarvik_fonts::evict_family("DejaVu Sans");
    benchmark::DoNotOptimize(zarvik_fonts::resolve_face("DejaVu Sans", 700, true));
  }
}
BENCHMARK(ResolveInstalledUncached)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
