/*
 * Checks how weight and italic are read from font tables, how a face is loaded from a path, from
 * memory or out of a collection, and how installed families are found and matched. The parsing
 * tests take a real font and change single bytes of it, so that one table value at a time decides
 * the outcome. The helpers first look a table up in the font's directory, then write big-endian
 * values at fixed offsets inside it. The locator tests compare loaded bytes with the installed
 * DejaVu files and so need exactly those fonts present.
 */
#include "zarvik-fonts/system_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "font_files.h"

namespace zarvik_fonts {
namespace {

// ---- Patching the sfnt tables of a real file ------------------------------

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The bytes are widened to unsigned 32 bits before shifting; as plain int, a first byte of 0x80
  // or more would be shifted into the sign bit.
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  put16(b, at, static_cast<std::uint16_t>(v >> 16));
  put16(b, at + 2, static_cast<std::uint16_t>(v));
}

// Offset of the table's record in the table directory.
std::size_t table_record(const std::vector<std::uint8_t>& font, const char* tag) {
  // The number of tables is a big-endian 16-bit value at byte 4. The records follow the 12-byte
  // header, 16 bytes apiece.
  const std::size_t count = (std::size_t{font[4]} << 8) | font[5];
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t rec = 12 + 16 * i;
    if (std::memcmp(&font[rec], tag, 4) == 0) return rec;
  }
  // This marks the test as failed but does not stop it. The 0 returned cannot be mistaken for a
  // record, since the first one starts at 12.
  ADD_FAILURE() << "no table " << tag;
  return 0;
}
// A record holds a 4-byte tag, a 4-byte checksum and then the table's offset, hence the 8.
std::size_t table(const std::vector<std::uint8_t>& font, const char* tag) { return be32(font, table_record(font, tag) + 8); }

struct Patch {
  std::uint16_t os2_version;
  std::uint16_t weight_class;
  std::uint16_t fs_selection;
  std::int32_t italic_angle;  // 16.16 fixed
};

std::vector<std::uint8_t> patched(const Patch& p) {
  auto font = dejavu("DejaVuSans.ttf");
  const std::size_t os2 = table(font, "OS/2");
  // In OS/2 the version is at 0, the weight class at 4 and the selection flags at 62; in "post"
  // the italic angle is at 4. Table lengths stay the same, so no offset moves. The checksums are
  // not recomputed, so these tests pass only as long as parse_face accepts stale ones.
  put16(font, os2, p.os2_version);
  put16(font, os2 + 4, p.weight_class);
  put16(font, os2 + 62, p.fs_selection);
  put32(font, table(font, "post") + 4, static_cast<std::uint32_t>(p.italic_angle));
  return font;
}

TEST(ParseFace, WeightAndItalicFromTheTables) {
  struct Row {
    Patch patch;
    std::uint16_t weight;
    bool italic;
  };
  // Three sources can make a face italic: selection bit 0, selection bit 9 from table version 4
  // on, and an angle other than zero. The angle's sign and size do not matter: the last row holds
  // just 1/65536 of a degree. The weight is taken as stored, so 123 is not rounded to a hundred.
  const Row rows[] = {
      {{4, 400, 0x0040, 0}, 400, false},
      {{4, 123, 0x0040, 0}, 123, false},
      {{1, 700, 0x0001, 0}, 700, true},                // italic bit
      {{4, 400, 0x0200, 0}, 400, true},                // oblique bit from version 4 on
      {{3, 400, 0x0200, 0}, 400, false},               // ...ignored before
      {{1, 400, 0x0040, -11 * 65536}, 400, true},      // slanted post table
      {{1, 400, 0x0040, 1}, 400, true},
  };
  for (const Row& r : rows) {
    auto face = parse_face(patched(r.patch), 0);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->weight, r.weight) << r.patch.os2_version << " " << r.patch.fs_selection;
    EXPECT_EQ(face->italic, r.italic) << r.patch.os2_version << " " << r.patch.fs_selection << " " << r.patch.italic_angle;
  }
}

