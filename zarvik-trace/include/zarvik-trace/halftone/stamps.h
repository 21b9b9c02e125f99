#pragma once
// Text and custom stamps of the shapes pattern: the source's letters set in
// a font, or the user's selected artwork, each as one outline; and their
// normalisation to unit size.
#include <optional>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-trace/halftone/options.h"

namespace halftone {

// One outline per drawn letter ("text") or per SVG text with geometry
// ("custom"); empty for the built-in shapes, which read nothing of `source`.
kv::Result<std::vector<curve::BezPath>> stamp_outlines(StampShape stamp, const StampSource& source);

// Centred on the origin with its larger side 1; none when the outline draws
// nothing or is degenerate.
std::optional<curve::BezPath> unit_stamp(const curve::BezPath& outline);
std::vector<curve::BezPath> unit_stamps(const std::vector<curve::BezPath>& outlines);

}  // namespace halftone
