// The engine's readers of outside files: PDF, PostScript (EPS and
// Illustrator), DXF, 3-D models and the inflater under PDF's Flate filter.
// The vector readers run with a small share of an import's budget, so that
// every input ends well inside the fuzzer's time-out: their work and the
// documents of the paths they draw cost 20 to 40 times more under the
// fuzzer's instrumentation and the sanitizers than natively (with a tenth,
// 2 to 3.6 s of processor time there for 0.1 to 0.3 s natively, past the
// 10 s time-out on a busy machine). Every cap is still reached, only
// sooner. What they read must be a document a project can hold (it writes
// and reads back), and that round trip is most of the time of a file that
// paints up to its cap: the artwork's share is the smallest.
#include "../targets.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-editor/io/dxf.h"
#include "zarvik-editor/io/eps.h"
#include "zarvik-editor/io/inflate.h"
#include "zarvik-editor/io/pdf.h"
#include "zarvik-editor/slicing/mesh_read.h"

namespace fuzz {
namespace {

imports::ImportBudget small_budget() {
  imports::ImportBudget b;
  b.limit /= 30;
  b.step_limit /= 50;
  b.artwork_limit /= 100;
  return b;
}

void holds(const model::Document& doc) {
  auto text = json::to_json_compact(doc);
  if (!json::from_json<model::Document>(text)) __builtin_trap();
}

void hold_all(const kv::Result<std::vector<model::Document>>& docs) {
  if (docs)
    for (const auto& doc : *docs) holds(doc);
}

}  // namespace

int pdf(const std::uint8_t* data, std::size_t size) {
  auto budget = small_budget();
  hold_all(imports::read_pdf(text_of(data, size), "pdf", budget));
  return 0;
}

int eps(const std::uint8_t* data, std::size_t size) {
  auto budget = small_budget();
  if (auto doc = imports::read_eps(text_of(data, size), "eps", budget)) holds(*doc);
  return 0;
}

// Illustrator files: the PostScript kind, or the PDF kind by the PDF reader.
int ai(const std::uint8_t* data, std::size_t size) {
  auto budget = small_budget();
  hold_all(imports::read_ai(text_of(data, size), budget));
  return 0;
}

int dxf(const std::uint8_t* data, std::size_t size) {
  auto budget = small_budget();
  if (auto doc = imports::read_dxf(text_of(data, size), std::string("fuzz.dxf"), budget)) holds(*doc);
  return 0;
}

int mesh(const std::uint8_t* data, std::size_t size) {
  for (const char* format : {"stl", "obj", "ply"}) {
    auto read = slicing::read_mesh({data, size}, format);
    if (!read) continue;
    // Every triangle names vertices the mesh has.
    for (const auto& t : read->triangles)
      for (std::uint32_t v : t)
        if (v >= read->vertices.size()) __builtin_trap();
  }
  return 0;
}

int inflate(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = text_of(data, size);
  constexpr std::size_t kCap = 1 << 20;
  for (const auto& out : {flate::zlib(in, kCap), flate::raw(in, kCap)})
    if (out.bytes.size() > kCap + flate::kPiece) __builtin_trap();
  return 0;
}

}  // namespace fuzz
