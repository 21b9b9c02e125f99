#pragma once
// Curve paths flattened into closed contours and nested into shapes (outers
// with their holes), the form the overlay works on.
#include <vector>

#include "zarvik-core/curve.h"
#include "zarvik-core/geometry.h"
#include "zarvik-core/object.h"
#include "zarvik-core/overlay.h"
#include "zarvik-core/scene.h"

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

// One painted face of an extruded object in the 3-D view: its projected
// outline mapped back into the object's frame, and its shade.
struct Face {
  model::VectorPath path;
  model::Color color;
};

// The faces of the object's extrusion that face the viewer, in painting
// order (src/extrude_faces.cpp describes the solid and the shading). Empty
// without an extrusion of finite depth above 0, for images, for an empty
// outline and for a transform that cannot be inverted.
std::vector<Face> extrude_faces(const model::Object& object, const scene::Camera& camera);

}  // namespace extrude
