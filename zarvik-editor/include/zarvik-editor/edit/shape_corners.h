#pragma once
// The corner count of a parametric polygon or star, and a star's inner
// radius as a share of its outer one, read and changed in place.
#include <cstdint>
#include <optional>
#include <string>

#include "zarvik-core/model/project.h"

namespace edit {

struct ShapeCorners {
  bool star = false;
  std::uint32_t corners = 0;
  double inner_ratio = 0;  // 0 for a polygon
};

// Nothing for an object that is not a parametric polygon or star.
std::optional<ShapeCorners> object_corners(const model::Document& doc, std::uint64_t id);
// {"kind": "polygon"|"star", "corners", "innerRatio"}.
std::string write_corners(const ShapeCorners& c);

// Counts are whole numbers (a polygon 3..64, a star 2..64) and the ratio a
// share in 0.05..0.95 (ignored for a polygon); anything else is refused.
// True when the shape changed.
bool set_object_corners(model::Document& doc, std::uint64_t id, double corners, double inner_ratio);

}  // namespace edit
