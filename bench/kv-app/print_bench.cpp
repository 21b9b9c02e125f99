// print_image end to end on a private print server: decode, composite, the
// PDF page through cairo and the job's transfer. Needs CUPS_SERVER naming a
// running server with the queue kv-pdf (app/tests/print/cups_server.sh) and
// KV_BENCH_PNG naming the page (a 12 MP PNG: 12 x 12 in at renderScale 3).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/print/print.h"

namespace {

void BM_PrintImageExact(benchmark::State& state) {
  const char* path = std::getenv("KV_BENCH_PNG");
  if (!path || !std::getenv("CUPS_SERVER")) {
    state.SkipWithError("set CUPS_SERVER and KV_BENCH_PNG");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  print::PrintRequest req;
  req.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  req.printer = "kv-pdf";
  req.exact = true;
  req.render_scale = 3;
  for (auto _ : state) {
    auto st = print::print_image(req);
    if (!st) state.SkipWithError(st.message().c_str());
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_mb"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PrintImageExact)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
