// Plot planning and job writing on generated documents: the preview end to
// end (project text to Toolpath JSON), whole jobs in both languages, the
// emitters alone with their output rate, the path ordering's growth, and the
// peak heap each step needs (counted by the allocator below).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

#include "zarvik-core/hatch/hatch.h"
#include "zarvik-plot/gcode.h"
#include "zarvik-plot/hpgl.h"
#include "zarvik-plot/plot.h"

// --- Heap counting ------------------------------------------------------------
// Live heap bytes through operator new (usable sizes, so new and delete
// agree); the peak is tracked only while a measurement runs.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_live{0}, g_peak{0};

void* counted_alloc(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (g_counting.load(std::memory_order_relaxed)) {
    const auto live = g_live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)),
                                       std::memory_order_relaxed) +
                      static_cast<std::int64_t>(malloc_usable_size(p));
    auto peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
  }
  return p;
}

void counted_free(void* p) {
  if (!p) return;
  if (g_counting.load(std::memory_order_relaxed))
    g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

// Peak heap growth in MB while f runs (allocations made before and freed
// during f can make live bytes dip below the start; the peak is above it).
template <class F>
double peak_mb(F&& f) {
  g_live = 0;
  g_peak = 0;
  g_counting = true;
  f();
  g_counting = false;
  return static_cast<double>(g_peak.load()) / 1e6;
}
}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

constexpr double kTau = 6.283185307179586;

// --- Documents ----------------------------------------------------------------

model::Document page(double w, double h) {
  model::Document d;
  d.width = w;
  d.height = h;
  model::Layer layer;
  layer.id = 1;
  d.layers.push_back(std::move(layer));
  return d;
}

std::string project(model::Document d) {
  std::uint64_t next = 2;
  for (auto& o : d.layers[0].objects) o.id = next++;
  d.next_id = next;
  return model::Project::from_document(std::move(d)).to_json_compact().value();
}

model::Object path_object(std::vector<model::SubPath> subs) {
  model::Object o;
  o.name = "P";
  o.geometry.value = model::VectorPath{std::move(subs)};
  return o;
}

// `paths` closed wobbly polygons of `anchors` corners each, scattered at random.
std::string scattered(int paths, int anchors, double size) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> pos(0, 3000), angle(0, kTau);
  model::Document d = page(3000, 3000);
  for (int i = 0; i < paths; ++i) {
    model::SubPath sp;
    const double cx = pos(rng), cy = pos(rng);
    for (int j = 0; j < anchors; ++j) {
      const double a = kTau * j / anchors;
      const double r = size * (0.6 + 0.4 * std::sin(7 * a + angle(rng)));
      sp.anchors.push_back({{cx + r * std::cos(a), cy + r * std::sin(a)}, std::nullopt, std::nullopt});
    }
    sp.closed = true;
    d.layers[0].objects.push_back(path_object({sp}));
  }
  return project(std::move(d));
}

// A closed contour of smooth cubic anchors round (cx, cy) with radii rx, ry;
// reversed for a counter.
model::SubPath smooth_ring(double cx, double cy, double rx, double ry, int anchors,
                           std::mt19937_64& rng, bool reversed) {
  std::uniform_real_distribution<double> wobble(0.85, 1.15);
  model::SubPath sp;
  sp.closed = true;
  const double k = 4.0 / 3.0 * std::tan(kTau / (4.0 * anchors));  // handle length per radius
  for (int j = 0; j < anchors; ++j) {
    const double a = (reversed ? -kTau : kTau) * j / anchors;
    const double w = wobble(rng);
    const double x = cx + rx * w * std::cos(a), y = cy + ry * w * std::sin(a);
    // Tangent of the ellipse, scaled to the handle length.
    const double s = reversed ? -1 : 1;
    const double tx = -rx * w * std::sin(a) * k * s, ty = ry * w * std::cos(a) * k * s;
    sp.anchors.push_back({{x, y}, model::Point{x - tx, y - ty}, model::Point{x + tx, y + ty}});
  }
  return sp;
}

