// The hatch figures for the engine build, run by hand under node (Google
// Benchmark is not built for WebAssembly):
//   node --no-experimental-fetch build/wasm/zarvik-core/hatch_node_timing.js
#include <cstdint>
#include <cstdio>

#include "hatch_fixture.h"
#include "../common/node_timing.h"
#include "zarvik-core/hatch/hatch.h"

int main() {
  for (std::size_t edges : {500, 2000, 8000}) {
    const model::Object o = hatched(wobbly_ring(edges, 500), model::HatchPattern::Concentric, 0.06);
    std::uint64_t anchors = 0;
    const double ms = best_ms(2, [&] { anchors = hatch::anchor_total(hatch::generate_hatch(o, *o.hatch)); });
    std::printf("concentric, radius 500, spacing 0.06, %zu edges: %.0f ms (%llu anchors)\n", edges, ms,
                static_cast<unsigned long long>(anchors));
  }
  const model::Object big = hatched(wobbly_ring(200000, 500), model::HatchPattern::Lines, 20);
  hatch::hatch_cached(big);
  const double hit = best_ms(20, [&] { hatch::hatch_cached(big); });
  std::printf("cache hit, 200000 anchors: %.2f ms\n", hit);
  return 0;
}
