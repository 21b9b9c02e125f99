/*
 * Runs cutting::layer_by_color on small drawings and checks the layers it builds, one for each
 * colour, along with its report. Colours are matched in Lab when a chart is given, so the
 * conversion has a test of its own. The report lists colours from the bottom up and holds the ids
 * through which the tests find the new layers, outlines and registration marks. An empty id list
 * stands for the whole document, and options come either from a struct or from JSON.
 */
#include "zarvik-editor/cutting/layering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cutting_fixture.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/edit/styles.h"

namespace {

using cutting_tests::Fixture;

// White gives a = b = 0 only if the conversion divides by the white point that the colours
// themselves use; another one would tint the neutrals.
TEST(LayeringTest, LabUnderD65) {
  struct Row {
    model::Color c;
    double l, a, b;
  };
  const std::vector<Row> rows = {
      {{255, 255, 255, 255}, 100, 0, 0},
      {{0, 0, 0, 255}, 0, 0, 0},
      {{255, 0, 0, 255}, 53.24, 80.09, 67.20},
      {{0, 0, 255, 255}, 32.30, 79.19, -107.86},
  };
  for (const Row& r : rows) {
    const auto lab = cutting::lab_d65(r.c);
    EXPECT_NEAR(lab[0], r.l, 0.01);
    EXPECT_NEAR(lab[1], r.a, 0.01);
    EXPECT_NEAR(lab[2], r.b, 0.01);
  }
}

TEST(LayeringTest, ModesAndGapsCutLowerColoursWhereUpperOnesCover) {
  constexpr double kPi = std::numbers::pi;
  struct Row {
    const char* name;
    const char* mode;
    std::optional<double> gap;
    double red, blue;
  };
  // The blue square is on top and keeps its 400 in each row. At gap 1 red loses 400 + 80 + pi =
  // 483.14. An unset gap cuts the same 400 as gap 0, and stack mode ignores its gap of 3.
  const std::vector<Row> rows = {
      {"flush", "knockout", 0, 10000 - 400, 400},
      {"backing between", "knockout", 1, 10000 - (400 + 80 + kPi), 400},
      {"overlapping", "knockout", -1, 10000 - 18 * 18, 400},
      {"unknown mode is knockout", "cut", std::nullopt, 10000 - 400, 400},
      {"stack never cuts", "stack", 3, 10000, 400},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixture f;
    auto red = f.filled("M0 0H100V100H0Z", "#ff0000");
    auto blue = f.filled("M40 40H60V60H40Z", "#0000ff");
    cutting::LayerOptions opt;
    opt.mode = r.mode;
    opt.gap = r.gap;
    const auto report = cutting::layer_by_color(f.doc, {}, opt);
    ASSERT_EQ(report.layers.size(), 2u);
    EXPECT_EQ(report.layers[0].name, "#ff0000");
    EXPECT_EQ(report.layers[1].color, "#0000ff");
    // Rounded corners are refitted as curves, within 0.1 px of the polygon.
    EXPECT_NEAR(f.area(*report.layers[0].objectId), r.red, 2);
    EXPECT_NEAR(f.area(*report.layers[1].objectId), r.blue, 2);
    // With keepOriginals left at its default, the source objects are deleted once their colours
    // have been rebuilt.
    EXPECT_EQ(f.ed.find(red), nullptr);
    EXPECT_EQ(f.ed.find(blue), nullptr);
    // The uppermost colour must end up as the last layer of the document, so that the stacking
    // order survives.
    EXPECT_EQ(f.doc.layers.back().id, *report.layers[1].layerId);
    EXPECT_EQ(f.doc.layers.back().name, "#0000ff layer");
    EXPECT_TRUE(f.doc.layers.back().is_group);
  }
}

TEST(LayeringTest, CoveredColoursHairlinesAndKeptOriginals) {
  Fixture f;
  auto under = f.filled("M40 40H60V60H40Z", "#ff0000");
  auto over = f.filled("M0 0H100V100H0Z", "#0000ff");
  auto hairline = f.path("M0 200L100 200");
  f.obj(hairline).style.fill.reset();
  // A stroke 0.5 px wide on the page is too thin to become a shape: it is skipped and reported.
  // The second line has the same stroke, but its transform doubles it to 1 px, so the width that
  // counts is the one after the transform.
  edit::set_stroke(f.doc, hairline, "#00ff00", 0.5);
  auto thick = f.path("M0 300L100 300");
  f.obj(thick).style.fill.reset();
  edit::set_stroke(f.doc, thick, "#00ff00", 0.5);
  f.obj(thick).transform = {2, 0, 0, 2, 0, 0};  // 1 px on the page
  cutting::LayerOptions opt;
  opt.keepOriginals = true;
  const auto report = cutting::layer_by_color(f.doc, {}, opt);
  ASSERT_EQ(report.layers.size(), 3u);
  // Red lies wholly under blue. It still gets its entry in the report, but no layer is made, so
  // layerId must be tested before it is used.
  EXPECT_TRUE(report.layers[0].empty);
  EXPECT_FALSE(report.layers[0].layerId);
  EXPECT_EQ(report.layers[0].name, "#ff0000");
  // The line is 200 px long and 1 px wide after scaling, and its two round ends add up to one
  // circle of radius 0.5, or pi / 4.
  EXPECT_NEAR(f.area(*report.layers[2].objectId), 200 + std::numbers::pi / 4, 0.5);  // round ends
  EXPECT_EQ(report.skipped, std::vector<std::uint64_t>{hairline});
  EXPECT_FALSE(f.obj(under).visible);
  EXPECT_FALSE(f.obj(over).visible);
  // A skipped object has no replacement, so it must stay visible while the converted originals are
  // hidden.
  EXPECT_TRUE(f.obj(hairline).visible);
}

TEST(LayeringTest, GoldenReportWithAChartAndMarks) {
  Fixture f;
  f.filled("M0 0H100V100H0Z", "#c81030");    // both near 031 Red
  f.filled("M200 0H300V100H200Z", "#c90f2f");
  f.filled("M40 40H60V60H40Z", "#101010");  // 070 Black
  // The entry with an unreadable hex value is dropped without failing the whole read, whereas a
  // gap of the wrong type, tried at the end of this test, is an error.
  auto read = cutting::read_layer_options(
      R"({"mode":"knockout","gap":0,"marks":{"size":10,"margin":5},"keepOriginals":false,)"
      R"("chart":[{"hex":"#ffffff","name":"010 White"},{"hex":"#000000","name":"070 Black"},)"
      R"({"hex":"nope","name":"ignored"},{"hex":"#c8102e","name":"031 Red"},{"hex":"#e63329","name":"032 Light Red"}]})");
  ASSERT_TRUE(read.ok()) << read.message();
  const auto report = cutting::layer_by_color(f.doc, {}, *read);
  // Ids are handed out in the order layer, object, marks for each colour, so creating them in
  // another order changes this text. The two near reds share one entry under the chart's own hex
  // value.
  EXPECT_EQ(cutting::layer_report_json(report),
            R"({"layers":[{"layerId":7,"objectId":8,"marksId":9,"empty":false,"color":"#c8102e","name":"031 Red"},)"
            R"({"layerId":10,"objectId":11,"marksId":12,"empty":false,"color":"#000000","name":"070 Black"}],"skipped":[]})");
  // Marks follow the bounds of the whole artwork, 300 x 100, and not those of the small black
  // square: each corner moves out by the margin of 5 and gets a triangle with legs of 10. That
  // keeps the sheets of different colours in register.
  const model::Object& marks = f.obj(*report.layers[1].marksId);
  EXPECT_EQ(marks.name, "Registration marks");
  EXPECT_EQ(path::to_svg_data(std::get<model::VectorPath>(marks.geometry.value)),
            "M-5,-5 L5,-5 L-5,5 L-5,-5 Z M305,-5 L305,5 L295,-5 L305,-5 Z M305,105 L295,105 L305,95 L305,105 Z "
            "M-5,105 L-5,95 L5,105 L-5,105 Z");
  EXPECT_EQ(marks.style.fill->color, (model::Color{0, 0, 0, 255}));
  EXPECT_NEAR(f.area(*report.layers[0].objectId), 20000 - 400, 0.05);
  EXPECT_FALSE(cutting::read_layer_options(R"({"gap":"wide"})").ok());
}

}  // namespace
