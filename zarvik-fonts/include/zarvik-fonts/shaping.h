#pragma once
// Text to positioned glyph outlines, one line at a time, in one face: the
// text request the text commands receive, the shaping parameters taken from
// it and the shaped lines. Geometry is in the unit of the request's size,
// x to the right and y downwards, the baseline at y = 0.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/json/json.h"

namespace zarvik_fonts {

// The text-to-outline request; the array form holds the values in field order.
struct TextReq {
  std::string text;  // line feeds separate lines
  std::string family;
  double size = 0;
  std::uint16_t weight = 400;
  bool italic = false;
  double tracking = 0;          // thousandths of the size, after every glyph
  std::vector<double> kerning;  // thousandths of the size, after the character at each position
  std::optional<double> leading;
  std::string align;   // "center", "right", anything else: start
  double width = 100;  // percent
  double slant = 0;    // degrees, positive leans the tops to the right
};

struct ShapeParams {
  std::string family;
  std::vector<double> kerning;
  double size = 0;
  double tracking = 0;
  double width_factor = 1;
  double slant = 0;
  std::uint16_t weight = 400;
  bool italic = false;
};

// What one request may build, in outline points (a close counts as one): a
// letter past the first bound comes from a damaged or hostile font (a
// TrueType letter holds at most 65,535 points, and lettering a cutter cuts
// holds a few hundred); a text past the second makes an answer the page
// cannot take in. Plain lettering spends about 20 points a character.
inline constexpr std::size_t max_glyph_points = 20'000;
inline constexpr std::size_t max_text_points = 600'000;
inline constexpr const char* font_outlines_too_large =
    "This font's letters are too complex to outline (more than 20,000 points in one letter): the font file may be "
    "damaged.";
inline constexpr const char* outlines_too_large =
    "The outlines of this text are too large (use fewer characters or a simpler font).";

// Field for field; the width factor is width / 100, unclamped.
ShapeParams shape_params(const TextReq& req);

struct ShapedGlyph {
  curve::BezPath outline;  // placed in line coordinates
  double x = 0;            // pen position before the glyph's offsets
  double advance = 0;
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;  // the shaper's output order
  double width = 0;                 // final pen position
};

struct ShapedText {
  std::vector<ShapedLine> lines;
  double width = 0;  // widest line, at least 0
};

// Lines split at line feeds only; kerning indexed by character position in
// the whole text, the line feeds included. The first failing line ends it.
kv::Result<ShapedText> shape_lines(std::string_view text, const ShapeParams& params);

// One line as one run; the kerning list is indexed by this line's characters.
// Fails with the face resolution's sentences, "failed to parse font '{family}':
// {description}" or "failed to load font '{family}' for shaping", or past
// the bounds above (the text's bound counts every line of shape_lines).
kv::Result<ShapedLine> shape_line(std::string_view line, const ShapeParams& params);

// A copy of the face's whole file for the page to draw its previews with,
// once its missing-glyph glyph and its printable ASCII letters are found
// within max_glyph_points: the page draws whatever letters a face has, and
// none of them may hold it. Fails as resolve_face does, or with
// font_outlines_too_large; a file the shaper cannot open is handed over as
// it is.
kv::Result<std::vector<std::uint8_t>> preview_face_bytes(const std::string& family, std::uint16_t weight,
                                                         bool italic);

// One glyph's outline from font units (y up) into line coordinates (y down):
// X = ox + x scale w + y scale skew, Y = oy - y scale. Quadratics stay
// quadratic. Past `limit` points the rest of the outline is dropped and
// `over` is set.
struct GlyphPathBuilder {
  curve::BezPath path;
  double origin_x = 0;
  double origin_y = 0;
  double scale = 1;
  double width_factor = 1;
  double skew = 0;
  std::size_t limit = max_glyph_points;
  std::size_t points = 0;
  bool over = false;

  curve::Point map(float x, float y) const {
    return {origin_x + x * scale * width_factor + y * scale * skew, origin_y - y * scale};
  }
  bool take(std::size_t n) {
    if (over || points + n > limit) return !(over = true);
    points += n;
    return true;
  }
  void move_to(float x, float y) {
    if (take(1)) path.move_to(map(x, y));
  }
  void line_to(float x, float y) {
    if (take(1)) path.line_to(map(x, y));
  }
  void quad_to(float x1, float y1, float x, float y) {
    if (take(2)) path.quad_to(map(x1, y1), map(x, y));
  }
  void cubic_to(float x1, float y1, float x2, float y2, float x, float y) {
    if (take(3)) path.curve_to(map(x1, y1), map(x2, y2), map(x, y));
  }
  void close() {
    if (take(1)) path.close_path();
  }
};

}  // namespace zarvik_fonts

template <>
struct json::Codec<zarvik_fonts::TextReq> : json::Record<zarvik_fonts::TextReq> {
  using R = zarvik_fonts::TextReq;
  static constexpr std::string_view name = "TextReq";
  static constexpr json::Field fields[] = {
      json::field<&R::text>("text", json::required),    json::field<&R::family>("family", json::required),
      json::field<&R::size>("size", json::required),    json::field<&R::weight>("weight"),
      json::field<&R::italic>("italic"),                json::field<&R::tracking>("tracking"),
      json::field<&R::kerning>("kerning"),              json::field<&R::leading>("leading"),
      json::field<&R::align>("align"),                  json::field<&R::width>("width"),
      json::field<&R::slant>("slant")};
};
