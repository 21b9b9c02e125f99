// Nesting 60 parts with rotation on a 24 x 12 in artboard, against a
// bounding-box shelf packer (first fit by decreasing height, long side
// flat, the same gap). Reports the time and the sheet length each uses:
// nesting fills from the top, so the length used is the lowest edge.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "nest_parts.h"
#include "zarvik-editor/cutting/nest.h"
#include "zarvik-editor/cutting/outline.h"
#include "zarvik-editor/cutting/packaging.h"
#include "zarvik-editor/cutting/weed.h"
#include "zarvik-editor/editor/editor.h"

namespace {

struct Box {
  double w, h;
};

// Shelves across the width; each part lies long side flat and goes on the
// first shelf with room, else opens a new one. Returns the length used.
double shelf_length(std::vector<Box> parts) {
  for (Box& b : parts)
    if (b.h > b.w) std::swap(b.w, b.h);
  std::stable_sort(parts.begin(), parts.end(), [](const Box& a, const Box& b) { return a.h > b.h; });
  struct Shelf {
    double y, h, x;
  };
  std::vector<Shelf> shelves;
  double bottom = kGap;
  for (const Box& b : parts) {
    auto it = std::find_if(shelves.begin(), shelves.end(), [&](const Shelf& s) { return s.x + b.w + kGap <= kWidth && b.h <= s.h; });
    if (it == shelves.end()) {
      shelves.push_back({bottom, b.h, kGap});
      bottom += b.h + kGap;
      it = shelves.end() - 1;
    }
    it->x += b.w + kGap;
  }
  return bottom;
}

Box bounds(const model::Object& o, double* y1 = nullptr) {
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, ymax = -INFINITY;
  for (const auto& ring : cutting::object_outline(o))
    for (const auto& p : ring) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), ymax = std::max(ymax, p.y);
  if (y1) *y1 = ymax;
  return {x1 - x0, ymax - y0};
}

template <void (*Fill)(model::Document&)>
void BM_Nest(benchmark::State& state) {
  double nest_length = 0, shelf = 0, placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    editor::Editor ed(kWidth, kHeight);
    Fill(ed.document_mut());
    std::vector<Box> boxes;
    for (const auto& layer : ed.document().layers)
      for (const auto& o : layer.objects) boxes.push_back(bounds(o));
    shelf = shelf_length(boxes);
    state.ResumeTiming();
    const auto report = cutting::nest_objects(ed.document_mut(), {}, kGap, true, false);
    state.PauseTiming();
    placed = static_cast<double>(report.moved.size());
    nest_length = 0;
    for (const auto& layer : ed.document().layers)
      for (const auto& o : layer.objects) {
        double y1 = 0;
        bounds(o, &y1);
        nest_length = std::max(nest_length, y1);
      }
    state.ResumeTiming();
  }
  state.counters["placed"] = placed;
  state.counters["nest_length_px"] = nest_length;
  state.counters["shelf_length_px"] = shelf;
  state.counters["ratio"] = nest_length / shelf;
}

BENCHMARK(BM_Nest<concave>)->Name("nest_60_concave")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Nest<rectangles>)->Name("nest_60_rectangles")->Unit(benchmark::kMillisecond)->Iterations(1);

// One keystroke in the Box templates dialog: the hinged box, the richest net.
void BM_PackagingPreview(benchmark::State& state) {
  cutting::PackagingParams p;
  p.kind = cutting::PackagingKind::HingedLid;
  const double mm = cutting::kPxPerMm;
  p.length = 100 * mm, p.width = 70 * mm, p.height = 30 * mm, p.lidHeight = 25 * mm;
  p.glueTab = 10 * mm, p.thickness = 0.4 * mm, p.radius = 3 * mm, p.clearance = 1 * mm;
  for (auto _ : state) benchmark::DoNotOptimize(cutting::packaging_preview(p));
}
BENCHMARK(BM_PackagingPreview)->Name("packaging_preview_hinged")->Unit(benchmark::kMicrosecond);

// One drag step of a weed line across the concave fixture's parts.
void BM_WeedLineSegments(benchmark::State& state) {
  editor::Editor ed(kWidth, kHeight);
  concave(ed.document_mut());
  cutting::nest_objects(ed.document_mut(), {}, kGap, false, false);
  const auto box = cutting::add_weed_box(ed.document_mut(), {}, 20, 0, false).at(0);
  const auto session = *cutting::begin_weed_lines(ed.document(), {}, box, 2);
  double y = session.rect.y0;
  for (auto _ : state) {
    y = y + 7 > session.rect.y1 ? session.rect.y0 : y + 7;
    benchmark::DoNotOptimize(cutting::weed_line_segments(session, true, y));
  }
}
BENCHMARK(BM_WeedLineSegments)->Name("weed_line_segments_60_parts")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
