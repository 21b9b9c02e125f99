/*
 * Finds installed fonts through Fontconfig and reads their weight and slant through FreeType. A
 * family lookup lists handles, each a file path with a face index, puts them in a fixed order, and
 * then loads and parses each one into a face that owns its bytes. The best-match lookup instead
 * stops at a single handle and loads nothing. Every query relies on the one process-wide
 * Fontconfig configuration and gives up early if that did not load.
 */
#include "zarvik-fonts/system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "file_bytes.h"

namespace zarvik_fonts {
namespace {

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetFree {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;
using FontSet = std::unique_ptr<FcFontSet, FontSetFree>;
using ObjectSet = std::unique_ptr<FcObjectSet, ObjectSetFree>;

struct FreeTypeLibrary {
  FT_Library lib = nullptr;
  FreeTypeLibrary() {
    // A null library marks the failure: parse_face tests for it, and the destructor then has
    // nothing to release.
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  ~FreeTypeLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

struct FreeTypeFace {
  FT_Face face = nullptr;
  FreeTypeFace() = default;
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace() { release(); }
  void release() {
    if (face) FT_Done_Face(face);
    // Cleared so that the destructor does nothing after an early release.
    face = nullptr;
  }
};

// The current configuration over the installed fonts, loaded once.
bool locator_ready() {
  // A failed load is remembered too, so later calls do not try again.
  static const bool ready = FcInit() == FcTrue;
  return ready;
}

std::vector<std::string> families_of(FcPattern* p) {
  std::vector<std::string> out;
  FcChar8* name = nullptr;
  // A pattern may carry several family names, so the index runs until Fontconfig reports no
  // further value. The strings belong to the pattern and are copied out.
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    out.emplace_back(reinterpret_cast<const char*>(name));
  return out;
}

std::optional<FontHandle> handle_of(FcPattern* p) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  int index = 0;
  // A missing or negative index is read as 0, the first face in the file.
  if (FcPatternGetInteger(p, FC_INDEX, 0, &index) != FcResultMatch || index < 0) index = 0;
  return FontHandle{std::string(reinterpret_cast<const char*>(file)), static_cast<std::uint32_t>(index)};
}

int width_of(FcPattern* p) {
  int width = FC_WIDTH_NORMAL;
  // A pattern without a usable width counts as normal, so it is not pushed back in the sort.
  if (FcPatternGetInteger(p, FC_WIDTH, 0, &width) != FcResultMatch) width = FC_WIDTH_NORMAL;
  return width;
}

}  // namespace

// An empty list means either that no font has the name or that Fontconfig could not answer;
// callers cannot tell which.
std::vector<FontHandle> family_handles(const std::string& family) {
  if (!locator_ready()) return {};
  Pattern pattern(FcPatternCreate());
  // The listed patterns carry only the properties named here, so whatever handle_of, width_of and
  // families_of read must be in this list.
  ObjectSet objects(FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WIDTH, nullptr));
  if (!pattern || !objects) return {};
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FontSet set(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!set) return {};

  struct Found {
    // Distance from normal width in either direction: with normal at 100, condensed at 75 and
    // expanded at 125 both give 25 and are then ordered by path.
    int width_gap;
    FontHandle handle;
  };
  std::vector<Found> found;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    // Fontconfig matches family names loosely; ours are exact.
    auto names = families_of(p);
    // Any of the font's names may match, but byte for byte, so a difference in case rules it out.
    if (std::find(names.begin(), names.end(), family) == names.end()) continue;
    if (auto handle = handle_of(p)) found.push_back({std::abs(width_of(p) - FC_WIDTH_NORMAL), std::move(*handle)});
  }
  // Normal-width faces first, so that a condensed face that shares the
  // family name never beats the plain face of the same weight; then by file
  // for the same order on every run.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.width_gap != b.width_gap) return a.width_gap < b.width_gap;
    // The handles come from handle_of, which always stores a path; std::get would throw on a
    // handle holding bytes.
    const auto& pa = std::get<std::string>(a.handle.source);
    const auto& pb = std::get<std::string>(b.handle.source);
    if (pa != pb) return pa < pb;
    // Faces of one collection file share a path, so the index settles their order.
    return a.handle.face_index < b.handle.face_index;
  });
  std::vector<FontHandle> handles;
  handles.reserve(found.size());
  for (auto& f : found) handles.push_back(std::move(f.handle));
  return handles;
}

