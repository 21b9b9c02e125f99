/*
 * Exports small documents to SVG and compares the text, in full where the layout matters and by
 * searching for a piece elsewhere. The tests build a page, add objects with chosen styles, then
 * write the whole page, a selection, a square region, or the page in other units. Together they
 * fix which attributes are written, which defaults are left out, and how sizes and coordinates are
 * scaled.
 */
#include "zarvik-editor/io/svg_export.h"

#include <gtest/gtest.h>

#include "io_fixture.h"
#include "zarvik-editor/io/export_frame.h"

namespace {

using io_fixture::add;
using io_fixture::page;
using io_fixture::rect;

TEST(IoSvgExport, FilledAndStrokedRectIsOnePath) {
  auto doc = page(100, 50);
  auto o = rect(10, 5, 20, 10);
  o.style.fill = model::Fill{{255, 0, 0, 255}};
  o.style.stroke = model::Stroke{{0, 0, 255, 128}, 2};
  // No length here is above zero, so no dash attribute may appear in the text below.
  o.style.stroke->dash = {0, -1};
  add(doc, o);
  // The outline stays at the object's own origin and the matrix carries the move to (10, 5). The
  // stroke's alpha of 128 becomes the opacity 128 / 255 = 0.50196.
  EXPECT_EQ(exports::to_svg(doc, {}),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" data-kv-dpi=\"96\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">\n"
            "  <rect data-kv-background=\"1\" x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#ffffff\"/>\n"
            "  <path d=\"M0,0 L20,0 L20,10 L0,10 L0,0 Z\" transform=\"matrix(1,0,0,1,10,5)\" fill=\"#ff0000\" "
            "stroke=\"#0000ff\" stroke-width=\"2\" stroke-opacity=\"0.5019607843137255\"/>\n"
            "</svg>\n");
}

TEST(IoSvgExport, OpenPathGetsHairlineAndSeparateFill) {
  auto doc = page(100, 100);
  // Without a background the writer has no reason to write a rect element, so the search for one
  // below must find nothing.
  doc.background.reset();
  model::Object o;
  o.transform = {2, 0, 0, 2, 0, 0};
  o.style.fill = model::Fill{{0, 255, 0, 255}};
  o.opacity = 0;
  model::VectorPath p;
  // One open line and one closed triangle in the same object. The triangle takes the fill without
  // a stroke; the line encloses nothing, so it is drawn as a hairline in the fill colour.
  p.subpaths.push_back({{{{0, 0}}, {{10, 0}}}, false});
  p.subpaths.push_back({{{{0, 0}}, {{5, 0}}, {{5, 5}}}, true});
  o.geometry.value = p;
  add(doc, o);
  const std::string svg = exports::to_svg(doc, {});
  EXPECT_EQ(svg.find("<rect"), std::string::npos);
  EXPECT_NE(svg.find("  <g opacity=\"0\">\n"), std::string::npos);
  EXPECT_NE(svg.find("d=\"M0,0 L5,0 L5,5 L0,0 Z\" transform=\"matrix(2,0,0,2,0,0)\" fill=\"#00ff00\" stroke=\"none\"/>"),
            std::string::npos);
  // The matrix doubles everything, so a width of 0.5 shows as a line of 1 px.
  EXPECT_NE(svg.find("fill=\"none\" stroke=\"#00ff00\" stroke-width=\"0.5\"/>"), std::string::npos);
}

TEST(IoSvgExport, ALoneAnchorDrawsNothing) {
  auto doc = page(100, 100);
  doc.background.reset();
  model::Object o;
  o.style.fill = model::Fill{{255, 0, 0, 255}};
  model::VectorPath p;
  p.subpaths.push_back({{{{0, 0}}, {{5, 0}}, {{5, 5}}}, true});
  // An open subpath with a single anchor has no length, so it must not bring in the hairline that
  // open lines get.
  p.subpaths.push_back({{{{0, 0}}}, false});
  o.geometry.value = p;
  add(doc, o);
  const std::string svg = exports::to_svg(doc, {});
  EXPECT_NE(svg.find("fill=\"#ff0000\" stroke=\"none\"/>"), std::string::npos) << svg;
  // Matches only a stroke with a colour; the none written for the triangle does not begin with a
  // hash.
  EXPECT_EQ(svg.find("stroke=\"#"), std::string::npos) << svg;
}

TEST(IoSvgExport, CapsAndJoinsAreWritten) {
  struct Row {
    model::StrokeCap cap;
    model::StrokeJoin join;
    std::string attrs;
  };
  // Butt caps and miter joins are SVG's defaults and are left out. Each expected text runs to the
  // closing slash, so an extra attribute after the ones named would fail the row.
  const std::vector<Row> rows = {
      {model::StrokeCap::Butt, model::StrokeJoin::Miter, "stroke-width=\"2\"/>"},
      {model::StrokeCap::Round, model::StrokeJoin::Miter, "stroke-width=\"2\" stroke-linecap=\"round\"/>"},
      {model::StrokeCap::Square, model::StrokeJoin::Bevel,
       "stroke-width=\"2\" stroke-linecap=\"square\" stroke-linejoin=\"bevel\"/>"},
      {model::StrokeCap::Butt, model::StrokeJoin::Round, "stroke-width=\"2\" stroke-linejoin=\"round\"/>"},
  };
  for (const Row& r : rows) {
    auto doc = page(100, 100);
    auto o = rect(0, 0, 10, 10);
    o.style.stroke = model::Stroke{{0, 0, 0, 255}, 2, r.cap, r.join};
    add(doc, o);
    EXPECT_NE(exports::to_svg(doc, {}).find(r.attrs), std::string::npos) << r.attrs;
  }
}

TEST(IoSvgExport, ImageHrefIsEscapedAndClipped) {
  auto doc = page(10, 10);
  auto o = rect(0, 0, 4, 4);
  // The name holds an ampersand, quotes and angle brackets, which would break the attribute if
  // written as they are.
  o.image = model::ImageRef{"a.png?x=1&y=\"<2>\"", 4, 4};
  auto id = add(doc, o);
  const std::string svg = exports::to_svg(doc, {});
  EXPECT_NE(svg.find("<clipPath id=\"kv-crop-" + std::to_string(id) + "\"><path d=\"M0,0 L4,0 L4,4 L0,4 L0,0 Z\"/></clipPath>"),
            std::string::npos);
  EXPECT_NE(svg.find("href=\"a.png?x=1&amp;y=&quot;&lt;2&gt;&quot;\""), std::string::npos);
  // The id is written out as 1 because the first object added to a new page gets that id.
  EXPECT_NE(svg.find("clip-path=\"url(#kv-crop-1)\""), std::string::npos);
}

TEST(IoSvgExport, SelectionDocumentIsTheVisualBox) {
  auto doc = page(500, 500);
  auto a = rect(100, 200, 50, 20);
  a.style.stroke = model::Stroke{{0, 0, 0, 255}, 4};
  auto id = add(doc, a);
  auto hidden = rect(0, 0, 5, 5);
  hidden.visible = false;
  auto hid = add(doc, hidden);
  auto sel = exports::selection_document(doc, {id});
  ASSERT_TRUE(sel);
  // The stroke of 4 adds 4 px on each side: 50 + 8 = 58 and 20 + 8 = 28. The rectangle moves from
  // (100, 200) to (4, 4) to make room for it.
  EXPECT_EQ(sel->width, 58);
  EXPECT_EQ(sel->height, 28);
  EXPECT_FALSE(sel->background);
  // The layer of the object that was not selected is still there.
  EXPECT_EQ(sel->layers.size(), 2u);
  EXPECT_EQ(sel->layers[0].objects[0].transform[4], 4);
  EXPECT_EQ(sel->layers[0].objects[0].transform[5], 4);
  EXPECT_FALSE(exports::selection_document(doc, {999}));
  // An id that is not in the document gives no selection document, yet the SVG writer then writes
  // the whole page. A hidden object that is selected does count, and draws nothing.
  EXPECT_EQ(exports::to_svg(doc, {999}), exports::to_svg(doc, {}));
  EXPECT_EQ(exports::to_svg(doc, {hid}).find("<path"), std::string::npos);
}

TEST(IoSvgExport, DpiAndUnits) {
  auto doc = page(1152, 96);
  add(doc, rect(0, 0, 10, 10));
  const std::string svg = exports::write_svg(doc, {72, exports::SvgUnit::In, false});
  // 1152 px is 12 in, and the view box is 12 x 72 = 864 wide. The objects' coordinates shrink by
  // 72 / 96 = 0.75 to match.
  EXPECT_EQ(svg.substr(0, svg.find('\n')),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" data-kv-dpi=\"72\" width=\"12in\" height=\"1in\" viewBox=\"0 0 864 72\">");
  EXPECT_NE(svg.find("matrix(0.75,0,0,0.75,0,0)"), std::string::npos);
  // A negative resolution falls back to the default settings.
  EXPECT_EQ(exports::write_svg(doc, {-1, exports::SvgUnit::None, true}), exports::write_svg(doc, {}));
  // 1152 / 96 x 25.4 = 304.8.
  EXPECT_NE(exports::write_svg(doc, {96, exports::SvgUnit::Mm, false}).find("width=\"304.8mm\""), std::string::npos);
}

TEST(IoSvgExport, RegionIsSquare) {
  auto doc = page(100, 100);
  add(doc, rect(0, 0, 10, 10));
  const std::string svg = exports::to_svg_region(doc, {}, 5, 6, 0);
  // A side of 0 is raised to 1, and the view box starts at the corner asked for.
  EXPECT_EQ(svg.substr(0, svg.find('\n')),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" data-kv-dpi=\"96\" width=\"1\" height=\"1\" viewBox=\"5 6 1 1\">");
  EXPECT_EQ(svg.find("<rect"), std::string::npos);
}

}  // namespace
