// Project reading against its anchors in the same run: simdjson's DOM parse
// of the same text (path-heavy: our goal is at least a sixth of its speed)
// and node's JSON.parse (object-heavy: at least as fast). Each iteration
// times ours and the anchor back to back; the counters are medians in MB/s
// and the ratio ours / anchor.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "read_fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Takes its own copy because it sorts. With an even count it returns the upper of the two middle
// values, so {1, 2, 3, 4} gives 3; an empty list gives 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The first call builds all three texts, whichever one is asked for. The index must be 0 to 2, and
// kNames follows the same order.
const std::string& fixture(int which) {
  static const std::string texts[] = {path_heavy_text(200, 1000), path_heavy_text(1000, 1000), object_heavy_text(20000)};
  return texts[which];
}
constexpr const char* kNames[] = {"path-heavy 200k anchors", "path-heavy 1M anchors", "object-heavy 20k objects"};

// Both lists hold milliseconds, so the speed ratio is the anchor's time over ours. For 6 MB read
// in 60 ms against 10 ms, the rates are 100 and 600 MB/s and the ratio is 10 / 60, about a sixth.
void report(benchmark::State& state, int which, const std::vector<double>& ours, const std::vector<double>& anchor,
            const char* anchor_name) {
  const double mb = static_cast<double>(fixture(which).size()) / 1e6;
  const double a = median(ours), b = median(anchor);
  state.counters["text_MB"] = mb;
  state.counters["ours_MB_per_s"] = mb / (a / 1000);
  state.counters[std::string(anchor_name) + "_MB_per_s"] = mb / (b / 1000);
  state.counters["ratio"] = b / a;
  state.SetLabel(kNames[which]);
}

void BM_ReadVsSimdjson(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& text = fixture(which);
  // simdjson reads past the end of its input and needs padding there; the copy is made before the
  // loop so that it is not timed.
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  std::vector<double> ours, anchor;
  for (auto _ : state) {
    auto t = Clock::now();
    auto project = model::Project::from_json(text);
    benchmark::DoNotOptimize(project.ok());
    ours.push_back(ms_since(t));
    // The clock restarts here, so the anchor's time holds none of our parse.
    t = Clock::now();
    simdjson::dom::element root;
    auto error = parser.parse(padded).get(root);
    benchmark::DoNotOptimize(error);
    anchor.push_back(ms_since(t));
  }
  report(state, which, ours, anchor, "simdjson");
}

// node's JSON.parse on the same text, timed inside node (start-up excluded).
double node_parse_ms(const std::string& file) {
  // The script reads the file before its clock starts and prints the best of five parses in
  // milliseconds. With -e, process.argv[1] is the first argument after the script, here the file.
  const std::string cmd = "node -e \"const s=require('fs').readFileSync(process.argv[1],'utf8');let b=1e9;"
                          "for(let i=0;i<5;i++){const t=performance.now();JSON.parse(s);b=Math.min(b,performance.now()-t)}"
                          "console.log(b)\" '" + file + "' 2>/dev/null";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return 0;
  double ms = 0;
  // No number on the output means node is absent or failed, and 0 tells the caller so.
  if (std::fscanf(p, "%lf", &ms) != 1) ms = 0;
  ::pclose(p);
  return ms;
}

void BM_ReadVsNodeJsonParse(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& text = fixture(which);
  const auto file = std::filesystem::temp_directory_path() / "kv_read_sidebyside.json";
  // The temporary stream closes at the end of this statement, so the file is flushed before node
  // opens it.
  std::ofstream(file, std::ios::binary) << text;
  std::vector<double> ours, anchor;
  for (auto _ : state) {
    // Best of five, to match what the node script reports for its side.
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
      auto t = Clock::now();
      auto project = model::Project::from_json(text);
      benchmark::DoNotOptimize(project.ok());
      best = std::min(best, ms_since(t));
    }
    ours.push_back(best);
    anchor.push_back(node_parse_ms(file.string()));
  }
  std::filesystem::remove(file);
  // Checked before report, which would otherwise divide by a zero time.
  if (median(anchor) <= 0) {
    state.SkipWithError("node did not answer");
    return;
  }
  report(state, which, ours, anchor, "node_JSON_parse");
}

}  // namespace

BENCHMARK(BM_ReadVsSimdjson)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadVsNodeJsonParse)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
