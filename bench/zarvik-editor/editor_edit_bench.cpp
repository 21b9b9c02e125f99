// Hit tests and commits beyond editor_bench's: a hit found deep in the
// stack, commits in the steady state, one that rewrites one object, and one
// while recording.
#include <benchmark/benchmark.h>

#include "editor_fill.h"
#include "zarvik-editor/editor/editor.h"

namespace {

void BM_HitTest5000Found(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill_editor(ed, 5000, false);
  for (auto _ : state) benchmark::DoNotOptimize(ed.hit_test(25, 5, 3));  // near the bottom of the stack
}
BENCHMARK(BM_HitTest5000Found)->Unit(benchmark::kMillisecond);

// Commits until the history is full (64 MiB is nine 7 MB snapshots): from
// then on a commit writes into the buffer of the snapshot it drops. Fresh
// memory is what the first commits pay for (page faults, not copying).
void warm_up(editor::Editor& ed, double& w) {
  for (int i = 0; i < 10; ++i) {
    ed.set_size(w += 1, 800);
    ed.commit();
  }
}

// editor_bench's commit once every object's text is written and the history full.
void BM_Commit1000WithImageWarm(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill_editor(ed, 1000, true);
  double w = 1000;
  warm_up(ed, w);
  for (auto _ : state) {
    ed.set_size(w += 1, 800);
    ed.commit();
  }
}
BENCHMARK(BM_Commit1000WithImageWarm)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Commit1000WithImageMoveOne(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill_editor(ed, 1000, true);
  double w = 1000;
  warm_up(ed, w);
  double x = 0;
  for (auto _ : state) {
    ed.document_mut().layers[10].objects[0].transform[4] = x += 1;
    ed.commit();
  }
}
BENCHMARK(BM_Commit1000WithImageMoveOne)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Commit1000WithImageRecording(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill_editor(ed, 1000, true);
  ed.set_journal_enabled(true);
  double w = 1000;
  warm_up(ed, w);
  for (auto _ : state) {
    ed.set_size(w += 1, 800);
    ed.commit();
  }
}
BENCHMARK(BM_Commit1000WithImageRecording)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
