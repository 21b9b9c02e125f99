// Every file we write reads back at the size it was written: each export
// and each export preset, opened again by our own reader.
#include <gtest/gtest.h>

#include <functional>

#include "io_fixture.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/dxf.h"
#include "zarvik-editor/io/eps.h"
#include "zarvik-editor/io/eps_export.h"
#include "zarvik-editor/io/pdf.h"
#include "zarvik-editor/io/pdf_export.h"
#include "zarvik-editor/io/presets.h"
#include "zarvik-editor/io/svg_entry.h"
#include "zarvik-editor/io/svg_export.h"

namespace {

// Pixels in a millimetre at 96 to the inch, about 3.78, so 10 mm is about 37.8 px. The literal
// 25.4 makes this a floating-point division.
constexpr double kMm = 96 / 25.4;

// A 300 x 200 mm artboard with a filled 60 x 40 mm rectangle at (20, 30) mm
// and an open 50 mm line below it.
model::Document artboard() {
  auto doc = io_fixture::page(300 * kMm, 200 * kMm);
  auto r = io_fixture::rect(20 * kMm, 30 * kMm, 60 * kMm, 40 * kMm);
  r.style.fill = model::Fill{{200, 30, 30, 255}};
  io_fixture::add(doc, r);
  model::Object line;
  // Both ends lie 100 mm down, so the path itself is 50 mm wide and 0 high.
  line.geometry.value = model::Primitive{model::Primitive::Line{{20 * kMm, 100 * kMm}, {70 * kMm, 100 * kMm}}};
  line.style.stroke = model::Stroke{{0, 0, 0, 255}, 1};
  io_fixture::add(doc, line);
  return doc;
}

struct Read {
  model::Document doc;
  bool keeps_artboard = true;  // DXF keeps only the drawing's extent
};

Read svg_back(const std::string& text) {
  // The editor starts at 10 x 10 px, far from the artboard's size of about 1134 x 756, so a load
  // that left the size alone shows up in the checks of width and height.
  editor::Editor ed(10, 10);
  auto status = imports::load_svg(ed, text, 96, true, std::nullopt);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
  // return a Read.
  EXPECT_TRUE(status.ok()) << status.message();
  return {ed.document(), true};
}

Read dxf_back(const std::string& text) {
  auto doc = imports::read_dxf(text, std::nullopt);
  EXPECT_TRUE(doc.ok()) << doc.message();
  // After a failure an empty document is returned, so the caller stops at its count of two shapes
  // instead of reading a result that is not there.
  return {doc.ok() ? *doc : model::Document{}, false};
}

std::vector<curve::Rect> boxes(const model::Document& doc) {
  std::vector<curve::Rect> out;
  // Boxes come out in layer and then object order, and objects without a box are skipped. The test
  // pairs boxes by index, so the drawing order must survive the round trip.
  for (const auto& l : doc.layers)
    for (const auto& o : l.objects)
      if (auto b = curve::bounding_box(object_paths::world_path(o))) out.push_back(*b);
  return out;
}

TEST(IoRoundTrip, EveryExportReadsBackAtItsSize) {
  struct Row {
    std::string name;
    std::function<Read(const model::Document&)> out_and_back;
  };
  const auto preset = [](const char* id) {
    // The inner function keeps only the pointer, so the id's characters must stay alive until the
    // rows have run and must end in a NUL.
    return [id](const model::Document& d) {
      auto text = exports::to_preset(d, {}, id);
      EXPECT_TRUE(text.ok());
      const std::string t = text.ok() ? *text : std::string();
      // A DXF file is built from SECTION blocks, so that word picks the reader without the row
      // having to know the preset's format. A failed export gives an empty text, which goes to the
      // SVG reader.
      return t.find("SECTION") != std::string::npos ? dxf_back(t) : svg_back(t);
    };
  };
  const std::vector<Row> rows = {
      {"svg", [](const model::Document& d) { return svg_back(exports::to_svg(d, {})); }},
      {"svg 72 dpi in", [](const model::Document& d) {
         return svg_back(exports::write_svg(d, {72, exports::SvgUnit::In, true}));
       }},
      {"svg 96 dpi mm", [](const model::Document& d) {
         return svg_back(exports::write_svg(d, {96, exports::SvgUnit::Mm, true}));
       }},
      {"svg 300 dpi mm", [](const model::Document& d) {
         return svg_back(exports::write_svg(d, {300, exports::SvgUnit::Mm, false}));
       }},
      {"pdf", [](const model::Document& d) {
         const auto bytes = exports::to_pdf(d, {});
         imports::ImportBudget budget;
         auto pages = imports::read_pdf(std::string(bytes.begin(), bytes.end()), "pdf", budget);
         EXPECT_TRUE(pages.ok()) << pages.message();
         return Read{pages.ok() ? pages->at(0) : model::Document{}, true};
       }},
      {"eps", [](const model::Document& d) {
         imports::ImportBudget budget;
         auto doc = imports::read_eps(exports::to_eps(d, {}), "eps", budget);
         EXPECT_TRUE(doc.ok()) << doc.message();
         return Read{doc.ok() ? *doc : model::Document{}, true};
       }},
      {"dxf px", [](const model::Document& d) { return dxf_back(exports::to_dxf(d, {})); }},
      {"dxf mm", [](const model::Document& d) { return dxf_back(exports::write_dxf(d, exports::DxfUnits::Mm)); }},
      {"dxf in", [](const model::Document& d) { return dxf_back(exports::write_dxf(d, exports::DxfUnits::In)); }},
  };
  std::vector<Row> all = rows;
  for (const auto& p : exports::export_presets()) all.push_back({"preset " + std::string(p.id), preset(p.id.data())});
  // Nine fixed rows and four presets make thirteen. A preset added to the table or lost from it is
  // noticed here.
  ASSERT_EQ(all.size(), rows.size() + 4);

  const model::Document doc = artboard();
  const auto want = boxes(doc);
  for (const Row& row : all) {
    SCOPED_TRACE(row.name);
    const Read back = row.out_and_back(doc);
    const auto got = boxes(back.doc);
    // The writers flatten curves or raise lines; the filled rectangle and
    // the line come back as the first two shapes drawn (the artboard's
    // white comes first from PDF and EPS).
    std::vector<curve::Rect> drawn;
    // Both width and height must be within 1 px of the artboard for a box to be dropped. The
    // filled rectangle, about 227 x 151 px, is far too small to be taken for it.
    for (const auto& b : got)
      if (!(std::fabs(b.x1 - b.x0 - doc.width) < 1 && std::fabs(b.y1 - b.y0 - doc.height) < 1)) drawn.push_back(b);
    // The checks below index drawn[0] and drawn[1], so a wrong count has to end the test here.
    ASSERT_EQ(drawn.size(), 2u);
    // Hairlines and stroke widths aside, the sizes are the sizes written (0.01 mm).
    constexpr double tol = 0.01 * kMm;
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(drawn[i].x1 - drawn[i].x0, want[i].x1 - want[i].x0, tol) << i;
      EXPECT_NEAR(drawn[i].y1 - drawn[i].y0, want[i].y1 - want[i].y0, tol) << i;
    }
    // Their distance apart, too.
    EXPECT_NEAR(drawn[1].x0 - drawn[0].x0, want[1].x0 - want[0].x0, tol);
    // Both shapes start 20 mm from the left, so the distance across is 0, and the distance down is
    // 70 mm, from 30 to 100. A drawing read back upside down would give -30 mm here.
    EXPECT_NEAR(drawn[1].y0 - drawn[0].y0, want[1].y0 - want[0].y0, tol);
    if (back.keeps_artboard) {
      EXPECT_NEAR(back.doc.width, doc.width, tol);
      EXPECT_NEAR(back.doc.height, doc.height, tol);
      // Sizes and distances are already checked, so fixing the rectangle's corner fixes the line's
      // position too.
      EXPECT_NEAR(drawn[0].x0, want[0].x0, tol);
      EXPECT_NEAR(drawn[0].y0, want[0].y0, tol);
    }
  }
}

}  // namespace
