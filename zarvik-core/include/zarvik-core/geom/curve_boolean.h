#pragma once
// Boolean operations on curve paths that keep curves as curves. Both
// operands are filled by the non-zero rule with their subpaths' own
// orientation (an open subpath counts as closed). Each operand's segments
// are split where they cross the other's; every piece is kept when the
// result's area lies on exactly one side of it, turned so that the area is
// on its left, and the kept pieces are chained into closed subpaths.
#include <cstdint>

#include "zarvik-core/geom/curve.h"

namespace curve_boolean {

enum class Op : std::uint8_t { unite, intersect, subtract, exclude };

curve::BezPath apply(const curve::BezPath& a, const curve::BezPath& b, Op op);

// Every curve of the path as straight lines within `tolerance`.
curve::BezPath flattened(const curve::BezPath& path, double tolerance);

}  // namespace curve_boolean
