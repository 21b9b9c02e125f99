// The canvas's per-frame call: render items of 2,000 mixed objects (the
// WebAssembly figure comes from render_items_node_timing and
// bench/zarvik-wasm/render_items_timing.mjs).
#include <benchmark/benchmark.h>

#include "mixed_objects.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/render/render_items.h"

namespace {

void BM_RenderItemsJsonMixed2000(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  ed.document_mut() = mixed_document(2000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = render_items::render_items_json(ed);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderItemsJsonMixed2000)->Unit(benchmark::kMillisecond);

// Every object moved before each frame: nothing can be reused (a drag of
// everything, or the first frame after loading).
void BM_RenderItemsJsonMixed2000AllMoved(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  ed.document_mut() = mixed_document(2000);
  for (auto _ : state) {
    for (auto& layer : ed.document_mut().layers)
      for (auto& o : layer.objects) o.transform[4] += 0.5;
    benchmark::DoNotOptimize(render_items::render_items_json(ed));
  }
}
BENCHMARK(BM_RenderItemsJsonMixed2000AllMoved)->Unit(benchmark::kMillisecond);

void BM_RenderItemsJsonMixed2000In3d(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  ed.document_mut() = mixed_document(2000);
  auto view = ed.view();
  view.show_3d = true;
  view.cam_tilt = 20;
  view.cam_turn = -30;
  ed.set_view(view);
  for (auto _ : state) benchmark::DoNotOptimize(render_items::render_items_json(ed));
}
BENCHMARK(BM_RenderItemsJsonMixed2000In3d)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
