// The hatch figures for the engine build, run by hand under node (Google
// Benchmark is not built for WebAssembly):
//   node --no-experimental-fetch build/wasm/zarvik-core/hatch_node_timing.js
#include <chrono>
#include <cmath>
#include <cstdio>

#include "zarvik-core/hatch.h"

namespace {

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

// The same wobbly ring of straight edges as the native hatch benchmark.
model::VectorPath wobbly_ring(std::size_t edges, double radius) {
  model::SubPath sub;
  sub.closed = true;
  for (std::size_t i = 0; i < edges; ++i) {
    const double t = 2 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(edges);
    const double r = radius * (1 + 0.08 * std::sin(37 * t) + 0.03 * std::sin(211 * t));
    sub.anchors.push_back({{r * std::cos(t), r * std::sin(t)}, std::nullopt, std::nullopt});
  }
  return model::VectorPath{{sub}};
}

model::Object hatched(model::VectorPath path, model::HatchPattern pattern, double spacing) {
  model::Object o;
  o.id = 1;
  o.geometry.value = std::move(path);
  model::HatchMeta m;
  m.pattern = pattern;
  m.spacing = spacing;
  m.angle_deg = 15;
  o.hatch = m;
  return o;
}

}  // namespace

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