std::optional<SystemFace> parse_face(std::vector<std::uint8_t> bytes, std::uint32_t face_index) {
  FreeTypeLibrary library;
  if (!library.lib || bytes.empty()) return std::nullopt;
  // Declared after the library so that it is destroyed first on every return; closing the library
  // frees its faces too.
  FreeTypeFace face;
  if (FT_New_Memory_Face(library.lib, bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(face_index),
                         &face.face) != 0)
    return std::nullopt;
  // Only OpenType faces (TrueType or CFF outlines in an sfnt wrapper).
  if (!FT_IS_SFNT(face.face)) return std::nullopt;
  SystemFace out;
  out.face_index = face_index;
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.face, FT_SFNT_OS2));
  // FreeType reports a missing OS/2 table as version 0xFFFF; the weight then keeps its default.
  if (os2 && os2->version != 0xFFFF) {
    out.weight = os2->usWeightClass;
    const bool italic_bit = (os2->fsSelection & 0x0001) != 0;
    // Bit 9 means oblique only from OS/2 version 4 on, so a version 3 table with 0x0200 set is not
    // counted as slanted here.
    const bool oblique_bit = os2->version >= 4 && (os2->fsSelection & 0x0200) != 0;
    out.italic = italic_bit || oblique_bit;
  }
  auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face.face, FT_SFNT_POST));
  // A slant of either sign is enough on its own, but a zero angle does not undo what the OS/2 bits
  // said.
  if (post && post->italicAngle != 0) out.italic = true;
  face.release();  // the face borrows the bytes: let it go before they move
  out.bytes = std::move(bytes);
  return out;
}

kv::Result<std::vector<std::uint8_t>> handle_bytes(const FontHandle& handle) {
  // In-memory bytes are copied, so the handle can be used again.
  if (auto* in_memory = std::get_if<std::vector<std::uint8_t>>(&handle.source)) return *in_memory;
  return read_file(std::get<std::string>(handle.source));
}

// Read and parse failures both become an empty result, without the reason.
std::optional<SystemFace> load_system_face(const FontHandle& handle) {
  auto bytes = handle_bytes(handle);
  if (!bytes) return std::nullopt;
  return parse_face(std::move(*bytes), handle.face_index);
}

// Keeps the order of family_handles. Fonts that fail to load are skipped, so the list may be
// shorter than the handles.
std::vector<SystemFace> system_family_handles(const std::string& family) {
  std::vector<SystemFace> faces;
  for (const FontHandle& handle : family_handles(family))
    if (auto face = load_system_face(handle)) faces.push_back(std::move(*face));
  return faces;
}

kv::Result<FontHandle> best_match(const std::string& family, std::uint16_t weight, bool italic) {
  if (!locator_ready()) return kv::fail("the font configuration could not be loaded");
  Pattern pattern(FcPatternCreate());
  if (!pattern) return kv::fail("the font configuration could not be queried");
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Fontconfig has its own weight scale: OpenType 400 becomes 80 and 700 becomes 200.
  FcPatternAddDouble(pattern.get(), FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
  FcPatternAddInteger(pattern.get(), FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // No configuration substitution: that is where aliases and generic
  // fallback families come in.
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return kv::fail("no installed font matches");
  // A match always comes back, from any family; only the asked one counts.
  // The locator's own comparison applies here: case is ignored.
  bool same_family = false;
  for (const std::string& name : families_of(match.get()))
    same_family = same_family || FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name.c_str()),
                                                             reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
  // The C string passed to Fontconfig ends at the first zero byte, so "Sans\0x" would be looked
  // up, and found, as "Sans"; such names are refused.
  if (!same_family || family.find('\0') != std::string::npos) return kv::fail("no installed font family has that name");
  auto handle = handle_of(match.get());
  if (!handle) return kv::fail("the matching font has no file");
  return std::move(*handle);
}

std::vector<std::string> installed_families() {
  if (!locator_ready()) return {};
  Pattern pattern(FcPatternCreate());
  ObjectSet objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects) return {};
  // An empty pattern sets no condition, so every installed font is listed.
  FontSet set(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!set) return {};
  std::vector<std::string> names;
  // Names are gathered in Fontconfig's order, neither sorted nor cleared of repeats, and a font
  // with several names adds each of them.
  for (int i = 0; i < set->nfont; ++i)
    for (std::string& name : families_of(set->fonts[i])) names.push_back(std::move(name));
  return names;
}

}  // namespace zarvik_fonts
