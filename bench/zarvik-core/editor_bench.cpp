// The editor engine's per-frame and per-edit costs: render items at 2,000
// objects, a hit test at 5,000, and a commit with 1,000 objects and a
// 7 MB image data URL.
#include <benchmark/benchmark.h>

#include <string>

#include "zarvik-core/editor.h"
#include "zarvik-core/render_items.h"

namespace {

// Adds objects straight to the editor's document without a commit, alternating filled rectangles
// and stroked ellipses so that both geometries and both styles are exercised.
void fill(editor::Editor& ed, int count, bool with_image) {
  auto& doc = ed.document_mut();
  for (int i = 0; i < count; ++i) {
    model::Object o;
    // The integer division picks the row, so it must happen before the multiplication by 20.0.
    // Object 51 lands in column 1 of row 1, at (20, 20).
    double x = (i % 50) * 20.0, y = (i / 50) * 20.0;
    o.transform = {1, 0, 0, 1, x, y};
    if (i % 2 == 0) {
      o.geometry.value = model::Primitive{model::Primitive::Rect{15, 10}};
      o.style.fill = model::Fill{{200, 10, 10, 255}};
    } else {
      o.geometry.value = model::Primitive{model::Primitive::Ellipse{7, 5}};
      o.style.stroke = model::Stroke{{0, 0, 0, 255}, 1.5};
    }
    // Ids come from the document's own counter, which is advanced each time; the image below
    // continues the same sequence, so no id repeats.
    o.id = doc.next_id++;
    model::Layer::from_object(doc, std::move(o));
  }
  if (with_image) {
    model::Object img;
    img.geometry.value = model::Primitive{model::Primitive::Rect{100, 100}};
    img.image = model::ImageRef{"data:image/png;base64," + std::string(7'000'000, 'A'), 100, 100};
    img.id = doc.next_id++;
    model::Layer::from_object(doc, std::move(img));
  }
}

void BM_RenderItems2000(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill(ed, 2000, false);
  for (auto _ : state) benchmark::DoNotOptimize(render_items::render_items_json(ed));
}
BENCHMARK(BM_RenderItems2000)->Unit(benchmark::kMillisecond);

void BM_HitTest5000(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill(ed, 5000, false);
  // The grid starts at the origin and extends to positive coordinates, so (-50, -50) is well clear
  // of it even with the 3 passed as the last argument.
  for (auto _ : state) benchmark::DoNotOptimize(ed.hit_test(-50, -50, 3));  // a miss walks everything
}
BENCHMARK(BM_HitTest5000)->Unit(benchmark::kMillisecond);

void BM_Commit1000WithImage(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  fill(ed, 1000, true);
  double w = 1000;
  for (auto _ : state) {
    // The width grows every round, 1001 first, so each commit follows a real change to the
    // document. The size change itself is part of the measured time.
    ed.set_size(w += 1, 800);
    ed.commit();
  }
}
BENCHMARK(BM_Commit1000WithImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
