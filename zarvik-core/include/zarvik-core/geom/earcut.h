#pragma once
// Polygon triangulation by ear clipping, holes joined to the outer ring by
// bridges first. Large rings look ears up through a z-order curve index so
// that the work grows close to n log n.
#include <cstdint>
#include <vector>

#include "zarvik-core/geom/curve.h"

namespace earcut {

// Rings: the outer ring first, then its holes; any orientation, no
// repeated closing point. Answers triangles as index triples into the
// rings' points numbered in order (outer ring, then each hole), each
// wound like the outer ring is after being made counter-clockwise in a
// y-up frame. Degenerate input gives fewer (or no) triangles.
std::vector<std::uint32_t> triangulate(const std::vector<std::vector<curve::Point>>& rings);

// Twice the signed area (shoelace), positive for counter-clockwise in y-up.
double signed_area2(const std::vector<curve::Point>& ring);

}  // namespace earcut
