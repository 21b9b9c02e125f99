/*
 * Builds small documents and checks the text the PDF and EPS writers make of them, mostly by
 * searching for runs of operators with their exact decimals. Both writers scale by 0.75 and flip
 * the y axis, so a page 100 units wide comes out 75 points wide. The last test sends documents out
 * through both writers and back through the importers, then compares layers and colours.
 */
#include <gtest/gtest.h>

#include "io_fixture.h"
#include "zarvik-editor/io/eps_export.h"
#include "zarvik-editor/io/pdf_export.h"
#include "zarvik-editor/io/eps.h"
#include "zarvik-editor/io/pdf.h"

namespace {

using io_fixture::add;
using io_fixture::page;
using io_fixture::rect;

// An empty id list exports the whole page; with ids, the page is framed to the chosen objects. The
// bytes go into a string so the tests can search them.
std::string pdf_text(const model::Document& doc, std::vector<std::uint64_t> ids = {}) {
  auto bytes = exports::to_pdf(doc, ids);
  return {bytes.begin(), bytes.end()};
}

TEST(IoPdfExport, EmptyPageIsTheFirstOperatorOnly) {
  auto doc = page(100, 200);
  doc.background.reset();
  // The document's y runs down and PDF's runs up, hence the negative scale and the shift by the
  // page height, 200 * 0.75 = 150.
  const std::string content = "0.750000 0 0 -0.750000 0 150.0000 cm\n";
  const std::string pdf = pdf_text(doc);
  EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  EXPECT_NE(pdf.find("/MediaBox [0 0 75.0000 150.0000] /Resources << >> /Contents 4 0 R >>"), std::string::npos);
  // The length counts the content with its own newline, but not the extra newline written before
  // endstream.
  EXPECT_NE(pdf.find("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream\n"),
            std::string::npos);
  // Five entries are the free one and objects 1 to 4. Object 1 starts at byte 15, straight after
  // the 15 header bytes checked above.
  EXPECT_NE(pdf.find("xref\n0 5\n0000000000 65535 f \n0000000015 00000 n \n"), std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

// Cap and join go out when they change, so the default drawing reads as
// before; a Q restores what its q saw.
TEST(IoPdfEpsExport, CapsAndJoins) {
  auto doc = page(100, 100);
  const auto stroked = [&](model::StrokeCap cap, model::StrokeJoin join, double opacity) {
    auto o = rect(0, 0, 10, 10);
    o.style.stroke = model::Stroke{{0, 0, 0, 255}, 1, cap, join};
    o.opacity = opacity;
    add(doc, o);
  };
  // Butt and miter are the defaults in both formats, so this stroke should write neither setting.
  stroked(model::StrokeCap::Butt, model::StrokeJoin::Miter, 1);
  stroked(model::StrokeCap::Round, model::StrokeJoin::Round, 1);
  stroked(model::StrokeCap::Round, model::StrokeJoin::Round, 1);
  // Half opacity puts this stroke inside q and Q in the PDF, so its square cap is gone again
  // afterwards. EPS has no such bracket, and the next round stroke must set its cap anew.
  stroked(model::StrokeCap::Square, model::StrokeJoin::Bevel, 0.5);
  stroked(model::StrokeCap::Round, model::StrokeJoin::Round, 1);
  const std::string pdf = pdf_text(doc);
  const std::string eps = exports::to_eps(doc, {});
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Moving on by one character lets matches overlap, such as two that share a newline.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(pdf, "\n1 J\n"), 1u);
  EXPECT_EQ(count(pdf, "\n1 j\n"), 1u);
  EXPECT_EQ(count(pdf, "\n2 J\n2 j\n"), 1u);
  EXPECT_EQ(count(pdf, " J\n"), 2u);  // after the Q the round cap holds again
  // Three strokes are round, but the second of them follows another round one and writes nothing.
  EXPECT_EQ(count(eps, "\n1 setlinecap\n1 setlinejoin\nstroke\n"), 2u);
  EXPECT_EQ(count(eps, "\n2 setlinecap\n2 setlinejoin\nstroke\n"), 1u);
  EXPECT_EQ(count(eps, "0 setlinecap"), 0u);
}

TEST(IoPdfExport, PaintsAndOpacityTable) {
  auto doc = page(100, 100);
  auto a = rect(1, 2, 10, 10);
  a.style.fill = model::Fill{{255, 0, 0, 255}};
  a.style.stroke = model::Stroke{{0, 0, 0, 255}, 1};
  a.opacity = 0.5;
  add(doc, a);
  auto b = a;
  // Opacity is written with three decimals, so 0.5004 becomes 0.500 and shares GS0 with the first
  // object. The table then holds two entries for three objects.
  b.opacity = 0.5004;
  add(doc, b);
  auto c = a;
  c.opacity = 0.25;
  c.style.stroke->align = model::StrokeAlign::Outside;
  add(doc, c);
  const std::string pdf = pdf_text(doc);
  EXPECT_NE(pdf.find("1.0000 1.0000 1.0000 rg\n0.0000 0.0000 100.0000 100.0000 re\nf\n"), std::string::npos);
  // The opacity state is set inside the q, so it ends with the matching Q and does not leak into
  // the next object.
  EXPECT_NE(pdf.find("q\n/GS0 gs\n1.0000 0.0000 0.0000 rg\n0.0000 0.0000 0.0000 RG\n1.0000 w\n[] 0 d\n1.0000 2.0000 m\n"),
            std::string::npos);
  EXPECT_NE(pdf.find("B\nQ\n"), std::string::npos);
  EXPECT_NE(pdf.find("/ExtGState << /GS0 << /Type /ExtGState /ca 0.500 /CA 0.500 >> /GS1 << /Type /ExtGState /ca 0.250 /CA 0.250 >> >> >>"),
            std::string::npos);
  // The path follows the fill colour directly, with no stroke colour or width between them,
  // because an outside stroke does not go out with the fill as a plain centred one does.
  EXPECT_NE(pdf.find("q\n/GS1 gs\n1.0000 0.0000 0.0000 rg\n1.0000 2.0000 m\n"), std::string::npos);
}

TEST(IoPdfExport, ScaledStrokeAndImagesLeftOut) {
  auto doc = page(100, 100);
  doc.background.reset();
  auto a = rect(0, 0, 10, 10);
  a.transform = {2, 0, 0, 2, 0, 0};
  a.style.stroke = model::Stroke{{0, 0, 0, 255}, 1};
  a.style.stroke->dash = {3, 1};
  add(doc, a);
  auto img = rect(0, 0, 5, 5);
  img.image = model::ImageRef{"x.png", 5, 5};
  auto id = add(doc, img);
  const std::string pdf = pdf_text(doc);
  // The object's scale of 2 is worked into the numbers: the side of 10 ends at 20, width 1 becomes
  // 2 and the dash 3 1 becomes 6 2.
  EXPECT_NE(pdf.find("2.0000 w\n[6.0000 2.0000] 0 d\n0.0000 0.0000 m\n20.0000 0.0000 l\n"), std::string::npos);
  // With only the image chosen, the page is 5 * 0.75 = 3.75 points high and the content stops
  // after the matrix.
  EXPECT_NE(pdf_text(doc, {id}).find("stream\n0.750000 0 0 -0.750000 0 3.7500 cm\n\nendstream"), std::string::npos);
}

TEST(IoEpsExport, HeaderAndFillThenStroke) {
  auto doc = page(100.5, 50);
  doc.background.reset();
  // The whole-number box is rounded up so that it covers the drawing: 75.375 gives 76 and 37.5
  // gives 38. The exact size goes in the second box.
  EXPECT_EQ(exports::to_eps(doc, {}),
            "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 76 38\n%%HiResBoundingBox: 0 0 75.3750 37.5000\n"
            "%%Creator: Korvantile\n%%Pages: 1\n%%EndComments\ngsave\n0 37.5000 translate\n0.75 -0.75 scale\n"
            "grestore\nshowpage\n%%EOF\n");
  auto a = rect(0, 0, 10, 10);
  a.style.fill = model::Fill{{255, 0, 0, 255}};
  a.style.stroke = model::Stroke{{0, 0, 255, 255}, 2};
  a.opacity = 0.3;
  add(doc, a);
  const std::string eps = exports::to_eps(doc, {});
  // fill uses up the current path, so it runs between gsave and grestore to leave the path for
  // stroke. The colours stay at full strength despite the opacity of 0.3.
  EXPECT_NE(eps.find("closepath\n1.0000 0.0000 0.0000 setrgbcolor\ngsave fill grestore\n0.0000 0.0000 1.0000 setrgbcolor\n"
                     "[] 0 setdash\n2.0000 setlinewidth\nstroke\n"),
            std::string::npos);
}

}  // namespace

namespace {

// Our PDF and EPS still paint the page's background for every other reader,
// and read back with exactly the document's objects: no page-sized object
// for the background.
TEST(IoPdfEpsExport, OurExportsReadBackWithTheDocumentsObjects) {
  struct Row {
    std::string what;
    std::optional<model::Color> background;
  };
  const std::vector<Row> rows{
      {"no background", std::nullopt},
      {"white", model::Color{255, 255, 255, 255}},
      {"a colour", model::Color{200, 10, 10, 255}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto doc = page(200, 100);
    doc.background = row.background;
    auto square = rect(10, 10, 30, 30);
    square.style.fill = model::Fill{{0, 0, 255, 255}};
    add(doc, square);
    auto outline = rect(50, 20, 40, 40);
    outline.style.stroke = model::Stroke{{0, 128, 0, 255}, 2};
    add(doc, outline);
    const std::string pdf = pdf_text(doc);
    const std::string eps = exports::to_eps(doc, {});
    if (row.background) {
      EXPECT_NE(pdf.find(" re\nf\n"), std::string::npos);
      EXPECT_NE(eps.find("setrgbcolor\nfill\n"), std::string::npos);
    }
    // Made anew for each row, and shared by the PDF and EPS reads of that row.
    imports::ImportBudget budget;
    const auto from_pdf = imports::read_pdf(pdf, "pdf", budget);
    ASSERT_TRUE(from_pdf.ok()) << from_pdf.message();
    const auto from_eps = imports::read_eps(eps, "eps", budget);
    ASSERT_TRUE(from_eps.ok()) << from_eps.message();
    // read_pdf returns a list of documents and read_eps a single one; pointers let both go through
    // the same checks.
    for (const model::Document* back : {&from_pdf->at(0), &*from_eps}) {
      // add gave each object its own layer, so a third layer here would mean the background had
      // come back as an object.
      ASSERT_EQ(back->layers.size(), 2u);
      const auto& first = back->layers[0].objects.at(0);
      const auto& second = back->layers[1].objects.at(0);
      ASSERT_TRUE(first.style.fill);
      EXPECT_EQ(first.style.fill->color, (model::Color{0, 0, 255, 255}));
      ASSERT_TRUE(second.style.stroke);
      // Four decimals are enough for an exact return: 128 / 255 is written as 0.5020, and 0.5020 *
      // 255 is 128.01, which rounds to 128.
      EXPECT_EQ(second.style.stroke->color, (model::Color{0, 128, 0, 255}));
    }
  }
}

}  // namespace
