// Per stage and end to end: a flat-colour illustration and a noisy photo at
// 1000 x 750, and the 6000 x 4500 worst case (binary, maxSize 0). The same
// bitmaps go through potrace (binary anchor) when it is installed.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "zarvik-trace/cluster.h"
#include "zarvik-trace/image.h"
#include "zarvik-trace/masks.h"
#include "zarvik-trace/palette.h"
#include "zarvik-trace/trace.h"
#include "../../zarvik-trace/tests/illustration.h"
#include "../../zarvik-trace/tests/pbm.h"
#include "../../zarvik-trace/tests/image_files.h"
#include "bmp.h"

namespace {

using testimg::illustration;
using testimg::photo;

// Call it after the timed loop. The figure is the peak of the whole process and never falls, so it
// also covers building the input and any benchmark that ran earlier; run one benchmark alone with
// a filter to get its own peak. Linux reports kilobytes, hence the 1024.
void peak_memory(benchmark::State& st) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  st.counters["peak_rss_MB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_Quantize(benchmark::State& st, bool noisy) {
  const auto src = noisy ? photo(1000, 750) : illustration(1000, 750);
  for (auto _ : st) {
    // The colours are reduced in place, so each iteration starts from an untouched copy; otherwise
    // later ones would measure an already reduced picture. Copying the 3 MB raster is included in
    // the time.
    auto r = src;
    benchmark::DoNotOptimize(palette::quantize(r, 0));
  }
}

void BM_Denoise(benchmark::State& st) {
  const auto src = photo(1000, 750);
  for (auto _ : st) {
    // As in BM_Quantize, the copy keeps each pass working on the noisy original.
    auto r = src;
    palette::denoise(r);
    benchmark::DoNotOptimize(r.rgba.data());
  }
}

void BM_ClusterColour(benchmark::State& st) {
  auto r = illustration(1000, 750);
  // Reduced once outside the loop, so the time is for clustering and writing the SVG, without the
  // palette step.
  palette::quantize(r, 0);
  for (auto _ : st) benchmark::DoNotOptimize(cluster::to_svg(r, {true, true, 4, cluster::PathMode::none}));
}

// The input is a BMP made before the loop, so decoding is timed but making the picture is not. The
// flags choose photo or illustration, and binary or the default colour mode.
void BM_TraceEndToEnd(benchmark::State& st, bool noisy, bool binary) {
  const auto bytes = bmp(noisy ? photo(1000, 750) : illustration(1000, 750));
  zarvik_trace::TraceOptions o;
  if (binary) o.color_mode = zarvik_trace::ColorMode::binary;
  std::uint64_t paths = 0, nodes = 0;
  for (auto _ : st) {
    auto out = zarvik_trace::trace_image(bytes, o);
    // The counters hold the figures of the last successful trace and stay at 0 if none succeeds.
    if (out) paths = out->paths, nodes = out->nodes;
  }
  st.counters["paths"] = double(paths);
  st.counters["nodes"] = double(nodes);
}

void BM_WorstCaseBinary(benchmark::State& st) {
  // 6000 x 4500 at 4 bytes a pixel is 108 MB, held for the whole run and therefore part of the
  // reported peak.
  const auto bytes = bmp(illustration(6000, 4500));
  zarvik_trace::TraceOptions o;
  o.color_mode = zarvik_trace::ColorMode::binary;
  o.max_size = 0;
  for (auto _ : st) benchmark::DoNotOptimize(zarvik_trace::trace_image(bytes, o));
  peak_memory(st);
}

// potrace on the same binary bitmap (PBM), as an independent anchor.
void BM_PotraceBinary(benchmark::State& st) {
  // The shell's lookup fails when potrace is absent; the benchmark is then marked as skipped
  // before any file is written.
  if (std::system("command -v potrace >/dev/null 2>&1") != 0) {
    st.SkipWithError("potrace not installed");
    return;
  }
  auto r = illustration(1000, 750);
  const std::string pbm = "/tmp/kv-trace-bench.pbm";
  testimg::write_pbm(r, pbm);
  // Each iteration starts a shell and a potrace process that reads the PBM again, so the wall time
  // includes start-up. The work happens in child processes, so compare wall times, not the CPU
  // column.
  for (auto _ : st) benchmark::DoNotOptimize(std::system(("potrace -s -o /dev/null " + pbm).c_str()));
  std::remove(pbm.c_str());
}

// Mean colour difference (CIE76: Euclidean distance in Lab) between an SVG as
// rsvg-convert draws it on white and the source pixels; negative when the
// SVG cannot be drawn.
double mean_delta_e(const std::string& svg_path, const image::Raster& src) {
  const std::string png = svg_path + ".png";
  const std::string cmd = "rsvg-convert -b white -w " + std::to_string(src.width) + " -h " +
                          std::to_string(src.height) + " -o " + png + " " + svg_path + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return -1;
  auto drawn = image::decode(testimg::read_all(png));
  std::remove(png.c_str());
  // The loop below indexes both rasters with the same offset, so a drawing of another size is
  // turned away here.
  if (!drawn || drawn->rgba.size() != src.rgba.size()) return -1;
  double sum = 0;
  for (std::size_t i = 0; i < src.rgba.size(); i += 4) {
    const auto* a = &src.rgba[i];
    const auto* b = &drawn->rgba[i];
    // The distance is squared, so the root is taken per pixel before summing. The result is a mean
    // of distances and not a root mean square: pixels off by 3 and 5 average to 4. Alpha is
    // ignored.
    sum += std::sqrt(static_cast<double>(palette::distance(palette::srgb_to_lab(palette::pack(a[0], a[1], a[2])),
                                                           palette::srgb_to_lab(palette::pack(b[0], b[1], b[2])))));
  }
  return sum / static_cast<double>(src.rgba.size() / 4);
}

// Ours against imagetracerjs (run under node from its own folder) on the
// flat illustration: time per trace, mean colour difference and both ratios.
void BM_ColourAgainstImagetracer(benchmark::State& st) {
  const auto src = illustration(1000, 750);
  const auto bytes = bmp(src);
  const zarvik_trace::TraceOptions o;
  std::string svg;
  double ours_ms = 0;
  std::int64_t runs = 0;
  for (auto _ : st) {
    // Timed by hand as well, because the ratio to the other tracer is worked out inside this
    // function.
    const auto t0 = std::chrono::steady_clock::now();
    auto out = zarvik_trace::trace_image(bytes, o);
    ours_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    if (out) svg = out->svg;
  }
  ours_ms /= double(std::max<std::int64_t>(runs, 1));
  // The process id keeps two benchmark runs at the same time from sharing a folder.
  const std::string dir = std::filesystem::temp_directory_path() / ("kv-trace-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before
  // rsvg-convert reads it.
  std::ofstream(dir + "/ours.svg") << svg;
  const double ours_de = mean_delta_e(dir + "/ours.svg", src);
  st.counters["ours_ms"] = ours_ms;
  st.counters["ours_dE76"] = ours_de;
  const std::string anchor = std::string(KV_IMAGETRACER_DIR);
  const std::string report = dir + "/anchor.json";
  const std::string cmd = "cd " + anchor + " && node trace.mjs " + dir + "/anchor.svg > " + report + " 2>/dev/null";
  // The folder test comes first, so node is not started without its package. This early return has
  // to remove the temporary folder itself.
  if (!std::filesystem::exists(anchor + "/node_modules/imagetracerjs") || std::system(cmd.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    st.SkipWithError("imagetracerjs not installed (npm ci in bench/zarvik-trace/imagetracer)");
    return;
  }
  std::string line;
  std::getline(std::ifstream(report), line);
  const auto at = line.find("\"ms\":");
  // The key with its quotes and colon is 5 characters long, so the number starts at at + 5: in
  // {"ms":412.5} the key is at 1 and atof reads 412.5 from 6. A missing key gives -1.
  const double anchor_ms = at == std::string::npos ? -1 : std::atof(line.c_str() + at + 5);
  const double anchor_de = mean_delta_e(dir + "/anchor.svg", src);
  std::filesystem::remove_all(dir);
  st.counters["anchor_ms"] = anchor_ms;
  st.counters["anchor_dE76"] = anchor_de;
  // The two ratios point opposite ways: 300 ms against our 100 gives 3, and above 1 means ours is
  // faster, while a colour ratio below 1 means ours is closer to the source. A zero or negative
  // divisor gives 0.
  st.counters["speed_ratio"] = ours_ms > 0 ? anchor_ms / ours_ms : 0;
  st.counters["dE_ratio"] = anchor_de > 0 ? ours_de / anchor_de : 0;
  std::printf("colour, 1000x750 flat: ours %.0f ms, mean dE76 %.3f; imagetracerjs %.0f ms, mean dE76 %.3f; "
              "%.2fx faster, dE ratio %.3f\n",
              ours_ms, ours_de, anchor_ms, anchor_de, ours_ms > 0 ? anchor_ms / ours_ms : 0,
              anchor_de > 0 ? ours_de / anchor_de : 0);
}

BENCHMARK_CAPTURE(BM_Quantize, flat, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quantize, noisy, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Denoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterColour)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceEndToEnd, flat_colour, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceEndToEnd, noisy_colour, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceEndToEnd, flat_binary, false, true)->Unit(benchmark::kMillisecond);
// Five fixed iterations apply to our trace; the other tracer is started once per call of the
// function, after the loop.
BENCHMARK(BM_ColourAgainstImagetracer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PotraceBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstCaseBinary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
