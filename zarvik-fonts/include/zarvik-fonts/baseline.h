#pragma once
// Text on a baseline other than a straight line: a circular arc or any path.
// The text is shaped as one line and every glyph is turned, whole, by the
// baseline's tangent at the glyph's centre.
#include <cstdint>
#include <string_view>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-fonts/shaping.h"

namespace zarvik_fonts {

struct BaselinePlacement {
  double offset = 0;       // towards the glyphs' tops; not finite counts as 0
  std::uint8_t align = 0;  // 0 start, 1 centre, anything else end
  bool flip = false;       // walked from the end, glyphs turned half a turn
};

// One move and n lines on a circle whose arc middle is the origin; n =
// ceil(|sweep_deg| / 2) within 16..512, taken before the sweep is clamped to
// 0..360 degrees; a radius below 1 (or NaN) is 1.
curve::BezPath arc_baseline(double radius, double sweep_deg, bool flip);

curve::BezPath place_on_baseline(const ShapedLine& line, const curve::BezPath& baseline,
                                 const BaselinePlacement& placement);

// Line feeds are removed before shaping; carriage returns stay.
kv::Result<curve::BezPath> text_on_arc(std::string_view text, const ShapeParams& params, double radius,
                                       double sweep_deg, bool flip, const BaselinePlacement& placement);

// A font error is reported before a bad path: "invalid baseline path: {description}".
kv::Result<curve::BezPath> text_on_path(std::string_view text, const ShapeParams& params, std::string_view d,
                                        const BaselinePlacement& placement);

}  // namespace zarvik_fonts
