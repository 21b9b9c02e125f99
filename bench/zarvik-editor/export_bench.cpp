// The writers on the same 2,000 mixed objects as the render items, whose
// uncached time (render_items_bench's BM_RenderItemsJsonMixed2000AllMoved,
// the same pieces computed) is their yardstick; STL of letter outlines, ear
// clipping as rings grow, and loadDxf of many LINEs. The engine build's
// figures come from export_node_timing.
#include <benchmark/benchmark.h>

#include "file_scenes.h"
#include "mixed_objects.h"
#include "zarvik-core/geom/earcut.h"
#include "zarvik-editor/io/dxf.h"
#include "zarvik-editor/io/eps_export.h"
#include "zarvik-editor/io/pdf_export.h"
#include "zarvik-editor/io/stl_export.h"
#include "zarvik-editor/io/svg_export.h"

namespace {

const model::Document& mixed() {
  static const model::Document doc = mixed_document(2000);
  return doc;
}

void BM_ToSvgMixed2000(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(exports::to_svg(mixed(), {}));
}
BENCHMARK(BM_ToSvgMixed2000)->Unit(benchmark::kMillisecond);

void BM_ToPdfMixed2000(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(exports::to_pdf(mixed(), {}));
}
BENCHMARK(BM_ToPdfMixed2000)->Unit(benchmark::kMillisecond);

void BM_ToEpsMixed2000(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(exports::to_eps(mixed(), {}));
}
BENCHMARK(BM_ToEpsMixed2000)->Unit(benchmark::kMillisecond);

void BM_ToStl300Letters(benchmark::State& state) {
  const model::Document doc = file_scenes::letters(300);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto stl = exports::to_stl(doc, {}, 24);
    bytes = stl.size();
    benchmark::DoNotOptimize(stl);
  }
  state.counters["triangles"] = static_cast<double>((bytes - 84) / 50);
}
BENCHMARK(BM_ToStl300Letters)->Unit(benchmark::kMillisecond);

// 4x the points should take at most 5x the time. Argument 1: a zigzag
// outline (every other point reflex) or a smooth one.
void BM_Earcut(benchmark::State& state) {
  const auto rings = file_scenes::ring_with_hole(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(earcut::triangulate(rings));
}
BENCHMARK(BM_Earcut)
    ->ArgsProduct({{256, 1024, 4096, 16384, 65536, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_LoadDxf100kLines(benchmark::State& state) {
  const std::string text = file_scenes::dxf_lines(100000);
  for (auto _ : state) benchmark::DoNotOptimize(imports::read_dxf(text, std::string("lines.dxf")));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadDxf100kLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
