// The export and import benchmarks' figures in the engine build, run by hand
// under node (Google Benchmark is not built for WebAssembly):
//   node build/wasm/zarvik-editor/export_node_timing.js
#include <cstdio>

#include "../common/node_timing.h"
#include "file_scenes.h"
#include "mixed_objects.h"
#include "zarvik-core/geom/earcut.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/dxf.h"
#include "zarvik-editor/io/eps.h"
#include "zarvik-editor/io/eps_export.h"
#include "zarvik-editor/io/pdf.h"
#include "zarvik-editor/io/pdf_export.h"
#include "zarvik-editor/io/stl_export.h"
#include "zarvik-editor/io/svg_export.h"
#include "zarvik-editor/render/render_items.h"

// Takes the uncached render items as the yardstick, then times the SVG, PDF and EPS writers on the
// same document and prints each as a multiple of it. STL, ear clipping and the DXF, PDF and EPS
// readers follow on scenes of their own.
int main() {
  const model::Document mixed = mixed_document(2000);
  editor::Editor ed(1152, 1152);
  // The editor gets a copy, so the moves below leave the document the writers use unchanged.
  ed.document_mut() = mixed;
  std::size_t sink = 0;
  const double anchor = best_ms(10, [&] {
    // Every object is shifted before each run, so no item from the run before still fits; the
    // shifting itself is timed too.
    for (auto& layer : ed.document_mut().layers)
      for (auto& o : layer.objects) o.transform[4] += 0.5;
    sink += render_items::render_items_json(ed).size();
  });
  std::printf("render items 2000 mixed, uncached: %.2f ms\n", anchor);
  const double svg = best_ms(10, [&] { sink += exports::to_svg(mixed, {}).size(); });
  const double pdf = best_ms(10, [&] { sink += exports::to_pdf(mixed, {}).size(); });
  const double eps = best_ms(10, [&] { sink += exports::to_eps(mixed, {}).size(); });
  std::printf("toSvg %.2f ms (%.2fx), toPdf %.2f ms (%.2fx), toEps %.2f ms (%.2fx)\n", svg, svg / anchor, pdf,
              pdf / anchor, eps, eps / anchor);

  const model::Document letters = file_scenes::letters(300);
  std::printf("toStl 300 letters: %.2f ms\n", best_ms(10, [&] { sink += exports::to_stl(letters, {}, 24).size(); }));
  for (bool zigzag : {true, false}) {
    // Reset for each outline shape, so 6,250 points print no ratio. Each later size has four times
    // the points: a ratio near 4 means linear growth, near 16 quadratic.
    double last = 0;
    for (int n : {6250, 25000, 100000}) {
      const auto rings = file_scenes::ring_with_hole(n, zigzag);
      const double t = best_ms(5, [&] { sink += earcut::triangulate(rings).size(); });
      std::printf("ear clipping %d points (%s): %.2f ms", n, zigzag ? "zigzag" : "smooth", t);
      if (last > 0) std::printf(" (%.2fx the time of a quarter)", t / last);
      std::printf("\n");
      last = t;
    }
  }
  const std::string dxf = file_scenes::dxf_lines(100000);
  const double d = best_ms(5, [&] { sink += imports::read_dxf(dxf, std::string("lines.dxf")).ok(); });
  // Bytes per millisecond divided by 1000 gives MB/s: 5,000,000 bytes in 50 ms is 100.
  std::printf("loadDxf 100,000 LINEs: %.2f ms, %.1f MB/s\n", d, dxf.size() / d / 1000);
  const std::string many_paths = file_scenes::pdf_100k_paths();
  const double p = best_ms(3, [&] {
    // A new budget per run, so that no run starts with what an earlier one used up.
    imports::ImportBudget budget;
    sink += imports::read_pdf(many_paths, "pdf", budget).ok();
  });
  std::printf("read_pdf 20 pages of 100,000 paths: %.0f ms\n", p);
  const double cap = best_ms(1, [&] {
    imports::ImportBudget budget;
    sink += imports::read_eps(file_scenes::kTokenCapEps, "eps", budget).ok();
  });
  std::printf("EPS loop to the 20,000,000-token cap: %.0f ms\n", cap);
  // Returning a value that depends on sink keeps the results in use, so the timed work can't be
  // optimised away; the exit code is 0 when sink is not zero.
  return sink == 0;
}
