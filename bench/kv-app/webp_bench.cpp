// The native WebP encode behind File -> Export -> WebP... in the webview:
// a 12 x 12 in artboard at scale 2 (2,304 x 2,304 px) laid out like the
// 2,000 mixed objects of the render benchmarks, PNG in, WebP out.
#include <benchmark/benchmark.h>

#include "../../zarvik-trace/tests/image_files.h"
#include "app/files/webp.h"

namespace {

const testimg::Bytes& artboard_png() {
  static const testimg::Bytes png = [] {
    image::Raster r{2304, 2304, std::vector<std::uint8_t>(std::size_t{2304} * 2304 * 4, 0)};
    for (int i = 0; i < 2000; ++i) {
      const std::uint32_t x0 = (i % 50) * 44, y0 = (i / 50) * 44;
      const std::uint8_t c = static_cast<std::uint8_t>(i * 37);
      for (std::uint32_t y = y0; y < y0 + 20 && y < r.height; ++y)
        for (std::uint32_t x = x0; x < x0 + 30 && x < r.width; ++x) testimg::set(r, x, y, 200, c, 255 - c, 255);
    }
    return testimg::png(r);
  }();
  return png;
}

void BM_EncodeWebp2304(benchmark::State& state) {
  const auto& png = artboard_png();
  std::size_t size = 0;
  for (auto _ : state) {
    auto out = webp::encode_webp(png, 0.8);
    size = out ? out.value().size() : 0;
    benchmark::DoNotOptimize(size);
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
  state.counters["webp_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeWebp2304)->Unit(benchmark::kMillisecond);

// The PNG decode alone, the first part of the command's work.
void BM_DecodePng2304(benchmark::State& state) {
  const auto& png = artboard_png();
  for (auto _ : state) benchmark::DoNotOptimize(image::decode(png));
}
BENCHMARK(BM_DecodePng2304)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
