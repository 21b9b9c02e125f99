// Writes the effects document in every format into the build tree's
// KV_IO_OUT_DIR, for the outside readers that readers.sh runs (xmllint,
// rsvg-convert, qpdf, pdfinfo, gs, admesh, ezdxf) and for comparing the
// native files with the engine's byte for byte; and what our DXF reader
// makes of the DXF fixtures, for ezdxf to agree with.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "io_fixture.h"
#include "zarvik-editor/io/dxf.h"
#include "zarvik-editor/io/eps_export.h"
#include "zarvik-editor/io/pdf.h"
#include "zarvik-editor/io/pdf_export.h"
#include "zarvik-editor/io/stl_export.h"
#include "zarvik-editor/io/svg_export.h"

namespace {

model::Document effects() {
  auto doc = io_fixture::page(400, 300);
  doc.background = model::Color{0xad, 0xd8, 0xe6, 255};
  auto filled = [](double x, double y) {
    auto o = io_fixture::rect(x, y, 60, 40);
    o.style.fill = model::Fill{{200, 40, 40, 255}};
    return o;
  };
  io_fixture::add(doc, filled(10, 10));
  for (int i = 0; i < 3; ++i) {
    auto o = filled(90 + 80.0 * i, 10);
    o.style.stroke = model::Stroke{{20, 20, 120, 255}, 6};
    o.style.stroke->align = static_cast<model::StrokeAlign>(i);
    io_fixture::add(doc, o);
  }
  auto dashed = filled(10, 80);
  dashed.style.stroke = model::Stroke{{0, 0, 0, 255}, 2};
  dashed.style.stroke->dash = {6, 3};
  io_fixture::add(doc, dashed);
  auto profiled = filled(90, 80);
  profiled.style.stroke = model::Stroke{{0, 90, 0, 255}, 8};
  profiled.stroke_profile = model::StrokeProfile{{{0, 0, 2}, {0, 0.5, 10}, {0, 1, 2}}};
  io_fixture::add(doc, profiled);
  const model::ShadowKind kinds[3] = {{model::ShadowKind::Drop{5, 5}}, {model::ShadowKind::Block{6, 4}},
                                      {model::ShadowKind::Cast{30, 20, false}}};
  for (int i = 0; i < 3; ++i) {
    auto o = filled(10 + 90.0 * i, 160);
    o.shadow = model::ShadowMeta{kinds[i]};
    o.shadow->color = {51, 51, 51, 255};
    io_fixture::add(doc, o);
  }
  auto hatched = filled(300, 160);
  hatched.style.fill.reset();
  hatched.style.stroke = model::Stroke{{0, 0, 0, 255}, 1};
  hatched.hatch = model::HatchMeta{};
  io_fixture::add(doc, hatched);
  auto faint = filled(300, 240);
  faint.opacity = 0.5;
  io_fixture::add(doc, faint);
  return doc;
}

void save(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IoReaders, WriteEffectsFiles) {
  const std::string at = KV_IO_OUT_DIR;
  std::filesystem::create_directories(at);
  auto doc = effects();
  save(at + "/effects_noimage.svg", exports::to_svg(doc, {}));
  auto img = io_fixture::rect(200, 80, 40, 40);
  img.image = model::ImageRef{"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==&x=1", 40, 40};
  io_fixture::add(doc, img);
  save(at + "/effects.svg", exports::to_svg(doc, {}));
  auto pdf = exports::to_pdf(doc, {});
  save(at + "/effects.pdf", std::string(pdf.begin(), pdf.end()));
  save(at + "/effects.eps", exports::to_eps(doc, {}));
  const std::string dxf = exports::to_dxf(doc, {});
  save(at + "/effects.dxf", dxf);
  // Our own reader's vertex count and closure of each polyline, for the
  // independent reader to agree with.
  std::string shapes;
  imports::ImportBudget budget;
  for (const auto& shape : imports::read_dxf_shapes(imports::read_dxf_pairs(dxf, budget), budget))
    shapes += std::to_string(shape.points.size()) + (shape.closed ? " closed\n" : " open\n");
  save(at + "/effects_dxf_shapes.txt", shapes);
  save(at + "/effects_mm.dxf", exports::write_dxf(doc, exports::DxfUnits::Mm));
  auto box = io_fixture::page(200, 200);
  auto sq = io_fixture::rect(0, 0, 96, 96);
  io_fixture::add(box, sq);
  auto stl = exports::to_stl(box, {}, 24);
  save(at + "/box.stl", std::string(stl.begin(), stl.end()));
}

// The extents of each DXF fixture as our reader draws it, one line each:
// the file name, then x0 y0 x1 y1 in drawing units.
TEST(IoReaders, WriteDxfFixtureExtents) {
  const std::string at = KV_IO_OUT_DIR;
  std::filesystem::create_directories(at);
  std::string lines;
  for (const char* name : {"dxf-bulge.dxf", "dxf-ellipse-wrap.dxf", "dxf-ocs.dxf", "dxf-paperspace.dxf",
                           "dxf-polyface.dxf", "dxf-fit-spline.dxf", "dxf-fit-spline-no-tangents.dxf"}) {
    const std::string text = load(std::string(KV_FIXTURES) + "/import/" + name);
    imports::ImportBudget budget;
    const auto box = imports::dxf_bounds(imports::read_dxf_shapes(imports::read_dxf_pairs(text, budget), budget));
    ASSERT_TRUE(box) << name;
    char line[256];
    std::snprintf(line, sizeof line, "%s %.9g %.9g %.9g %.9g\n", name, box->x0, box->y0, box->x1, box->y1);
    lines += line;
  }
  save(at + "/dxf_fixture_extents.txt", lines);
}

// The cairo PDF that readers.sh makes of effects_noimage.svg, read by our
// PDF reader and written back as SVG, for the picture comparison.
TEST(IoReadersBack, CairoPdfAsSvg) {
  const std::string at = KV_IO_OUT_DIR;
  const std::string pdf = load(at + "/effects_cairo.pdf");
  if (pdf.empty()) GTEST_SKIP() << "readers.sh makes effects_cairo.pdf";
  imports::ImportBudget budget;
  auto pages = imports::read_pdf(pdf, "pdf", budget);
  ASSERT_TRUE(pages.ok()) << pages.message();
  ASSERT_EQ(pages.value().size(), 1u);
  EXPECT_EQ(pages.value()[0].width, 400);
  EXPECT_EQ(pages.value()[0].height, 300);
  save(at + "/effects_from_pdf.svg", exports::to_svg(pages.value()[0], {}));
}

}  // namespace
