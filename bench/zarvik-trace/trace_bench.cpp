// Per stage and end to end: a flat-colour illustration and a noisy photo at
// 1000 x 750, and the 6000 x 4500 worst case (binary, maxSize 0). The same
// bitmaps go through potrace (binary anchor) when it is installed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "zarvik-trace/cluster.h"
#include "zarvik-trace/image.h"
#include "zarvik-trace/masks.h"
#include "zarvik-trace/palette.h"
#include "zarvik-trace/trace.h"
#include "../../zarvik-trace/tests/pbm.h"
#include "bmp.h"

namespace {

image::Raster illustration(std::uint32_t w, std::uint32_t h) {
  image::Raster r{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  const std::uint8_t colours[5][3] = {{230, 60, 40}, {30, 90, 200}, {250, 200, 20}, {40, 160, 70}, {20, 20, 20}};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double u = double(x) / w, v = double(y) / h;
      int k = -1;
      for (int i = 0; i < 5; ++i) {
        const double cx = 0.15 + 0.17 * i, cy = 0.5 + 0.25 * std::sin(i * 1.7);
        if ((u - cx) * (u - cx) + (v - cy) * (v - cy) < 0.012 + 0.004 * i) k = i;
      }
      if (k >= 0) std::copy(colours[k], colours[k] + 3, &r.rgba[(std::size_t{y} * w + x) * 4]);
    }
  return r;
}

image::Raster photo(std::uint32_t w, std::uint32_t h) {
  auto r = illustration(w, h);
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 14);
  for (std::size_t i = 0; i < r.rgba.size(); ++i)
    if (i % 4 != 3) r.rgba[i] = static_cast<std::uint8_t>(std::clamp(r.rgba[i] + noise(rng), 0.0, 255.0));
  return r;
}

void peak_memory(benchmark::State& st) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  st.counters["peak_rss_MB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_Quantize(benchmark::State& st, bool noisy) {
  const auto src = noisy ? photo(1000, 750) : illustration(1000, 750);
  for (auto _ : st) {
    auto r = src;
    benchmark::DoNotOptimize(palette::quantize(r, 0));
  }
}

void BM_Denoise(benchmark::State& st) {
  const auto src = photo(1000, 750);
  for (auto _ : st) {
    auto r = src;
    palette::denoise(r);
    benchmark::DoNotOptimize(r.rgba.data());
  }
}

void BM_ClusterColour(benchmark::State& st) {
  auto r = illustration(1000, 750);
  palette::quantize(r, 0);
  for (auto _ : st) benchmark::DoNotOptimize(cluster::to_svg(r, {true, true, 4, cluster::PathMode::none}));
}

void BM_TraceEndToEnd(benchmark::State& st, bool noisy, bool binary) {
  const auto bytes = bmp(noisy ? photo(1000, 750) : illustration(1000, 750));
  zarvik_trace::TraceOptions o;
  if (binary) o.color_mode = zarvik_trace::ColorMode::binary;
  std::uint64_t paths = 0, nodes = 0;
  for (auto _ : st) {
    auto out = zarvik_trace::trace_image(bytes, o);
    if (out) paths = out->paths, nodes = out->nodes;
  }
  st.counters["paths"] = double(paths);
  st.counters["nodes"] = double(nodes);
}

void BM_WorstCaseBinary(benchmark::State& st) {
  const auto bytes = bmp(illustration(6000, 4500));
  zarvik_trace::TraceOptions o;
  o.color_mode = zarvik_trace::ColorMode::binary;
  o.max_size = 0;
  for (auto _ : st) benchmark::DoNotOptimize(zarvik_trace::trace_image(bytes, o));
  peak_memory(st);
}

// potrace on the same binary bitmap (PBM), as an independent anchor.
void BM_PotraceBinary(benchmark::State& st) {
  if (std::system("command -v potrace >/dev/null 2>&1") != 0) {
    st.SkipWithError("potrace not installed");
    return;
  }
  auto r = illustration(1000, 750);
  const std::string pbm = "/tmp/kv-trace-bench.pbm";
  testimg::write_pbm(r, pbm);
  for (auto _ : st) benchmark::DoNotOptimize(std::system(("potrace -s -o /dev/null " + pbm).c_str()));
  std::remove(pbm.c_str());
}

BENCHMARK_CAPTURE(BM_Quantize, flat, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quantize, noisy, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Denoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterColour)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceEndToEnd, flat_colour, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceEndToEnd, noisy_colour, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceEndToEnd, flat_binary, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PotraceBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstCaseBinary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
