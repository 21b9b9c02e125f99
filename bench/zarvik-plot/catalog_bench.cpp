// Cost of reading the eight built-in profile texts (done once per process)
// and of answering the machine_catalog command.
#include <benchmark/benchmark.h>

#include "zarvik-plot/profile.h"

static void LoadBuiltinCatalog(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(profile::load_catalog(profile::builtin_texts()));
}
BENCHMARK(LoadBuiltinCatalog);

static void CatalogJson(benchmark::State& state) {
  auto catalog = profile::machine_catalog();
  for (auto _ : state) benchmark::DoNotOptimize(profile::catalog_json(catalog));
}
BENCHMARK(CatalogJson);

static void MatchKeywords(benchmark::State& state) {
  profile::machine_catalog();
  for (auto _ : state)
    benchmark::DoNotOptimize(profile::match_keywords("USB Printing Support", "Generic Vendor"));
}
BENCHMARK(MatchKeywords);

BENCHMARK_MAIN();
