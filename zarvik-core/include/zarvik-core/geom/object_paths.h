#pragma once
// The paths an object's outline and stroke really draw: its geometry in
// object and world space, the outline of a width-profiled stroke, the
// inside- or outside-aligned stroke, and the dashes.
#include <cstdint>
#include <optional>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-core/model/object.h"

namespace object_paths {

inline constexpr double kDashLengthAccuracy = 0.001;
inline constexpr double kMaxDashPeriods = 50000;

// A stored path as it is, a primitive through shape::primitive_path.
model::VectorPath geometry_vector_path(const model::Geometry& geometry);

// The offsetter's join code for a stroke join.
std::uint8_t join_code(model::StrokeJoin join);

curve::Affine world_transform(const model::Object& object);

curve::BezPath geometry_path(const model::Geometry& geometry);
curve::BezPath world_path(const model::Object& object);

// None without a stroke, a profile or stops, or when no ring has an anchor.
std::optional<model::VectorPath> profile_outline(const model::Object& object);

// The geometry moved by half the stroke width inwards (inside) or outwards
// (outside); none for a centred stroke, a zero or non-finite distance, or
// when no closed subpath with anchors is left once open ones are set aside.
std::optional<model::VectorPath> aligned_stroke_path(const model::Object& object);

std::optional<curve::BezPath> world_profile_outline(const model::Object& object);
std::optional<curve::BezPath> world_aligned_stroke_path(const model::Object& object);

// The dash pattern a stroke draws: its finite, non-negative lengths in
// order, an odd list repeated once; empty (solid) when none is above 0.
std::vector<double> dash_lengths(const model::Stroke& stroke);

// The dashes of the stroke in world space; none for a solid stroke, a
// profiled one, or a pattern of more than 50,000 periods along the path.
std::optional<curve::BezPath> world_dashed_path(const model::Object& object);

}  // namespace object_paths
