// The processes the import side-by-side script (import_sidebyside.sh) times:
//   import_tools_bench core-svg FILE      the core SVG reader alone (svg::import_svg)
//   import_tools_bench editor-svg FILE    loadSvg natively: the reader and the editor taking the document
//   import_tools_bench editor-dxf FILE    loadDxf natively
//   import_tools_bench editor-fragment FILE  importSvgFragment natively, into an empty artboard
//   import_tools_bench editor-pdf FILE    loadPdf natively (every page)
//   import_tools_bench write-dxf FILE N   a DXF of N LINE entities
// Each prints one short line; the script reads the times and peak memory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/svg/svg.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/import_load.h"
#include "zarvik-editor/io/svg_entry.h"

namespace {

std::string slurp(const char* file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Short strokes scattered over a 2000 x 1600 drawing, as a plan or a
// pattern sheet carries them.
std::string dxf_lines(int count) {
  auto g = rng::Pcg32::from_seed(5);
  auto coord = [&](int range) { return std::to_string(g.next_u32() % (range * 1000) / 1000.0); };
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < count; ++i) {
    s += "0\nLINE\n8\n0\n10\n" + coord(2000) + "\n20\n" + coord(1600) + "\n30\n0.0\n11\n" + coord(2000) + "\n21\n" +
         coord(1600) + "\n31\n0.0\n";
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

std::size_t objects(const model::Document& doc) {
  std::size_t n = 0;
  for (const auto& layer : doc.layers) n += layer.objects.size();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: import_tools_bench core-svg|editor-svg|editor-dxf|editor-pdf|write-dxf FILE [N]\n");
    return 2;
  }
  const char* what = argv[1];
  const char* file = argv[2];
  if (!std::strcmp(what, "write-dxf")) {
    std::ofstream out(file, std::ios::binary);
    out << dxf_lines(argc > 3 ? std::atoi(argv[3]) : 100000);
    return out ? 0 : 1;
  }
  const std::string text = slurp(file);
  if (!std::strcmp(what, "core-svg")) {
    auto doc = svg::import_svg(text);
    if (!doc.ok()) return 1;
    std::printf("%zu objects\n", objects(doc.value()));
    return 0;
  }
  editor::Editor ed(1000, 800);
  kv::Result<imports::Imported> status = imports::Imported{};
  if (!std::strcmp(what, "editor-svg")) status = imports::load_svg(ed, text, 96, true, std::string("paths.svg"));
  else if (!std::strcmp(what, "editor-dxf")) status = imports::load_dxf(ed, text, std::string("lines.dxf"));
  else if (!std::strcmp(what, "editor-pdf")) status = imports::load_pdf(ed, text, std::string("paths.pdf"));
  else if (!std::strcmp(what, "editor-fragment")) status = imports::import_svg_fragment(ed, text, R"({"kind":"traced"})");
  else return 2;
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.message().c_str());
    return 1;
  }
  std::printf("%zu objects%s\n", objects(ed.document()), status->partial ? ", imported in part" : "");
  return 0;
}
