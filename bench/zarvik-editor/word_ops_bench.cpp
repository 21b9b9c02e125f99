// The cutting operations on a 40-letter word: forty ring letters (an outer
// circle and its counter, cubic arcs) in one row, neighbours overlapping,
// about 80 contours. Each run starts from the same document.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "zarvik-core/geom/path.h"
#include "zarvik-editor/cutting/boolean_op.h"
#include "zarvik-editor/cutting/bridge.h"
#include "zarvik-editor/cutting/knockout.h"
#include "zarvik-editor/cutting/weld.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/editor/editor.h"

namespace {

constexpr int kLetters = 40;
constexpr double kK = 0.5522847498;  // the quarter-circle handle length

// A circle of four cubics; counter-clockwise on screen when `reverse`.
std::string circle(double cx, double cy, double r, bool reverse) {
  auto pt = [](double x, double y) { return std::to_string(x) + " " + std::to_string(y); };
  const double k = kK * r;
  const double s = reverse ? -1 : 1;
  std::string d = "M" + pt(cx + r, cy);
  d += " C" + pt(cx + r, cy + s * k) + " " + pt(cx + k, cy + s * r) + " " + pt(cx, cy + s * r);
  d += " C" + pt(cx - k, cy + s * r) + " " + pt(cx - r, cy + s * k) + " " + pt(cx - r, cy);
  d += " C" + pt(cx - r, cy - s * k) + " " + pt(cx - k, cy - s * r) + " " + pt(cx, cy - s * r);
  d += " C" + pt(cx + k, cy - s * r) + " " + pt(cx + r, cy - s * k) + " " + pt(cx + r, cy);
  return d + " Z";
}

// Letters 22 px apart with a 12 px outer radius, so each touches into the next.
std::string word(double y) {
  std::string d;
  for (int i = 0; i < kLetters; ++i) {
    const double cx = 20 + 22 * i;
    d += circle(cx, y, 12, false) + " " + circle(cx, y, 6, true) + " ";
  }
  return d;
}

std::uint64_t add_path(model::Document& doc, const std::string& d) {
  const auto id = edit::create_path(doc);
  edit::set_path(doc, id, *edit::read_path_data(d));
  return id;
}

void BM_BooleanIntersectWord(benchmark::State& state) {
  editor::Editor ed(1152, 400);
  const std::string letters = word(100);
  for (auto _ : state) {
    state.PauseTiming();
    model::Document doc = ed.document();
    const auto a = add_path(doc, letters);
    const auto b = add_path(doc, "M0 95H1152V200H0Z");
    state.ResumeTiming();
    benchmark::DoNotOptimize(cutting::boolean_op(doc, a, b, "intersect"));
  }
}
BENCHMARK(BM_BooleanIntersectWord)->Unit(benchmark::kMillisecond);

void BM_WeldWord(benchmark::State& state) {
  editor::Editor ed(1152, 400);
  const std::string letters = word(100);
  for (auto _ : state) {
    state.PauseTiming();
    model::Document doc = ed.document();
    const auto id = add_path(doc, letters);
    state.ResumeTiming();
    benchmark::DoNotOptimize(cutting::weld_self(doc, id));
  }
}
BENCHMARK(BM_WeldWord)->Unit(benchmark::kMillisecond);

void BM_KnockoutWordOnBacking(benchmark::State& state) {
  editor::Editor ed(1152, 400);
  const std::string letters = word(100);
  for (auto _ : state) {
    state.PauseTiming();
    model::Document doc = ed.document();
    const auto back = add_path(doc, "M0 70H1152V130H0Z");
    const auto id = add_path(doc, letters);
    state.ResumeTiming();
    benchmark::DoNotOptimize(cutting::knockout(doc, {back, id}, 3.78));
  }
}
BENCHMARK(BM_KnockoutWordOnBacking)->Unit(benchmark::kMillisecond);

void BM_AutoBridgeStencilWord(benchmark::State& state) {
  editor::Editor ed(1152, 400);
  // Letters apart, so each counter is a piece of its own.
  std::string letters;
  for (int i = 0; i < kLetters; ++i) letters += circle(20 + 26 * i, 100, 12, false) + " " + circle(20 + 26 * i, 100, 6, true) + " ";
  for (auto _ : state) {
    state.PauseTiming();
    model::Document doc = ed.document();
    const auto id = add_path(doc, letters);
    state.ResumeTiming();
    benchmark::DoNotOptimize(cutting::auto_bridge(doc, {id}, 2.5, "both"));
  }
}
BENCHMARK(BM_AutoBridgeStencilWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
