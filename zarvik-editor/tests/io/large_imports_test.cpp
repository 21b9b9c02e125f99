// Large drawings of each kind a plotter or a halftone makes: every shape of
// the file comes in as an object of its own, with no note of a partial
// import, and the project text the import leaves loads back into another
// editor as the same project. The DXF and PDF files are at the size people
// bring (100,000 shapes), since their readers count each shape against the
// import's budget; the SVG ones are smaller, through the same reader.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/import_load.h"
#include "zarvik-editor/io/svg_entry.h"

namespace {

std::string squares_svg(int side) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(side * 2) + "mm\" height=\"" +
                    std::to_string(side * 2) + "mm\" viewBox=\"0 0 " + std::to_string(side * 2) + " " +
                    std::to_string(side * 2) + "\">\n";
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      out += "<rect x=\"" + std::to_string(x * 2) + "\" y=\"" + std::to_string(y * 2) +
             "\" width=\"1.5\" height=\"1.5\" fill=\"#1f4e8c\"/>\n";
  return out + "</svg>\n";
}

// Short open four-point polylines scattered over a 400 mm page.
std::string hatching_svg(int count) {
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400mm\" height=\"400mm\" viewBox=\"0 0 400 400\">\n";
  unsigned seed = 7;
  auto rnd = [&] { return (seed = seed * 1103515245u + 12345u) / 4294967296.0; };
  for (int i = 0; i < count; ++i) {
    const double x = rnd() * 390, y = rnd() * 390, a = rnd() * 3.14159, l = 2 + rnd() * 6;
    const double dx = std::cos(a) * l, dy = std::sin(a) * l;
    const double p[4][2] = {{x, y}, {x + dx, y + dy}, {x + dx + dy * 0.2, y + dy - dx * 0.2}, {x + dy * 0.2, y - dx * 0.2}};
    out += "<polyline points=\"";
    for (const auto& q : p) out += std::to_string(q[0]) + "," + std::to_string(q[1]) + " ";
    out += "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.2\"/>\n";
  }
  return out + "</svg>\n";
}

std::string lines_dxf(int count) {
  std::string out = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < count; ++i) {
    const int x = i % 400, y = i / 400;
    out += "0\nLINE\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n30\n0\n11\n" +
           std::to_string(x + 0.8) + "\n21\n" + std::to_string(y + 0.6) + "\n31\n0\n";
  }
  return out + "0\nENDSEC\n0\nEOF\n";
}

// One page, one content stream of filled squares.
std::string squares_pdf(int count) {
  const int side = static_cast<int>(std::ceil(std::sqrt(count)));
  std::string content = "0.12 0.3 0.55 rg\n";
  for (int i = 0; i < count; ++i)
    content += std::to_string(i % side * 2) + " " + std::to_string(i / side * 2) + " 1.5 1.5 re f\n";
  const std::string size = std::to_string(side * 2);
  return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + " " + size + "] /Contents 4 0 R >> endobj\n"
         "4 0 obj << /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
         "endstream endobj\ntrailer << /Root 1 0 R >>\n";
}

std::size_t object_count(const editor::Editor& ed) {
  std::size_t n = 0;
  for (const auto& layer : ed.document().layers) n += layer.objects.size();
  return n;
}

TEST(LargeImports, EveryShapeComesInAndTheProjectLoadsBack) {
  struct Row {
    const char* file;
    std::size_t shapes;
    std::function<kv::Result<imports::Imported>(editor::Editor&)> load;
  };
  const std::string squares = squares_svg(60), hatching = hatching_svg(4000);
  const std::string lines = lines_dxf(100000), page = squares_pdf(100000);
  const Row rows[] = {
      {"squares.svg", 3600, [&](editor::Editor& ed) { return imports::load_svg(ed, squares, 96, true, "squares.svg"); }},
      {"hatching.svg", 4000, [&](editor::Editor& ed) { return imports::load_svg(ed, hatching, 96, true, "hatching.svg"); }},
      {"lines.dxf", 100000, [&](editor::Editor& ed) { return imports::load_dxf(ed, lines, std::string("lines.dxf")); }},
      {"squares.pdf", 100000, [&](editor::Editor& ed) { return imports::load_pdf(ed, page, std::string("squares.pdf")); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    editor::Editor ed(1000, 800);
    const auto imported = row.load(ed);
    ASSERT_TRUE(imported.ok()) << imported.message();
    EXPECT_FALSE(imported->partial);
    EXPECT_FALSE(ed.import_note());
    EXPECT_EQ(object_count(ed), row.shapes);
    EXPECT_EQ(ed.document().layers.size(), row.shapes) << "a layer of its own for each shape";
    // The compact text is what an import hands over; it loads back whole.
    const std::string compact = ed.to_json(false);
    editor::Editor page_side(1, 1);
    ASSERT_TRUE(page_side.load_json(compact).ok());
    EXPECT_EQ(page_side.to_json(false), compact);
    EXPECT_EQ(page_side.document(), ed.document());
  }
}

}  // namespace
