#pragma once
// Families and faces as the font picker lists them: installed and registered
// fonts together.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/json/json.h"

namespace zarvik_fonts {

struct FontFace {
  std::string label;
  std::uint16_t weight = 400;
  bool italic = false;
  friend bool operator==(const FontFace&, const FontFace&) = default;
};

// "Thin" ... "Black" by weight band; italic adds " Italic", except that the
// regular band's italic is "Italic" alone.
std::string face_style_name(std::uint16_t weight, bool italic);

// Installed faces then registered ones, by weight with upright first, each
// (weight, italic) once (an installed face wins over a registered twin).
std::vector<FontFace> list_faces(const std::string& family);

// Installed and registered family names, byte-wise sorted, each once.
std::vector<std::string> list_families();

}  // namespace zarvik_fonts

template <>
struct json::Codec<zarvik_fonts::FontFace> : json::Record<zarvik_fonts::FontFace> {
  static constexpr std::string_view name = "FontFace";
  static constexpr json::Field fields[] = {
      json::field<&zarvik_fonts::FontFace::label>("label", json::required),
      json::field<&zarvik_fonts::FontFace::weight>("weight", json::required),
      json::field<&zarvik_fonts::FontFace::italic>("italic", json::required)};
};
