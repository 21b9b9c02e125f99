/*
 * Checks the size, header and triangle count of binary STL exports, and the table of export
 * presets with the text their writers give. The STL tests read the raw bytes by their fixed
 * layout: an 80-byte header, a 4-byte count, then 50 bytes a triangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "io_fixture.h"
#include "zarvik-editor/io/presets.h"
#include "zarvik-editor/io/stl_export.h"

namespace {

std::uint32_t count(const std::vector<std::uint8_t>& stl) {
  std::uint32_t n = 0;
  // The count is stored lowest byte first, so 12, 0, 0, 0 reads as 12. A file too short to hold it
  // makes at() throw.
  for (int i = 0; i < 4; ++i) n |= std::uint32_t{stl.at(80 + i)} << (8 * i);
  return n;
}

TEST(IoStlExport, BoxAndNothingClosed) {
  auto doc = io_fixture::page(200, 200);
  auto sq = io_fixture::rect(0, 0, 96, 96);
  sq.style.fill = model::Fill{};
  io_fixture::add(doc, sq);
  auto stl = exports::to_stl(doc, {}, 24);
  // A box has 6 faces of 2 triangles, and 84 + 12 x 50 = 684.
  EXPECT_EQ(stl.size(), 684u);
  EXPECT_EQ(count(stl), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stl.data()), 21), "Korvantile binary STL");
  // NaN as the last argument gives the same bytes as 24.
  EXPECT_EQ(exports::to_stl(doc, {}, NAN), stl);
  // Top face normal points up.
  float nz;
  // Triangles start at byte 84 with their normal, whose z is the third 4-byte float, hence 8 more.
  std::memcpy(&nz, stl.data() + 84 + 8, 4);
  EXPECT_EQ(nz, 1.0f);
  auto open = io_fixture::page(10, 10);
  model::Object line;
  line.geometry.value = model::VectorPath{{{{{{0, 0}}, {{5, 5}}}, false}}};
  io_fixture::add(open, line);
  EXPECT_EQ(exports::to_stl(open, {}, 24).size(), 84u);
  sq.extrude = model::ExtrudeMeta{};
  sq.extrude->depth = 0;
  auto flat = io_fixture::page(200, 200);
  io_fixture::add(flat, sq);
  EXPECT_EQ(exports::to_stl(flat, {}, 24).size(), 84u);
}

TEST(IoStlExport, RingWithHole) {
  auto doc = io_fixture::page(200, 200);
  model::Object o;
  model::VectorPath p;
  p.subpaths.push_back({{{{0, 0}}, {{100, 0}}, {{100, 100}}, {{0, 100}}}, true});
  // The inner square runs the same way round as the outer one, so the hole does not depend on
  // opposite winding.
  p.subpaths.push_back({{{{25, 25}}, {{75, 25}}, {{75, 75}}, {{25, 75}}}, true});
  o.geometry.value = p;
  io_fixture::add(doc, o);
  // 8 cap triangles each side and 16 wall triangles.
  EXPECT_EQ(count(exports::to_stl(doc, {}, 24)), 32u);
}

TEST(IoPresets, TableAndWriters) {
  EXPECT_EQ(exports::export_presets().size(), 4u);
  const std::string json = exports::export_presets_json();
  EXPECT_EQ(json.substr(0, 80),
            std::string(R"([{"id":"cricut-design-space","label":"Cricut Design Space","ext":"svg","status":"unverified")").substr(0, 80));
  // 1152 px at 96 to the inch is the 12 in expected below.
  auto doc = io_fixture::page(1152, 1152);
  io_fixture::add(doc, io_fixture::rect(0, 0, 10, 10));
  auto cricut = exports::to_preset(doc, {}, "cricut-design-space");
  ASSERT_TRUE(cricut.ok());
  EXPECT_NE(cricut->find("width=\"12in\""), std::string::npos);
  EXPECT_EQ(cricut->find("data-kv-background"), std::string::npos);
  auto dxf = exports::to_preset(doc, {}, "silhouette-studio-dxf");
  ASSERT_TRUE(dxf.ok());
  EXPECT_NE(dxf->find("$INSUNITS\n70\n4\n"), std::string::npos);
  for (const auto& p : exports::export_presets()) EXPECT_TRUE(exports::to_preset(doc, {}, p.id).ok());
  // The start of a known id is not enough; the whole id must match.
  EXPECT_EQ(exports::to_preset(doc, {}, "cricut").message(), "Unknown export preset \"cricut\".");
}

}  // namespace
