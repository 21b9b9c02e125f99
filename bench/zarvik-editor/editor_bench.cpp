// The editor engine's per-frame and per-edit costs: render items at 2,000
// objects, a hit test at 5,000, and a commit with 1,000 objects and a
// 7 MB image data URL.
#include <benchmark/benchmark.h>

#include <string>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/render/render_items.h"
#include "editor_fill.h"
#include "mixed_objects.h"
#include "zarvik-editor/edit/styles.h"

namespace {


void BM_RenderItems2000(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill_editor(ed, 2000, false);
  for (auto _ : state) benchmark::DoNotOptimize(render_items::render_items_json(ed));
}
BENCHMARK(BM_RenderItems2000)->Unit(benchmark::kMillisecond);

void BM_HitTest5000(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill_editor(ed, 5000, false);
  for (auto _ : state) benchmark::DoNotOptimize(ed.hit_test(-50, -50, 3));  // a miss walks everything
}
BENCHMARK(BM_HitTest5000)->Unit(benchmark::kMillisecond);

void BM_Commit1000WithImage(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill_editor(ed, 1000, true);
  double w = 1000;
  for (auto _ : state) {
    ed.set_size(w += 1, 800);
    ed.commit();
  }
}
BENCHMARK(BM_Commit1000WithImage)->Unit(benchmark::kMillisecond);

// One object's fill changed and committed among 5,000 mixed objects: what an
// Inspector colour edit costs the engine, through the way in that names the
// object (argument 1) and through the one that may change anything (0).
void BM_CommitFillEdit5000Mixed(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  ed.document_mut() = mixed_document(5000);
  ed.commit();
  const auto id = ed.document().layers[300].objects.front().id;
  const bool named = state.range(0) != 0;
  int k = 0;
  for (auto _ : state) {
    model::Document& doc = named ? ed.document_for(id) : ed.document_mut();
    edit::set_fill(doc, id, (k++ % 2) ? "#112233" : "#445566");
    ed.commit();
  }
}
BENCHMARK(BM_CommitFillEdit5000Mixed)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
