// The editing figures in the engine build, run by hand under node (Google
// Benchmark is not built for WebAssembly):
//   node build/wasm/zarvik-editor/edits_node_timing.js
// The same work as edits_bench.cpp: a node drag step on a 20,000-anchor
// path, an eraser stroke across 500 filled objects, a grid array of 1,000
// copies with its commit. Each figure is the best of its runs.
#include <chrono>
#include <cstdio>

#include "edit_scenes.h"
#include "zarvik-editor/edit/arrays.h"
#include "zarvik-editor/edit/nodes.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/render/render_items.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  {
    editor::Editor ed(1152, 1152);
    auto id = add_long_path(ed);
    double best = 1e300, x = 0;
    std::size_t bytes = 0;
    for (int i = 0; i < 50; ++i) {
      auto start = Clock::now();
      edit::move_anchor(ed.document_mut(), id, 0, 10000, x += 0.5, 40);
      bytes = render_items::object_render_item_json(ed, id).value_or("").size();
      if (double d = ms_since(start); d < best) best = d;
    }
    std::printf("node drag, 20000 anchors (moveAnchor + objectRenderItem): %.2f ms (best of 50), %zu bytes\n", best,
                bytes);
  }
  {
    double best = 1e300;
    for (int i = 0; i < 10; ++i) {
      editor::Editor ed(1152, 1152);
      add_erase_targets(ed);
      auto start = Clock::now();
      edit::erase_stroke(ed.document_mut(), kEraseStroke, 12, 0);
      if (double d = ms_since(start); d < best) best = d;
    }
    std::printf("eraseStroke across 500 filled objects: %.2f ms (best of 10)\n", best);
  }
  {
    double best = 1e300;
    for (int i = 0; i < 10; ++i) {
      editor::Editor ed(1152, 1152);
      auto id = edit::add_star(ed.document_mut(), 20, 20, 5, 10, 4);
      auto start = Clock::now();
      edit::array_grid(ed.document_mut(), {id}, 25, 40, 2, 2);
      ed.commit();
      if (double d = ms_since(start); d < best) best = d;
    }
    std::printf("arrayGrid 1000 copies + commit: %.2f ms (best of 10)\n", best);
  }
  return 0;
}
