// The model worker's render: 500k triangles, 200 lines, hidden lines and the
// outline on; the quick preview at 100k (the engine build's figures come from
// slicer_node_timing).
#include <benchmark/benchmark.h>

#include "slicer_mesh.h"
#include "zarvik-editor/slicing/slicer.h"

namespace {

// Loads the sphere once before the timed loop, so an iteration costs one Slicer::render plus the
// walk that counts anchors. A mesh that fails to load or is not watertight ends the run with an
// error, not a figure.
void render(benchmark::State& state, std::uint32_t triangles, bool quick) {
  slicing::Slicer slicer;
  auto info = slicer.load_mesh(bumpy_sphere(triangles));
  if (!info.ok() || !info->watertight) {
    state.SkipWithError("the mesh did not load closed");
    return;
  }
  slicing::ContourParams p;
  p.lines = 200;
  p.quick = quick;
  std::size_t anchors = 0;
  for (auto _ : state) {
    slicing::Drawing d = slicer.render(p);
    // Reset on each pass, so the counter reports the last drawing's anchors, not a sum over
    // iterations.
    anchors = 0;
    for (const auto& sp : d.contours.subpaths) anchors += sp.anchors.size();
    benchmark::DoNotOptimize(d);
  }
  // The sphere's grid rounds down: asking for 500'000 gives 353 rows by 706 columns, which is
  // 497'024 triangles.
  state.counters["triangles"] = double(info->triangles);
  state.counters["contour_anchors"] = double(anchors);
}

void BM_SliceHidden500k(benchmark::State& state) { render(state, 500'000, false); }
BENCHMARK(BM_SliceHidden500k)->Unit(benchmark::kMillisecond);

void BM_SliceQuick100k(benchmark::State& state) { render(state, 100'000, true); }
BENCHMARK(BM_SliceQuick100k)->Unit(benchmark::kMillisecond);

// Building the sphere happens inside the timed loop, so the figure includes it.
void BM_LoadMesh500k(benchmark::State& state) {
  for (auto _ : state) {
    slicing::Slicer slicer;
    benchmark::DoNotOptimize(slicer.load_mesh(bumpy_sphere(500'000)));
  }
}
BENCHMARK(BM_LoadMesh500k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
