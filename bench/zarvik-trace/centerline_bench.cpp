// Centre-line tracing of a line drawing: end to end at 1000 x 750, thinning
// and linking on their own, and the 6000 x 4500 worst case with its peak
// memory (its own executable, so the figure is this trace's alone).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <random>

#include "zarvik-trace/centerline/centerline.h"
#include "zarvik-trace/trace.h"
#include "bmp.h"

namespace {

// Ink stamped as discs along straight strokes, circles and a wavy line, all
// scaled with the page.
image::Raster drawing(std::uint32_t w, std::uint32_t h) {
  image::Raster r{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  // Everything scales with k, which is 1 on a 1000-pixel page: strokes there are about 3.2 pixels
  // wide, and at 6000 (k = 6, rad = 9.6) about 19.
  const double k = w / 1000.0, rad = 1.6 * k;
  auto stamp = [&](double cx, double cy) {
    for (int y = int(cy - rad); y <= int(cy + rad) + 1; ++y)
      for (int x = int(cx - rad); x <= int(cx + rad) + 1; ++x) {
        // Circles and the wavy line can run past the page, so pixels outside it are dropped before
        // the raster is indexed.
        if (x < 0 || y < 0 || x >= int(w) || y >= int(h)) continue;
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > rad) continue;
        auto* p = &r.rgba[(std::size_t(y) * w + x) * 4];
        p[0] = p[1] = p[2] = 20;
      }
  };
  auto line = [&](double x0, double y0, double x1, double y1) {
    // Steps of at most half a k are far shorter than the disc radius of 1.6k, so the discs merge
    // into a stroke without gaps. The + 1 keeps n at 1 or more, which the division by n below
    // relies on.
    const int n = int(std::hypot(x1 - x0, y1 - y0) / (0.5 * k)) + 1;
    for (int i = 0; i <= n; ++i) stamp(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
  };
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> ux(0, w), uy(0, h);
  for (int i = 0; i < 60; ++i) line(ux(rng), uy(rng), ux(rng), uy(rng));
  for (int i = 0; i < 25; ++i) {
    // Radii run from 10k to 69k; at the largest, half a degree is about 0.6k of arc, so 720 discs
    // still close the circle.
    const double cx = ux(rng), cy = uy(rng), cr = (10 + rng() % 60) * k;
    for (int a = 0; a < 720; ++a) stamp(cx + cr * std::cos(a * M_PI / 360), cy + cr * std::sin(a * M_PI / 360));
  }
  for (double x = 0; x < w; x += 0.5 * k) stamp(x, h * 0.5 + 40 * k * std::sin(x / (30 * k)));
  return r;
}

zarvik_trace::TraceOptions centre() {
  zarvik_trace::TraceOptions o;
  o.color_mode = zarvik_trace::ColorMode::centerline;
  o.join_gaps = 4;
  return o;
}

void BM_CenterlineEndToEnd(benchmark::State& st) {
  const auto bytes = bmp(drawing(1000, 750));
  std::uint64_t paths = 0, nodes = 0;
  for (auto _ : st) {
    auto out = zarvik_trace::trace_image(bytes, centre());
    if (out) paths = out->paths, nodes = out->nodes;
  }
  st.counters["paths"] = double(paths);
  st.counters["nodes"] = double(nodes);
}

// Only the mask step is timed; the drawing is made once before the loop.
void BM_CenterlineMask(benchmark::State& st) {
  const auto r = drawing(1000, 750);
  for (auto _ : st) benchmark::DoNotOptimize(centerline::ink_mask(r, 0, 4));
}

void BM_CenterlineThin(benchmark::State& st) {
  auto m = centerline::ink_mask(drawing(1000, 750), 0, 4);
  for (auto _ : st) {
    // Thinning works in place, so each iteration needs a fresh copy; a second pass would meet
    // lines that are already thin. The copy is part of the measured time.
    auto p = *m;
    centerline::thin(p);
    benchmark::DoNotOptimize(p.cells.data());
  }
}

void BM_CenterlineLink(benchmark::State& st) {
  auto m = centerline::ink_mask(drawing(1000, 750), 0, 4);
  centerline::thin(*m);
  auto raw = centerline::trace_strokes(*m);
  const double w = 3;
  // Thinning, stroke tracing and this extension are preparation outside the timing; the loop
  // covers pairing, gap joining and merging, with links rebuilt on each pass.
  centerline::extend_free_ends(raw.strokes, w);
  for (auto _ : st) {
    auto links = centerline::pair_at_junctions(raw.strokes, raw.clusters.size(), w);
    centerline::join_gaps(raw.strokes, 4, 1, w, links);
    benchmark::DoNotOptimize(centerline::merge_linked(raw.strokes, links));
  }
  st.counters["strokes"] = double(raw.strokes.size());
}

void BM_CenterlineWorstCase(benchmark::State& st) {
  const auto bytes = bmp(drawing(6000, 4500));
  auto o = centre();
  // Zero turns off the size reduction, so all 27 megapixels are traced.
  o.max_size = 0;
  std::uint64_t paths = 0;
  for (auto _ : st) {
    auto out = zarvik_trace::trace_image(bytes, o);
    if (out) paths = out->paths;
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is the peak of the whole
  // process, so it includes building the drawing and the 108 MB BMP.
  st.counters["peak_rss_MB"] = double(u.ru_maxrss) / 1024.0;
  st.counters["paths"] = double(paths);
}

}  // namespace

BENCHMARK(BM_CenterlineEndToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CenterlineMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CenterlineThin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CenterlineLink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CenterlineWorstCase)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
