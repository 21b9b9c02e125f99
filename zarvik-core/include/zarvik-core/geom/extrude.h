#pragma once
// Curve paths flattened into closed contours and nested into shapes (outers
// with their holes), the form the overlay works on.
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-core/model/object.h"
#include "zarvik-core/geom/overlay.h"

namespace extrude {

inline constexpr double kFlattenAccuracy = 0.05;
inline constexpr double kMergeDistance = 1e-9;
inline constexpr std::size_t kMaxContourPoints = std::size_t{1} << 20;
inline constexpr double kMinContourArea = 1e-9;

struct Contour {
  overlay::Ring points;  // closed, first point not repeated
  double area = 0;       // signed, > 0 counter-clockwise with y up
};

// The closed subpaths of a path, flattened; open ones, rings of fewer than 3
// or more than 2^20 points and rings of |area| <= 1e-9 are left out.
std::vector<Contour> path_contours(const curve::BezPath& path);

// The contours nested by the even-odd depth of their first points: even depths
// open shapes, odd ones become holes of the smallest outer around them (holes
// in no outer are dropped). Outers come back with area < 0 and holes with
// area > 0; boolean::path_shapes turns them the other way.
std::vector<overlay::Shape> nest_contours(const curve::BezPath& path);

// The outline's shapes with outers of positive and holes of non-positive
// area, snapped to the overlay grid (boolean::path_shapes of the one path).
std::vector<overlay::Shape> outline_shapes(const model::VectorPath& path);

}  // namespace extrude
