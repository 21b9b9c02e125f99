#include <benchmark/benchmark.h>

#include <string>

#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/svg/svg.h"

namespace {

// About 5 MB of traced-looking SVG: many filled paths with long coordinate
// lists, as bitmap tracing hands them to the importer.
std::string traced_svg() {
  auto g = rng::Pcg32::from_seed(7);
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"800\">\n";
  while (s.size() < 5'000'000) {
    s += "<path fill=\"#102030\" transform=\"translate(1 2)\" d=\"M";
    for (int i = 0; i < 199; ++i) {
      s += std::to_string(g.next_u32() % 100000 / 100.0) + "," +
           std::to_string(g.next_u32() % 80000 / 100.0) + (i % 3 == 0 && i < 198 ? " C" : " ");
    }
    s += "Z\"/>\n";
  }
  return s + "</svg>\n";
}

void BM_SvgImportTraced(benchmark::State& state) {
  const std::string text = traced_svg();
  for (auto _ : state) benchmark::DoNotOptimize(svg::import_svg(text));
  auto doc = svg::import_svg(text);
  state.counters["layers"] = doc.ok() ? static_cast<double>(doc.value().layers.size()) : -1.0;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SvgImportTraced)->Unit(benchmark::kMillisecond);

// One element of 30,000 attributes (some 320 KB): the reader's work on a
// tag grows with its length, not with the square of it.
void BM_SvgImportManyAttributes(benchmark::State& state) {
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><rect";
  for (int i = 0; i < 30000; ++i) text += " a" + std::to_string(i) + "=\"1\"";
  text += " width=\"1\" height=\"1\"/></svg>";
  for (auto _ : state) benchmark::DoNotOptimize(svg::import_svg(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SvgImportManyAttributes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
