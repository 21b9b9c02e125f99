#pragma once
// Document paths as overlay shapes and back, and the union of paths.
#include <optional>
#include <vector>

#include "zarvik-core/model/geometry.h"
#include "zarvik-core/geom/overlay.h"

namespace boolean {

inline constexpr double kSnapGrid = 1e-4;

// The prepared shapes of all paths, in path order: flattened, nested, every
// point snapped to the 1e-4 grid (halves away from zero), repeats dropped;
// outers with area > 0, holes with area <= 0. A shape with a point that is
// not finite is dropped whole; such a hole is dropped alone.
std::vector<overlay::Shape> path_shapes(const std::vector<model::VectorPath>& paths);
// The same for one path, appended to `out` (no copy of the path).
void append_path_shapes(const model::VectorPath& path, std::vector<overlay::Shape>& out);

// A ring on the 1e-4 grid (halves away from zero), repeats dropped; none
// when a coordinate is not finite or fewer than 3 points are left.
std::optional<overlay::Ring> snap_ring(const overlay::Ring& ring);

// No paths: an empty path; one path: an exact copy (curves kept); more: the
// non-zero union of their shapes.
model::VectorPath union_paths(const std::vector<model::VectorPath>& paths);

model::VectorPath union_shapes(const std::vector<overlay::Shape>& shapes);

// Every ring of more than two points as a closed subpath of handle-less
// anchors, outer first, then its holes.
model::VectorPath shapes_to_path(const std::vector<overlay::Shape>& shapes);

}  // namespace boolean
