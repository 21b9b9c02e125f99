#include <benchmark/benchmark.h>

#include <string>

#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/base/siphash.h"
#include "zarvik-core/svg/xml.h"

namespace {

// About 5 MB of traced-looking SVG: many paths with long coordinate lists.
std::string traced_svg() {
  auto g = rng::Pcg32::from_seed(1);
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"800\">\n";
  while (s.size() < 5'000'000) {
    s += "<path fill=\"#102030\" d=\"M";
    for (int i = 0; i < 200; ++i) s += std::to_string(g.next_u32() % 100000 / 100.0) + "," + std::to_string(g.next_u32() % 80000 / 100.0) + " ";
    s += "Z\"/>\n";
  }
  return s + "</svg>\n";
}

void BM_XmlParseTracedSvg(benchmark::State& state) {
  const std::string text = traced_svg();
  for (auto _ : state) benchmark::DoNotOptimize(xml::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_XmlParseTracedSvg)->Unit(benchmark::kMillisecond);

// What a hatch cache hit costs on a 200k-anchor path: two floats and two
// handle flags per anchor through SipHash-1-3.
void BM_SipHashAnchors(benchmark::State& state) {
  const std::int64_t anchors = state.range(0);
  for (auto _ : state) {
    siphash::Hasher h;
    for (std::int64_t i = 0; i < anchors; ++i) {
      h.write_f64(static_cast<double>(i));
      h.write_f64(static_cast<double>(i) * 0.5);
      h.write_u8(0);
      h.write_u8(0);
    }
    benchmark::DoNotOptimize(h.finish());
  }
  state.SetItemsProcessed(state.iterations() * anchors);
}
BENCHMARK(BM_SipHashAnchors)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
