// Plot planning and job writing on generated documents.
#include <benchmark/benchmark.h>

#include <random>

#include "zarvik-plot/gcode.h"
#include "zarvik-plot/hpgl.h"
#include "zarvik-plot/plot.h"

namespace {

// `paths` closed polygons of `anchors` corners each, scattered at random.
std::string scattered(int paths, int anchors, double size) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> pos(0, 3000), angle(0, 6.283185307179586);
  model::Document d;
  d.width = 3000;
  d.height = 3000;
  model::Layer layer;
  layer.id = 1;
  for (int i = 0; i < paths; ++i) {
    model::Object o;
    o.id = static_cast<std::uint64_t>(i + 2);
    o.name = "P";
    model::SubPath sp;
    const double cx = pos(rng), cy = pos(rng);
    for (int j = 0; j < anchors; ++j) {
      const double a = 6.283185307179586 * j / anchors;
      const double r = size * (0.6 + 0.4 * std::sin(7 * a + angle(rng)));
      sp.anchors.push_back({{cx + r * std::cos(a), cy + r * std::sin(a)}, std::nullopt, std::nullopt});
    }
    sp.closed = true;
    o.geometry.value = model::VectorPath{{sp}};
    layer.objects.push_back(std::move(o));
  }
  d.layers.push_back(std::move(layer));
  d.next_id = static_cast<std::uint64_t>(paths + 2);
  return model::Project::from_document(std::move(d)).to_json_compact().value();
}

zarvik_plot::PlotOptions options(const char* machine) {
  zarvik_plot::PlotOptions o;
  o.profile_id = machine;
  o.scale = 25.4 / 96;
  o.blade_offset = 0.25;
  return o;
}

void BM_Preview(benchmark::State& state) {
  const std::string doc = scattered(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 40);
  for (auto _ : state) benchmark::DoNotOptimize(plot::plot_preview(doc, options("skycut-c"), std::nullopt));
}
BENCHMARK(BM_Preview)->Args({200, 100})->Args({20000, 4})->Args({5000, 100})->Unit(benchmark::kMillisecond);

void BM_GenerateJob(benchmark::State& state) {
  const std::string doc = scattered(static_cast<int>(state.range(0)), 4, 3);
  const char* machine = state.range(1) ? "generic-gcode" : "skycut-c";
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto job = plot::generate_job(doc, options(machine), std::nullopt);
    bytes = job.ok() ? job->size() : 0;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GenerateJob)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);

// The emitters alone, on a planned toolpath, with their output rate.
void BM_Emit(benchmark::State& state) {
  const std::string doc = scattered(5000, 100, 40);
  const auto o = options(state.range(0) ? "generic-gcode" : "skycut-c");
  const auto path = plot::plan_toolpath(doc, o, std::nullopt).value().first;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = state.range(0) ? zarvik_plot::generate_gcode_text(path, o).size()
                           : hpgl::generate_hpgl_text(path, o)->size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_Emit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
    auto copy = paths;
    toolpath::order_paths(copy, {0, 0});
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_Order)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

void BM_OrderNaive(benchmark::State& state) {
  const auto paths = random_paths(state.range(0));
  for (auto _ : state) {
    auto copy = paths;
    toolpath::order_paths_naive(copy, {0, 0});
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_OrderNaive)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
