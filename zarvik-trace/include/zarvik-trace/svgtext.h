#pragma once
// Traced SVG handled as text: single attributes of one element, and the
// final document at the input image's size.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvik_trace {

// The value of ` name="..."` in an element's text, or none.
std::optional<std::string_view> svg_attr(std::string_view element, std::string_view name);
// Replaces the first such value, or adds the attribute before a closing "/>".
std::string replace_svg_attr(std::string_view element, std::string_view name, std::string_view value);
// The content of the first <svg> root in a new root of ow x oh pixels, scaled
// from the working size w x h by one group when the two differ.
std::string wrap_svg_document(std::string_view svg, std::uint32_t w, std::uint32_t h, std::uint32_t ow,
                              std::uint32_t oh);

}  // namespace zarvik_trace
