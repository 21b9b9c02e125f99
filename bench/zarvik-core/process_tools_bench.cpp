// The processes the side-by-side script (process_sidebyside.sh) times:
//   process_tools_bench write-project FILE   a path-heavy project, 200k anchors, pretty
//   process_tools_bench write-project FILE objects   an object-heavy project, 20k small objects, compact
//   process_tools_bench write-svg FILE [PATHS [CURVES]]  an SVG of PATHS filled paths (20000) of CURVES
//                                            curves each (20); 80000 14 is the 80 MB file
//   process_tools_bench simdjson FILE        read and parse FILE with simdjson's DOM (the anchor)
//   process_tools_bench import-svg FILE      our SVG import of FILE
// Each prints one short line; the script reads the times and peak memory.
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "read_fixtures.h"
#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/svg/svg.h"

namespace {

std::string svg_paths(int paths, int curves) {
  auto g = rng::Pcg32::from_seed(11);
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"1600\">\n";
  // Small traced-looking shapes scattered over the page, each within 40 px of its centre.
  const int points = 3 * curves + 1;
  for (int p = 0; p < paths; ++p) {
    const double cx = g.next_u32() % 196000 / 100.0 + 20, cy = g.next_u32() % 156000 / 100.0 + 20;
    s += "<path fill=\"#" + std::to_string(100000 + p % 800000) + "\" d=\"M";
    // A start point and 20 whole curves: data that ends inside a curve is
    // an error, and an importer may drop the whole path for it.
    for (int i = 0; i < points; ++i)
      s += std::to_string(cx + g.next_u32() % 4000 / 100.0 - 20) + "," + std::to_string(cy + g.next_u32() % 4000 / 100.0 - 20) +
           (i % 3 == 0 && i < points - 1 ? " C" : " ");
    s += "Z\"/>\n";
  }
  return s + "</svg>\n";
}

bool write(const char* file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

std::string slurp(const char* file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: process_tools_bench write-project|write-svg|simdjson|import-svg FILE [...]\n");
    return 2;
  }
  const char* what = argv[1];
  const char* file = argv[2];
  if (!std::strcmp(what, "write-project")) {
    const bool objects = argc > 3 && !std::strcmp(argv[3], "objects");
    return write(file, objects ? object_heavy_text(20000) : path_heavy_text(200, 1000)) ? 0 : 1;
  }
  if (!std::strcmp(what, "write-svg"))
    return write(file, svg_paths(argc > 3 ? std::atoi(argv[3]) : 20000, argc > 4 ? std::atoi(argv[4]) : 20)) ? 0 : 1;
  if (!std::strcmp(what, "simdjson")) {
    simdjson::padded_string text;
    if (simdjson::padded_string::load(file).get(text)) return 1;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text).get(root)) return 1;
    std::printf("%s\n", root.is_object() ? "object" : "other");
    return 0;
  }
  if (!std::strcmp(what, "import-svg")) {
    auto doc = svg::import_svg(slurp(file));
    if (!doc.ok()) return 1;
    std::printf("%zu layers\n", doc.value().layers.size());
    return 0;
  }
  return 2;
}
