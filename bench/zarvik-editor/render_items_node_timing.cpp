// render_items_json at 2,000 mixed objects in the engine build, run by hand
// under node (Google Benchmark is not built for WebAssembly):
//   node build/wasm/zarvik-editor/render_items_node_timing.js [project.kv]
// With a path it also writes the project there, for the boundary timing in
// bench/zarvik-wasm/render_items_timing.mjs.
#include <chrono>
#include <cstdio>

#include "mixed_objects.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/render/render_items.h"

int main(int argc, char** argv) {
  editor::Editor ed(1152, 1152);
  ed.document_mut() = mixed_document(2000);
  double best = 1e300;
  std::size_t bytes = 0;
  for (int i = 0; i < 30; ++i) {
    auto start = std::chrono::steady_clock::now();
    bytes = render_items::render_items_json(ed).size();
    std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
    if (d.count() < best) best = d.count();
  }
  std::printf("render_items_json 2000 mixed: %.2f ms (best of 30), %zu bytes\n", best, bytes);
  // Every object moved before each run: nothing kept can be reused.
  best = 1e300;
  for (int i = 0; i < 30; ++i) {
    for (auto& layer : ed.document_mut().layers)
      for (auto& o : layer.objects) o.transform[4] += 0.5;
    auto start = std::chrono::steady_clock::now();
    bytes = render_items::render_items_json(ed).size();
    std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
    if (d.count() < best) best = d.count();
  }
  std::printf("render_items_json 2000 mixed, all moved: %.2f ms (best of 30)\n", best);
  // Every object's opacity changed: a moved item's kept text cannot serve.
  const model::Document moved = ed.document();
  best = 1e300;
  for (int i = 0; i < 30; ++i) {
    for (auto& layer : ed.document_mut().layers)
      for (auto& o : layer.objects) o.opacity = i % 2 ? 1.0 : 0.875;
    auto start = std::chrono::steady_clock::now();
    bytes = render_items::render_items_json(ed).size();
    std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
    if (d.count() < best) best = d.count();
  }
  std::printf("render_items_json 2000 mixed, all restyled: %.2f ms (best of 30)\n", best);
  ed.document_mut() = moved;
  if (argc > 1) {
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    const std::string text = ed.to_json();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return 0;
}
