// Reading and writing a traced-artwork sized project: 1M anchors in 1000
// path objects. Figures are bytes of project text per second.
#include "zarvik-core/model/project.h"

#include "big_project.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

namespace {

// Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is the high-water mark of the
// whole process and never falls, so it also covers building the fixture and whatever ran earlier.
double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

const std::string& big_project_text() {
  static const std::string text = big_project().to_json_pretty().value();
  return text;
}

void BM_ProjectFromJson(benchmark::State& state) {
  const auto& text = big_project_text();
  for (auto _ : state) {
    auto project = model::Project::from_json(text);
    benchmark::DoNotOptimize(project.ok());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_ProjectToJsonPretty(benchmark::State& state) {
  // Parsed once outside the loop, so only the writing is timed.
  const auto project = model::Project::from_json(big_project_text()).value();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = project.to_json_pretty();
    // Each pass writes the same unchanged project, so the size from the last pass is multiplied by
    // the iteration count below.
    bytes = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

}  // namespace

BENCHMARK(BM_ProjectFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectToJsonPretty)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
