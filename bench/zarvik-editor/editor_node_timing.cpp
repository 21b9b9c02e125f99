// The editor benchmarks for the engine build, run by hand under node
// (Google Benchmark is not built for WebAssembly):
//   node --no-experimental-fetch build/wasm/zarvik-editor/editor_node_timing.js
#include <cstdio>

#include "editor_fill.h"
#include "../common/node_timing.h"

// Times hit tests on one editor and commits on another, then prints milliseconds. The three commit
// figures share their editor, so its width and history carry over from one to the next, and the
// journal is switched on last to keep it out of the first two.
int main() {
  editor::Editor hits(1152, 1152);
  fill_editor(hits, 5000, false);
  std::optional<std::uint64_t> found;
  double miss = best_ms(50, [&] { found = hits.hit_test(-50, -50, 3); });
  double deep = best_ms(50, [&] { found = hits.hit_test(25, 5, 3); });
  std::printf("hit_test 5000 objects: miss %.3f ms, hit near the bottom %.3f ms\n", miss, deep);

  editor::Editor ed(1152, 1152);
  fill_editor(ed, 1000, true);
  double w = 1000;
  // Committed outside the timings, so the first commit of the filled document is not among the
  // measured runs.
  ed.commit();
  double commit = best_ms(20, [&] {
    ed.set_size(w += 1, 800);
    ed.commit();
  });
  double x = 0;
  double move = best_ms(20, [&] {
    ed.document_mut().layers[10].objects[0].transform[4] = x += 1;
    ed.commit();
  });
  ed.set_journal_enabled(true);
  double recording = best_ms(10, [&] {
    ed.set_size(w += 1, 800);
    ed.commit();
  });
  std::printf("commit 1000 objects + 7 MB image: resized %.2f ms, one object moved %.2f ms, recording %.2f ms\n",
              commit, move, recording);
  return 0;
}
