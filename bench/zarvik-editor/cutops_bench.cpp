// One outline reshaped: offset, simplify and warp of a 20,000-node closed
// outline (a wavy ring about 600 px across), each from the same start.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "zarvik-core/geom/path.h"
#include "zarvik-editor/cutting/offset.h"
#include "zarvik-editor/cutting/simplify.h"
#include "zarvik-editor/cutting/warp.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/editor/editor.h"

namespace {

// Each benchmark turns the ring into path text, adds it to a fresh document and times one cutting
// call on it. The offset leaves its source in place and has its result removed, while simplify and
// warp work on a copy that is added and removed with the clock paused.
constexpr int kNodes = 20000;

// The radius swings between 294 and 306 in 97 waves, about 206 nodes each. Point 0 lies at (700,
// 400) and takes the M; the loop stops one step short of the full turn, so Z closes the ring
// without a doubled node.
std::string wavy_ring() {
  std::string d;
  for (int i = 0; i < kNodes; ++i) {
    const double a = 2 * M_PI * i / kNodes;
    const double r = 300 + 6 * std::sin(a * 97);
    d += (i ? " L" : "M") + std::to_string(400 + r * std::cos(a)) + " " + std::to_string(400 + r * std::sin(a));
  }
  return d + " Z";
}

std::uint64_t add_path(model::Document& doc, const std::string& d) {
  const auto id = edit::create_path(doc);
  // The parsed result is dereferenced directly, so d must be path data the reader accepts.
  edit::set_path(doc, id, *edit::read_path_data(d));
  return id;
}

void BM_Offset20000Nodes(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  const auto id = add_path(ed.document_mut(), wavy_ring());
  for (auto _ : state) {
    auto made = cutting::offset_object(ed.document_mut(), id, 4, "round", false);
    // Removing the result keeps the document from growing by one outline per iteration; this
    // removal is inside the timed part.
    if (made) edit::remove_object(ed.document_mut(), *made);
  }
}
BENCHMARK(BM_Offset20000Nodes)->Unit(benchmark::kMillisecond);

void BM_Simplify20000Nodes(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  const std::string d = wavy_ring();
  for (auto _ : state) {
    state.PauseTiming();
    const auto id = add_path(ed.document_mut(), d);
    state.ResumeTiming();
    benchmark::DoNotOptimize(cutting::simplify_object(ed.document_mut(), id, 1, true));
    state.PauseTiming();
    edit::remove_object(ed.document_mut(), id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Simplify20000Nodes)->Unit(benchmark::kMillisecond);

void BM_Warp20000Nodes(benchmark::State& state) {
  editor::Editor ed(1152, 1152);
  const std::string d = wavy_ring();
  // The guide is added once and shared by every iteration. It runs from x 0 to 1100, wider than
  // the ring's 94 to 706.
  const auto guide = add_path(ed.document_mut(), "M0 600 C300 400 700 800 1100 600");
  for (auto _ : state) {
    state.PauseTiming();
    const auto id = add_path(ed.document_mut(), d);
    state.ResumeTiming();
    benchmark::DoNotOptimize(cutting::warp_to_path(ed.document_mut(), id, guide, {}));
    state.PauseTiming();
    edit::remove_object(ed.document_mut(), id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Warp20000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
