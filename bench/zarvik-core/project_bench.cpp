// Reading and writing a traced-artwork sized project: 1M anchors in 1000
// path objects. Figures are bytes of project text per second.
#include "zarvik-core/project.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <string>

namespace {

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

const std::string& big_project_text() {
  static const std::string text = [] {
    model::Document doc;
    doc.width = 1000;
    doc.height = 800;
    doc.background = model::kWhite;
    doc.next_id = 1;
    for (int o = 0; o < 1000; ++o) {
      model::SubPath sub;
      sub.closed = true;
      for (int a = 0; a < 1000; ++a) {
        double t = (o * 1000 + a) * 0.001;
        model::Anchor anchor;
        anchor.point = {500 + 300 * std::cos(t) + o * 0.01, 400 + 300 * std::sin(t)};
        if (a % 2 == 0) anchor.handle_out = model::Point{anchor.point.x + 1.5, anchor.point.y - 0.25};
        sub.anchors.push_back(anchor);
      }
      model::Object object;
      object.id = doc.next_id++;
      object.name = "trace " + std::to_string(o);
      object.geometry.value = model::VectorPath{{std::move(sub)}};
      model::Layer::from_object(doc, std::move(object));
    }
    return model::Project::from_document(std::move(doc)).to_json_pretty().value();
  }();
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
  const auto project = model::Project::from_json(big_project_text()).value();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = project.to_json_pretty();
    bytes = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

}  // namespace

BENCHMARK(BM_ProjectFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectToJsonPretty)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
