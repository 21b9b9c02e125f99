#pragma once
// The timing loop of the engine build's figures, run by hand under node
// (Google Benchmark is not built for WebAssembly): the best of a few runs.
#include <chrono>

template <class F>
double best_ms(int runs, F f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    f();
    std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
    if (d.count() < best) best = d.count();
  }
  return best;
}