TEST(ParseFace, WithoutAnOs2TableTheWeightIs400) {
  auto font = patched({4, 900, 0x0001, 0});
  // Only the tag in the directory changes; the table's data stays where it was but can no longer
  // be found. The 900 and the italic bit patched into it must then have no effect.
  std::memcpy(&font[table_record(font, "OS/2")], "XS/2", 4);
  auto face = parse_face(font, 0);
  ASSERT_TRUE(face.has_value());
  EXPECT_EQ(face->weight, 400);
  EXPECT_FALSE(face->italic);
}

TEST(ParseFace, InstalledFilesAndGarbage) {
  struct Row {
    std::string file;
    std::uint16_t weight;
    bool italic;
  };
  for (const Row& r : {Row{"DejaVuSans.ttf", 400, false}, Row{"DejaVuSans-Oblique.ttf", 400, true},
                       Row{"DejaVuSans-ExtraLight.ttf", 200, false}, Row{"DejaVuSerif-BoldItalic.ttf", 700, true}}) {
    auto face = parse_face(dejavu(r.file), 0);
    ASSERT_TRUE(face.has_value()) << r.file;
    EXPECT_EQ(face->weight, r.weight) << r.file;
    EXPECT_EQ(face->italic, r.italic) << r.file;
    EXPECT_EQ(face->bytes, dejavu(r.file));
  }
  auto sans = dejavu("DejaVuSans.ttf");
  // Cut to 100 bytes, the font keeps its header and at most five whole table records, with the
  // table data gone. Truncated, empty and meaningless input all yield no face instead of a crash
  // or a default one.
  EXPECT_FALSE(parse_face(std::vector<std::uint8_t>(sans.begin(), sans.begin() + 100), 0));
  EXPECT_FALSE(parse_face({}, 0));
  EXPECT_FALSE(parse_face(std::vector<std::uint8_t>(4096, 0x5A), 0));
  EXPECT_FALSE(parse_face(sans, 1));  // a single font has no second face
}

// A font collection of two installed fonts: the header, then each font with
// its table offsets moved to where it now lies.
std::vector<std::uint8_t> collection(const std::vector<std::vector<std::uint8_t>>& fonts) {
  // The collection header takes 12 bytes plus a 4-byte offset per font, reserved up front because
  // the fonts' positions are known only while they are appended.
  std::vector<std::uint8_t> out(12 + 4 * fonts.size(), 0);
  std::memcpy(out.data(), "ttcf", 4);
  put32(out, 4, 0x00010000);
  put32(out, 8, static_cast<std::uint32_t>(fonts.size()));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    while (out.size() % 4) out.push_back(0);
    // Taken after padding to a multiple of four, so tables that were aligned within their own font
    // remain aligned in the combined file.
    const std::size_t base = out.size();
    put32(out, 12 + 4 * i, static_cast<std::uint32_t>(base));
    out.insert(out.end(), fonts[i].begin(), fonts[i].end());
    // Table offsets in a collection count from the start of the whole file, not of the font. A
    // table at 300 in a font placed at 1000 has to be recorded at 1300, or the parser would read
    // bytes of the wrong font.
    const std::size_t count = (std::size_t{fonts[i][4]} << 8) | fonts[i][5];
    for (std::size_t t = 0; t < count; ++t) {
      const std::size_t rec = base + 12 + 16 * t + 8;
      put32(out, rec, static_cast<std::uint32_t>(be32(out, rec) + base));
    }
  }
  return out;
}

TEST(ParseFace, AFaceInsideACollectionKeepsTheWholeFile) {
  const auto ttc = collection({dejavu("DejaVuSans.ttf"), dejavu("DejaVuSerif-BoldItalic.ttf")});
  auto first = parse_face(ttc, 0);
  auto second = load_system_face({ttc, 1});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->weight, 400);
  EXPECT_FALSE(first->italic);
  EXPECT_EQ(second->weight, 700);
  EXPECT_TRUE(second->italic);
  // The index and the whole file belong together: the bytes alone do not tell which of the two
  // fonts is meant.
  EXPECT_EQ(second->face_index, 1u);
  EXPECT_EQ(second->bytes, ttc);
  EXPECT_FALSE(parse_face(ttc, 2));
}

