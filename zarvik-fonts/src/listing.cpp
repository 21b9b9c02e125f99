/*
 * Builds the lists of font families and of one family's faces by merging installed fonts with
 * registered ones. Both lists are sorted so that duplicates become neighbours and std::unique can
 * drop them.
 */
#include "zarvik-fonts/listing.h"

#include <algorithm>

#include "zarvik-fonts/registry.h"
#include "zarvik-fonts/system_fonts.h"

namespace zarvik_fonts {

std::string face_style_name(std::uint16_t weight, bool italic) {
  struct Band {
    std::uint16_t below;
    const char* name;
  };
  // Upper limits are exclusive and must stay ascending, since the first match wins: 400 is
  // Regular, 450 is Medium, and 850 or more keeps the name Black.
  static constexpr Band bands[] = {{150, "Thin"},     {250, "Extra Light"}, {350, "Light"},
                                   {450, "Regular"},  {550, "Medium"},      {650, "Semibold"},
                                   {750, "Bold"},     {850, "Extra Bold"}};
  std::string name = "Black";
  for (const Band& band : bands) {
    if (weight < band.below) {
      name = band.name;
      break;
    }
  }
  if (!italic) return name;
  // Regular gives way to plain "Italic", while 700 italic becomes "Bold Italic".
  return name == "Regular" ? "Italic" : name + " Italic";
}

std::vector<FontFace> list_faces(const std::string& family) {
  std::vector<FontFace> faces;
  for (const SystemFace& face : system_family_handles(family))
    faces.push_back({face_style_name(face.weight, face.italic), face.weight, face.italic});
  if (auto entries = registered_entries(family))
    for (const RegisteredFont& e : *entries) faces.push_back({face_style_name(e.weight, e.italic), e.weight, e.italic});
  // Lighter faces come first, and upright before italic at equal weight. The order must cover both
  // fields that same_face compares, or equal faces could end up apart.
  std::stable_sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
    if (a.weight != b.weight) return a.weight < b.weight;
    return !a.italic && b.italic;
  });
  auto same_face = [](const FontFace& a, const FontFace& b) { return a.weight == b.weight && a.italic == b.italic; };
  // A face both installed and registered is listed once.
  faces.erase(std::unique(faces.begin(), faces.end(), same_face), faces.end());
  return faces;
}

std::vector<std::string> list_families() {
  std::vector<std::string> names = installed_families();
  for (std::string& name : registered_families()) names.push_back(std::move(name));
  std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace zarvik_fonts
