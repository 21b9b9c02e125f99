#pragma once
// The dashes pattern: one short straight dash centred on each weighted
// point, `dash` long on black and 0.3 of that on white, leaning to `angle`
// or, as far as `edgePower` asks, along the picture's contours.
#include <span>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/voronoi.h"
#include "zarvik-trace/halftone/render.h"

namespace halftone {

// One record, a move and a line per point, in the points' order.
StrokePath dash_strokes(const PatternInput& in, std::span<const voronoi::Point> points);

// Over the weighted placement's answer: its sentence passes unchanged.
kv::Result<StrokePath> dashes(const PatternInput& in, const kv::Result<std::vector<voronoi::Point>>& placed);

}  // namespace halftone