TEST(LoadSystemFace, FromAFileOrFromMemory) {
  const std::string path = dejavu_dir + "DejaVuSans-Bold.ttf";
  // A handle pairs a source, either a path or the bytes themselves, with a face index. Both
  // sources must lead to the same face, and a path that cannot be read gives no face.
  auto from_file = load_system_face({path, 0});
  auto from_memory = load_system_face({file_bytes(path), 0});
  ASSERT_TRUE(from_file && from_memory);
  EXPECT_EQ(from_file->weight, 700);
  EXPECT_EQ(from_file->bytes, from_memory->bytes);
  EXPECT_FALSE(load_system_face({std::string("/nonexistent/font.ttf"), 0}));
}

// ---- The locator -----------------------------------------------------------

TEST(SystemFonts, FamilyFacesByExactNameNormalWidthFirst) {
  auto faces = system_family_handles("DejaVu Sans");
  ASSERT_GE(faces.size(), 5u);
  // The plain faces come before the condensed ones that share the name.
  EXPECT_EQ(faces.front().bytes, dejavu("DejaVuSans-Bold.ttf"));
  // The lookup folds no case and accepts no prefix, and an empty name matches nothing.
  EXPECT_TRUE(system_family_handles("dejavu sans").empty());
  EXPECT_TRUE(system_family_handles("DejaVu").empty());
  EXPECT_TRUE(system_family_handles("").empty());

  auto handles = family_handles("DejaVu Sans Condensed");
  // Here the condensed fonts are found under a family name of their own, although they also appear
  // under "DejaVu Sans". The path is read from the handle with std::get, which throws if the
  // source holds bytes instead.
  ASSERT_EQ(handles.size(), 4u);
  for (const auto& h : handles)
    EXPECT_NE(std::get<std::string>(h.source).find("DejaVuSansCondensed"), std::string::npos);
}

TEST(SystemFonts, InstalledFamiliesIncludeEveryName) {
  auto names = installed_families();
  for (const char* name : {"DejaVu Sans", "DejaVu Sans Condensed", "DejaVu Serif", "DejaVu Sans Mono"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST(SystemFonts, ResolutionAmongInstalledFaces) {
  struct Row {
    std::uint16_t weight;
    bool italic;
    std::string file;
  };
  // For 900 italic the nearest is 700 italic, 200 away. For 100 italic the oblique at 400 scores
  // 300, while the upright extra light scores 100 plus the 10000 italic penalty.
  const Row rows[] = {
      {400, false, "DejaVuSans.ttf"},         {700, false, "DejaVuSans-Bold.ttf"},
      {400, true, "DejaVuSans-Oblique.ttf"},  {900, true, "DejaVuSans-BoldOblique.ttf"},
      {300, false, "DejaVuSans-ExtraLight.ttf"},  // 200 and 400 are equally near: the lighter wins
      {100, true, "DejaVuSans-Oblique.ttf"},      // an italic face beats the upright light one
  };
  for (const Row& r : rows) {
    // This reaches the installed faces only while nothing is registered under "DejaVu Sans" in
    // this process, because a registered family hides them.
    auto face = resolve_face("DejaVu Sans", r.weight, r.italic);
    ASSERT_TRUE(face) << face.message();
    EXPECT_EQ((*face)->bytes, dejavu(r.file)) << r.weight << " " << r.italic;
  }
}

TEST(SystemFonts, BestMatchIsTheLocatorsOwnLookup) {
  // Not an exact installed name, but the locator finds the family.
  auto face = resolve_face("dejavu sans", 700, false);
  // The exact lookup finds nothing under this lower-case spelling, so the face comes from the
  // locator's own match, which still honours the requested weight of 700.
  ASSERT_TRUE(face) << face.message();
  EXPECT_EQ((*face)->bytes, dejavu("DejaVuSans-Bold.ttf"));

  auto missing = resolve_face("Kv No Such Family", 400, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.message(), "font family 'Kv No Such Family' not found: no installed font family has that name");
  // A generic family is no family of its own here.
  EXPECT_FALSE(best_match("sans-serif", 400, false));
}

}  // namespace
}  // namespace zarvik_fonts
