#pragma once
// Lengths with their units, and the mapping of a view box onto a viewport,
// as SVG defines them.
#include <optional>
#include <string_view>
#include <vector>

#include "zarvik-core/model/object.h"

namespace svg {

// ASCII white space, then Unicode white space, off both ends.
std::string_view trim(std::string_view s);

// The pieces of a list separated by commas and white space (the Unicode
// white-space set), each trimmed; empty pieces are skipped.
std::vector<std::string_view> list_items(std::string_view text);

// The user-space size that percentages refer to, and the font size that em
// and ex do.
struct LengthFrame {
  double width = 0, height = 0;
  double font_size = 16;
};

enum class Axis { X, Y, Other };

// A number with an optional unit (px, mm, cm, in, pt, pc, Q, em, ex, %), in
// user units; nothing when the text is no length.
std::optional<double> parse_length(std::string_view text, const LengthFrame& frame, Axis axis);

// True when the length carries a unit of physical size (mm, cm, in, pt, pc, Q).
bool has_physical_unit(std::string_view text);

struct ViewBox {
  double x = 0, y = 0, width = 0, height = 0;
};

// Four numbers with a positive width and height, or nothing.
std::optional<ViewBox> parse_view_box(std::string_view text);

// The transform that fits the view box into the viewport rectangle as the
// preserveAspectRatio text asks (xMidYMid meet when empty or unreadable).
model::Transform view_box_transform(const ViewBox& box, double x, double y, double width, double height,
                                    std::string_view preserve);

}  // namespace svg
