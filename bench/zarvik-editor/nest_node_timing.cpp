// The nesting figures in the engine build, run by hand under node (Google
// Benchmark is not built for WebAssembly):
//   node --no-experimental-fetch build/wasm/zarvik-editor/nest_node_timing.js
// The same work as nest_bench.cpp: 60 parts with rotation on a 24 x 12 in
// artboard. Each figure is the best of its runs.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "nest_parts.h"
#include "zarvik-editor/cutting/nest.h"
#include "zarvik-editor/editor/editor.h"

namespace {

using Clock = std::chrono::steady_clock;

void time_nest(const char* what, void (*fill)(model::Document&)) {
  double best = 1e300;
  std::size_t placed = 0;
  for (int i = 0; i < 3; ++i) {
    editor::Editor ed(kWidth, kHeight);
    fill(ed.document_mut());
    const auto start = Clock::now();
    placed = cutting::nest_objects(ed.document_mut(), {}, kGap, true, false).moved.size();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("nest 60 %s parts, rotation on: %.0f ms (best of 3), %zu placed\n", what, best, placed);
}

}  // namespace

int main() {
  time_nest("concave", concave);
  time_nest("rectangular", rectangles);
}
