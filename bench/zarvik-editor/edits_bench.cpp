// The editing methods' costs: a node drag step on a 20,000-anchor path
// (the anchor move and the object's render item, as the node tool does per
// pointer move), an eraser stroke across 500 filled objects, and a grid
// array of 1,000 copies with its commit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "zarvik-editor/edit/arrays.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/nodes.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/render/render_items.h"
#include "edit_scenes.h"

namespace {

void BM_NodeDrag20000(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  auto id = add_long_path(ed);
  auto& doc = ed.document_mut();
  double x = 0;
  for (auto _ : state) {
    edit::move_anchor(doc, id, 0, 10000, x += 0.5, 40);
    benchmark::DoNotOptimize(render_items::object_render_item_json(ed, id));
  }
}
BENCHMARK(BM_NodeDrag20000)->Unit(benchmark::kMillisecond);

void BM_Erase500(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    editor::Editor ed(1152, 1152);
    add_erase_targets(ed);
    state.ResumeTiming();
    benchmark::DoNotOptimize(edit::erase_stroke(ed.document_mut(), kEraseStroke, 12, 0));
  }
}
BENCHMARK(BM_Erase500)->Unit(benchmark::kMillisecond);

void BM_ArrayGrid1000AndCommit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    editor::Editor ed(1152, 1152);
    auto id = edit::add_star(ed.document_mut(), 20, 20, 5, 10, 4);
    state.ResumeTiming();
    edit::array_grid(ed.document_mut(), {id}, 25, 40, 2, 2);
    ed.commit();
  }
}
BENCHMARK(BM_ArrayGrid1000AndCommit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
