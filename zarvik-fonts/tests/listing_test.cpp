/*
 * Checks how a weight and italic flag become a style label, how installed and registered faces of
 * one family merge into one sorted list, and how family names are listed. The tests that register
 * files do so in tables shared by the whole process and undo nothing, so what they add stays
 * visible to later tests. Expected results for names starting with "DejaVu" also depend on those
 * fonts being installed.
 */
#include "zarvik-fonts/listing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "font_files.h"
#include "zarvik-fonts/registry.h"

namespace zarvik_fonts {
namespace {

TEST(FaceStyleName, BandsAndItalic) {
  struct Row {
    std::uint16_t weight;
    bool italic;
    const char* label;
  };
  // The weights sit on both sides of the band edges: 149 is still Thin and 150 is already Extra
  // Light, while 0 and 65535 show that the outer bands are open-ended. At 400 the word Italic
  // stands alone, where other weights put it after their own name.
  const Row rows[] = {
      {0, false, "Thin"},          {149, false, "Thin"},         {150, false, "Extra Light"},
      {249, false, "Extra Light"}, {250, false, "Light"},        {350, false, "Regular"},
      {449, false, "Regular"},     {450, false, "Medium"},       {550, false, "Semibold"},
      {650, false, "Bold"},        {750, false, "Extra Bold"},   {849, false, "Extra Bold"},
      {850, false, "Black"},       {65535, false, "Black"},      {400, true, "Italic"},
      {700, true, "Bold Italic"},  {300, true, "Light Italic"},  {100, true, "Thin Italic"},
  };
  for (const Row& r : rows) EXPECT_EQ(face_style_name(r.weight, r.italic), r.label) << r.weight << " " << r.italic;
}

TEST(ListFaces, InstalledAndRegisteredByWeightEachOnce) {
  // Installed only as 400 upright.
  TempDir dir;
  // Registered heaviest first, so the expected order can only come from sorting by weight, with
  // upright before italic at 400. The 400 upright face is both installed and registered, and must
  // come out once.
  register_font_file("DejaVu Math TeX Gyre", 700, true, dir.copy("DejaVuSans-BoldOblique.ttf", "a.ttf"));
  register_font_file("DejaVu Math TeX Gyre", 400, false, dir.copy("DejaVuSans.ttf", "b.ttf"));
  register_font_file("DejaVu Math TeX Gyre", 400, true, dir.copy("DejaVuSans-Oblique.ttf", "c.ttf"));
  EXPECT_EQ(list_faces("DejaVu Math TeX Gyre"),
            (std::vector<FontFace>{{"Regular", 400, false}, {"Italic", 400, true}, {"Bold Italic", 700, true}}));
}

TEST(ListFaces, InstalledFamilyAndUnknownFamily) {
  auto faces = list_faces("DejaVu Sans");
  // Condensed faces carry the same weights and styles: each appears once.
  EXPECT_EQ(faces, (std::vector<FontFace>{{"Extra Light", 200, false},
                                          {"Regular", 400, false},
                                          {"Italic", 400, true},
                                          {"Bold", 700, false},
                                          {"Bold Italic", 700, true}}));
  EXPECT_TRUE(list_faces("Kv Unknown Family").empty());
}

TEST(ListFaces, FaceFaceWritesItsThreeKeys) {
  EXPECT_EQ(json::to_json_compact(std::vector<FontFace>{{"Bold Italic", 700, true}}),
            R"([{"label":"Bold Italic","weight":700,"italic":true}])");
}

TEST(ListFamilies, SortedByteWiseEachOnce) {
  TempDir dir;
  const std::string file = dir.copy("DejaVuSans.ttf", "f.ttf");
  register_font_file("Kv Listed Family", 400, false, file);
  register_font_file("kv listed family", 400, false, file);
  register_font_file("DejaVu Serif Condensed", 300, false, file);
  auto names = list_families();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Looking at neighbours is enough to find a duplicate only because the list was just shown to be
  // sorted.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  for (const char* name : {"DejaVu Sans", "DejaVu Serif Condensed", "Kv Listed Family", "kv listed family"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  // Upper case sorts before lower case, a prefix before the longer name.
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(at("Kv Listed Family"), at("kv listed family"));
  EXPECT_LT(at("DejaVu Sans"), at("DejaVu Sans Mono"));
}

}  // namespace
}  // namespace zarvik_fonts
