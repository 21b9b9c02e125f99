// Cost of reading a typical `options` argument of a plotting command.
#include <benchmark/benchmark.h>

#include "zarvik-plot/options_json.h"

// The JSON text is parsed once before the loop, so the figure covers only turning the parsed value
// into options.
static void ReadPlotOptions(benchmark::State& state) {
  auto value = json::parse(
      R"({"units":"mm","profile_id":"skycut-d","rotate":"cw90","scale":0.2645833333,)"
      R"("offset_x":5,"offset_y":5,"flip_y":true,"tolerance":0.05,"force":80,"speed":6,)"
      R"("cut_head":0,"draw_head":1,"end_action":"return_home","passes":2,)"
      R"("reg_marks":{"enabled":true,"shape":"L9","placement":"page"},)"
      R"("tool_offsets":[{"label":"Pen","color":"#000000","offset":[0.4,-0.2]}]})");
  // The same parsed value is read on every pass through a pointer, so it has to outlive the loop.
  for (auto _ : state) benchmark::DoNotOptimize(zarvik_plot::read_plot_options(&*value));
}
BENCHMARK(ReadPlotOptions);

BENCHMARK_MAIN();