// Glyph-like outlines set as lines of text: a smooth outer contour with
// zero to two counters, some with straight stems.
std::string glyphs(int count) {
  std::mt19937_64 rng(3);
  std::uniform_int_distribution<int> kind(0, 5), anchors(6, 14);
  model::Document d = page(3000, 2400);
  const int per_line = 60;
  for (int i = 0; i < count; ++i) {
    const double x = 20 + 48.0 * (i % per_line), y = 30 + 46.0 * (i / per_line);
    const double cx = x + 16, cy = y + 18;
    std::vector<model::SubPath> subs;
    switch (kind(rng)) {
      case 0:  // a bowl: outer and one counter
        subs.push_back(smooth_ring(cx, cy, 15, 18, anchors(rng), rng, false));
        subs.push_back(smooth_ring(cx, cy, 8, 11, anchors(rng), rng, true));
        break;
      case 1: {  // a stem: a straight-sided bar with a rounded foot
        model::SubPath stem;
        stem.closed = true;
        stem.anchors = {{{x + 10, y}, std::nullopt, std::nullopt},
                        {{x + 18, y}, std::nullopt, std::nullopt},
                        {{x + 18, y + 30}, std::nullopt, model::Point{x + 18, y + 38}},
                        {{x + 26, y + 36}, model::Point{x + 22, y + 37}, std::nullopt},
                        {{x + 14, y + 37}, model::Point{x + 10, y + 37}, model::Point{x + 10, y + 33}},
                        {{x + 10, y + 30}, std::nullopt, std::nullopt}};
        subs.push_back(std::move(stem));
        break;
      }
      case 2:  // two counters, as in a figure eight
        subs.push_back(smooth_ring(cx, cy, 14, 19, anchors(rng), rng, false));
        subs.push_back(smooth_ring(cx, cy - 8, 7, 6, anchors(rng), rng, true));
        subs.push_back(smooth_ring(cx, cy + 8, 7, 6, anchors(rng), rng, true));
        break;
      default:  // a solid round shape
        subs.push_back(smooth_ring(cx, cy, 14, 17, anchors(rng), rng, false));
        break;
    }
    d.layers[0].objects.push_back(path_object(std::move(subs)));
  }
  return project(std::move(d));
}

// A 4,000-seed cellular fill and a line hatch, each on a large object.
std::string voronoi_and_hatch() {
  std::mt19937_64 rng(5);
  model::Document d = page(3000, 3000);
  model::Object cells = path_object({smooth_ring(800, 1500, 700, 1300, 24, rng, false)});
  model::HatchMeta v;
  v.pattern = model::HatchPattern::Voronoi;
  v.voronoi.seeds = 4000;
  cells.hatch = v;
  model::Object lines = path_object({smooth_ring(2250, 1500, 650, 1300, 24, rng, false)});
  model::HatchMeta h;
  h.pattern = model::HatchPattern::Lines;
  h.spacing = 3;
  h.angle_deg = 30;
  lines.hatch = h;
  d.layers[0].objects.push_back(std::move(cells));
  d.layers[0].objects.push_back(std::move(lines));
  return project(std::move(d));
}

// A pen plotter's hatching as an SVG import leaves it: `count` short open
// four-point polylines on a 400 mm page, each an object in a layer of its own.
std::string hatching(int count) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> pos(0, 1474), angle(0, kTau / 2), length(7.5, 30);
  model::Document d;
  d.width = d.height = 400 * 96 / 25.4;
  d.next_id = 1;
  for (int i = 0; i < count; ++i) {
    const double x = pos(rng), y = pos(rng), a = angle(rng), l = length(rng);
    const double dx = std::cos(a) * l, dy = std::sin(a) * l;
    model::SubPath sp;
    for (const auto& [u, v] : {std::pair{x, y}, {x + dx, y + dy}, {x + dx + dy * 0.2, y + dy - dx * 0.2},
                               {x + dy * 0.2, y - dx * 0.2}})
      sp.anchors.push_back({{u, v}, std::nullopt, std::nullopt});
    model::Object o = path_object({sp});
    o.id = d.next_id++;
    o.style.stroke = model::Stroke{{0, 0, 0, 255}, 0.2 * 96 / 25.4};
    model::Layer::from_object(d, std::move(o));
  }
  return model::Project::from_document(std::move(d)).to_json_compact().value();
}

enum Fixture { kAnchors20k, kGlyphs3k, kScattered20k, kAnchors500k, kVoronoiHatch, kHatching200k, kFixtures };
constexpr const char* kFixtureNames[] = {"200 paths / 20k anchors", "3k glyph outlines",
                                         "20k scattered small paths", "5k paths / 500k anchors",
                                         "4k-seed Voronoi + line hatch",
                                         "200k hatching polylines, a layer each"};

