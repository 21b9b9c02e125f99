#pragma once
// A text request laid out as outlines: a block of straight lines, written as
// path data or as a small SVG document, or a single line on an arc or a
// path, then distorted. Output units are the request's size, y downwards.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/text_meta.h"
#include "zarvik-fonts/shaping.h"

namespace zarvik_fonts {

// A request's align: "center" 1, "right" 2, anything else 0.
std::uint8_t request_align_code(std::string_view align);
// An arc or path layout's align: "center" 1, "end" 2, anything else 0.
std::uint8_t layout_align_code(std::string_view align);

// Line i's baseline at y = size + i line height (leading as given, else
// 1.2 size); lines shifted by the alignment against the widest line.
kv::Result<curve::BezPath> layout_text(std::string_view text, const ShapeParams& params,
                                       std::optional<double> leading, std::uint8_t align);

kv::Result<std::string> text_path_data(std::string_view text, const ShapeParams& params,
                                       std::optional<double> leading, std::uint8_t align);

// One black path element per drawn glyph in an svg element sized to the block.
kv::Result<std::string> text_svg_document(std::string_view text, const ShapeParams& params,
                                          std::optional<double> leading, std::uint8_t align);

// Straight, arc or path layout, then the distortion; a font error comes
// before a bad shape path.
kv::Result<std::string> text_outline_paths(std::string_view text, const ShapeParams& params,
                                           std::optional<double> leading, std::uint8_t align,
                                           const model::TextLayout& layout, const model::TextDistort& distortion);

// The answers grow with the text (about 2 KB of path data a character in a
// plain face): a request past these limits, which no lettering a user cuts
// comes near, is refused instead of answered.
inline constexpr std::size_t max_text_chars = 20000;
inline constexpr std::size_t max_outline_elements = std::size_t{1} << 21;
inline constexpr const char* text_too_long = "This text is too long to outline (at most 20,000 characters).";

// The two text commands' bodies over a decoded request.
kv::Result<std::string> text_outline(const TextReq& req, const std::optional<model::TextLayout>& layout,
                                     const std::optional<model::TextDistort>& distortion);
kv::Result<std::string> text_to_paths(const TextReq& req);

}  // namespace zarvik_fonts
