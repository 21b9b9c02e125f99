#include "zarvik-editor/io/dxf.h"

#include <gtest/gtest.h>

#include "io_fixture.h"
#include "zarvik-core/base/sha256.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/svg_entry.h"

namespace {

const model::SubPath& only_sub(const model::Document& doc, std::size_t layer = 0) {
  return std::get<model::VectorPath>(doc.layers.at(layer).objects.at(0).geometry.value).subpaths.at(0);
}

TEST(IoDxfImport, Entities) {
  struct Row {
    std::string text;
    std::size_t anchors;
    bool closed;
    double width, height;
  };
  const std::vector<Row> rows = {
      {"0\nLINE\n10\n0\n20\n0\n11\n10\n21\n5\n0\nEOF\n", 2, false, 10, 5},
      {"0\r\nLINE\r\n10\r\n0\r\n20\r\n0\r\n11\r\n10\r\n21\r\n5\r\n0\r\nEOF\r\n", 2, false, 10, 5},
      {"0\nCIRCLE\n10\n5\n20\n5\n40\n10\n", 72, true, 20, 20},
      {"0\nARC\n10\n0\n20\n0\n40\n10\n50\n350\n51\n10\n", 5, false, 0, 0},
      {"0\nLWPOLYLINE\n70\n1\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n10\n10\n20\n10\n", 3, true, 10, 10},
      {"0\nSPLINE\n70\n8\n10\n0\n20\n0\n10\n5\n20\n9\n10\n10\n20\n0\n", 3, false, 10, 9},
      {"0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n4\n20\n0\n0\nVERTEX\n10\n4\n20\n3\n0\nSEQEND\n", 3, true, 4, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    auto doc = imports::read_dxf(r.text, std::nullopt);
    ASSERT_TRUE(doc.ok()) << doc.message();
    const model::SubPath& sub = only_sub(*doc);
    EXPECT_EQ(sub.anchors.size(), r.anchors);
    EXPECT_EQ(sub.closed, r.closed);
    if (r.width > 0) {
      EXPECT_NEAR(doc->width, r.width, 1e-9);
      EXPECT_NEAR(doc->height, r.height, 1e-9);
    }
  }
  auto line = imports::read_dxf(rows[0].text, std::nullopt);
  EXPECT_EQ(only_sub(*line).anchors[0].point, (model::Point{0, 5}));
  EXPECT_EQ(only_sub(*line).anchors[1].point, (model::Point{10, 0}));
  EXPECT_EQ(line->layers[0].objects[0].id, 1u);
  EXPECT_EQ(line->layers[0].id, 2u);
  EXPECT_EQ(line->next_id, 3u);
}

TEST(IoDxfImport, Refusals) {
  struct Row {
    std::string text;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"", "Not a readable DXF file."},
      {"hello\nworld\n", "Not a readable DXF file."},
      {"0\nTEXT\n10\n0\n20\n0\n1\nhi\n", "No supported DXF entities found."},
      {"0\nLINE\n10\n1e999\n20\n0\n11\n10\n21\n5\n", "No supported DXF entities found."},
  };
  for (const Row& r : rows) {
    auto doc = imports::read_dxf(r.text, std::nullopt);
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.message(), r.message);
  }
  // A broken code line ends the reading; what came before stays.
  auto cut = imports::read_dxf("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\nx\n0\nLINE\n10\n50\n20\n0\n11\n99\n21\n9\n", "a.dxf");
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut->layers.size(), 1u);
}

TEST(IoDxfImport, LoadReplacesProjectOrLeavesItAlone) {
  editor::Editor ed(300, 300);
  ed.set_size(123, 45);
  ed.commit();
  const std::string before = ed.to_json();
  EXPECT_EQ(imports::load_dxf(ed, "0\nTEXT\n", "x.dxf").message(), "No supported DXF entities found.");
  EXPECT_EQ(ed.to_json(), before);
  const std::string text = "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n5\n";
  ASSERT_TRUE(imports::load_dxf(ed, text, "x.dxf").ok());
  EXPECT_EQ(ed.sheet_names(), std::vector<std::string>{"Artboard 1"});
  EXPECT_FALSE(ed.can_undo());
  const auto* origin = ed.object_origin(1);
  ASSERT_TRUE(origin);
  EXPECT_EQ(*origin, (model::Origin{model::Origin::Imported{"dxf", "x.dxf", sha256::hex_digest(text)}}));
}

// Arcs whose end angle is 1e300 degrees sweep round millions of times: each
// is drawn coarser, with a bounded number of points, and the import says it
// kept only part of what the file asked for.
TEST(IoDxfImport, ArcsOfEndlessSweepsAreDrawnCoarser) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += "0\nARC\n10\n0\n20\n0\n40\n1\n50\n0\n51\n1e300\n";
  editor::Editor ed(100, 100);
  const auto r = imports::load_dxf(ed, text, "arcs.dxf");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_TRUE(r->partial);
  ASSERT_EQ(ed.document().layers.size(), 3u);
  EXPECT_LE(only_sub(ed.document(), 2).anchors.size(), 7201u);
  const auto whole = imports::load_dxf(ed, "0\nARC\n10\n0\n20\n0\n40\n10\n50\n350\n51\n10\n", "arc.dxf");
  ASSERT_TRUE(whole.ok());
  EXPECT_FALSE(whole->partial);
}

// The pairs and shapes of a file count against the budget: a file larger
// than it holds imports what fit and says so.
TEST(IoDxfImport, ReadingStopsAtTheBudget) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "0\nLINE\n10\n0\n20\n0\n11\n" + std::to_string(i) + "\n21\n5\n";
  imports::ImportBudget budget;
  budget.limit = 64u << 10;
  const auto r = imports::read_dxf(text, std::nullopt, budget);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_TRUE(budget.partial);
  EXPECT_GT(r->layers.size(), 0u);
  EXPECT_LT(r->layers.size(), 20000u);
  EXPECT_LE(budget.used, budget.limit);
}

TEST(IoDxfExport, PolylinesAndUnits) {
  auto doc = io_fixture::page(96, 96);
  EXPECT_EQ(exports::write_dxf(doc, exports::DxfUnits::Px),
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  io_fixture::add(doc, io_fixture::rect(0, 0, 96, 48));
  const std::string mm = exports::write_dxf(doc, exports::DxfUnits::Mm);
  EXPECT_NE(mm.find("9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n"), std::string::npos);
  EXPECT_NE(mm.find("0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0.0000\n20\n25.4000\n10\n25.4000\n20\n25.4000\n"),
            std::string::npos);
}

}  // namespace
