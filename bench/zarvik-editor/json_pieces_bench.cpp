// Cutting the canvas's render items (2,000 mixed objects) into pieces for
// the page, on top of writing them (see render_items_bench).
#include <benchmark/benchmark.h>

#include "mixed_objects.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-core/json/json_pieces.h"
#include "zarvik-editor/render/render_items.h"

namespace {

void BM_SplitRenderItemsMixed2000(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  ed.document_mut() = mixed_document(2000);
  const std::string text = render_items::render_items_json(ed);
  for (auto _ : state) {
    auto pieces = json::split_array(text);
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitRenderItemsMixed2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
