// The slicer's render in the engine build, run by hand under node (Google
// Benchmark is not built for WebAssembly):
//   node build/wasm/zarvik-editor/slicer_node_timing.js
#include <chrono>
#include <cstdio>

#include "slicer_mesh.h"
#include "zarvik-editor/slicing/slicer.h"

namespace {

// Times each render alone: the clock stops before the drawing is checked or destroyed. The minimum
// is kept because other work on the machine can only lengthen a run.
double best_ms(const slicing::Slicer& slicer, const slicing::ContourParams& p, int runs) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    slicing::Drawing d = slicer.render(p);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
    if (d.contours.subpaths.empty()) std::printf("(empty drawing)\n");
  }
  return best;
}

}  // namespace

int main() {
  slicing::ContourParams p;
  p.lines = 200;
  for (auto [triangles, quick] : {std::pair{500'000u, false}, std::pair{100'000u, true}}) {
    slicing::Slicer slicer;
    auto start = std::chrono::steady_clock::now();
    // The load figure includes building the sphere, since bumpy_sphere runs between the two clock
    // reads.
    auto info = slicer.load_mesh(bumpy_sphere(triangles));
    std::chrono::duration<double, std::milli> load = std::chrono::steady_clock::now() - start;
    if (!info.ok()) return 1;
    p.quick = quick;
    // best_ms runs while the arguments are evaluated, so p.quick has to be set by now, and an
    // empty-drawing notice prints ahead of this line.
    std::printf("%llu triangles, 200 lines, hidden lines%s: %.1f ms (best of 5), load %.1f ms\n",
                static_cast<unsigned long long>(info->triangles), quick ? ", quick" : "", best_ms(slicer, p, 5),
                load.count());
  }
  return 0;
}
