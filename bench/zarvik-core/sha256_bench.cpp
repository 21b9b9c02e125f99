/*
 * Measures the throughput of sha256::digest on a buffer of 1 MiB, filled before the timed loop
 * starts.
 */
#include "zarvik-core/base/sha256.h"

#include <benchmark/benchmark.h>

#include <string>

static void BM_Sha256(benchmark::State& state) {
  std::string data(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(sha256::digest(data));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(1 << 20);
BENCHMARK_MAIN();