const std::string& fixture(std::int64_t which) {
  static std::string docs[kFixtures];
  std::string& d = docs[which];
  if (d.empty()) {
    switch (which) {
      case kAnchors20k: d = scattered(200, 100, 40); break;
      case kGlyphs3k: d = glyphs(3000); break;
      case kScattered20k: d = scattered(20000, 4, 3); break;
      case kAnchors500k: d = scattered(5000, 100, 40); break;
      case kHatching200k: d = hatching(200000); break;
      default: d = voronoi_and_hatch(); break;
    }
  }
  return d;
}

zarvik_plot::PlotOptions options(bool gcode) {
  zarvik_plot::PlotOptions o;
  o.profile_id = gcode ? "generic-gcode" : "skycut-c";
  o.scale = 25.4 / 96;
  o.blade_offset = 0.25;
  return o;
}

void describe(benchmark::State& state, std::int64_t which, const char* what) {
  state.SetLabel(std::string(kFixtureNames[which]) + what);
  state.counters["doc_MB"] = static_cast<double>(fixture(which).size()) / 1e6;
}

// --- Preview and jobs end to end ------------------------------------------------
// Hatch fills come from the per-thread cache, warm after the first run, as
// when the preview reruns on an edit.

void BM_Preview(benchmark::State& state) {
  const std::string& doc = fixture(state.range(0));
  const auto o = options(false);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto json = plot::plot_preview(doc, o, std::nullopt);
    bytes = json.ok() ? json->size() : 0;
  }
  describe(state, state.range(0), "");
  state.counters["json_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_MB"] = peak_mb([&] { benchmark::DoNotOptimize(plot::plot_preview(doc, o, std::nullopt)); });
}
BENCHMARK(BM_Preview)->DenseRange(0, kFixtures - 1)->Unit(benchmark::kMillisecond);

void BM_GenerateJob(benchmark::State& state) {
  const std::string& doc = fixture(state.range(0));
  const bool gcode = state.range(1) != 0;
  const auto o = options(gcode);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto job = plot::generate_job(doc, o, std::nullopt);
    bytes = job.ok() ? job->size() : 0;
  }
  describe(state, state.range(0), gcode ? ", G-code" : ", HPGL");
  state.counters["job_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_MB"] = peak_mb([&] { benchmark::DoNotOptimize(plot::generate_job(doc, o, std::nullopt)); });
}
BENCHMARK(BM_GenerateJob)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kFixtures - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// --- The emitters alone, on a planned toolpath ----------------------------------

void BM_Emit(benchmark::State& state) {
  const bool gcode = state.range(1) != 0;
  const auto o = options(gcode);
  const auto path = plot::plan_toolpath(fixture(state.range(0)), o, std::nullopt).value().first;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = gcode ? zarvik_plot::generate_gcode_text(path, o).size()
                  : hpgl::generate_hpgl_text(path, o)->size();
  }
  describe(state, state.range(0), gcode ? ", G-code" : ", HPGL");
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_Emit)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kFixtures - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// --- Ordering -----------------------------------------------------------------

std::vector<toolpath::PlannedPath> random_paths(std::int64_t n) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> pos(0, 1000);
  std::vector<toolpath::PlannedPath> paths(static_cast<std::size_t>(n));
  for (auto& p : paths) {
    const toolpath::Point a{pos(rng), pos(rng)};
    p.points = {a, {a.x + 1, a.y}, {a.x + 1, a.y + 1}};
  }
  return paths;
}

void BM_Order(benchmark::State& state) {
  const auto paths = random_paths(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = paths;
    state.ResumeTiming();
    toolpath::order_paths(copy, {0, 0});
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_Order)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

// time(4n) / time(n) for n = 1k, 4k and 16k: about 4 for a near-linear
// search, 16 for a quadratic one. Each time is the best of several runs.
void BM_OrderGrowth(benchmark::State& state) {
  const std::int64_t sizes[] = {1000, 4000, 16000, 64000};
  double best[4];
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) {
      const auto paths = random_paths(sizes[k]);
      best[k] = INFINITY;
      for (int rep = 0; rep < 5; ++rep) {
        auto copy = paths;
        const auto t0 = std::chrono::steady_clock::now();
        toolpath::order_paths(copy, {0, 0});
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(copy.data());
        best[k] = std::min(best[k], std::chrono::duration<double>(t1 - t0).count());
      }
    }
  }
  state.counters["4k/1k"] = best[1] / best[0];
  state.counters["16k/4k"] = best[2] / best[1];
  state.counters["64k/16k"] = best[3] / best[2];
}
BENCHMARK(BM_OrderGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OrderNaive(benchmark::State& state) {
  const auto paths = random_paths(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = paths;
    state.ResumeTiming();
    toolpath::order_paths_naive(copy, {0, 0});
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_OrderNaive)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
