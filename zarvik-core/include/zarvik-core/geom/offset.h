#pragma once
// Path offsetting: closed areas moved by a signed distance through the
// overlay's outline offset, open subpaths thickened into bands with round
// ends, and the band builder that width profiles use as well.
#include <cstdint>
#include <optional>
#include <vector>

#include "zarvik-core/model/geometry.h"
#include "zarvik-core/geom/overlay.h"

namespace offset {

inline constexpr double kFlattenAccuracy = 0.05;
inline constexpr double kMergeDistance = 1e-9;

// Join codes as callers pass them: 0 round, 1 miter, anything else bevel.
overlay::JoinKind join_from_code(std::uint8_t code);

// The round join's angle step for a distance: sqrt(0.4 / max(|d|, 0.05)).
double round_step(double d);

// The miter join's limit angle: corners with an interior angle below it are
// cut flat.
inline constexpr double kMiterLimitAngle = 3.141592653589793 / 3;

// d > 0 grows the filled area, d < 0 shrinks it; open subpaths are banded
// (half-width d) only when d > 0. A d of zero or not finite, or a path
// without anchors, comes back as an exact copy.
model::VectorPath offset_path(const model::VectorPath& path, double d, std::uint8_t join);

// The offset of the path's closed areas; `value` is the round step or the
// miter limit angle.
model::VectorPath offset_shapes(const model::VectorPath& path, double d, overlay::JoinKind join, double value);

// Bands of constant width w around each subpath, not united.
model::VectorPath stroke_outline(const model::VectorPath& path, double w);

// The band around a polyline with one width per point: one ring with round
// caps for an open polyline, two rings (the two sides) for a closed one.
// None without two points, matching widths and some positive width.
std::optional<std::vector<model::SubPath>> variable_width_outline(const std::vector<model::Point>& points,
                                                                  const std::vector<double>& widths, bool closed);

// Appends the nine interior points of a half-turn cap of radius r around c,
// starting from q and turning towards the direction of travel u.
void round_cap(model::Point c, model::Point q, model::Point u, double r, std::vector<model::Point>& out);

}  // namespace offset
