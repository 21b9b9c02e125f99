#pragma once
// Variable-width strokes: the outline of the band a stroke with width stops
// covers.
#include "zarvik-core/model/geometry.h"
#include "zarvik-core/model/style.h"

namespace stroke_profile {

// Samples per segment: about one per 2 units of chord, from 6 to 48.
int samples_for(double chord);

// The closed outline rings of every subpath's band (one ring with round caps
// for an open subpath, two for a closed one); stops name their subpath by
// index and place themselves by t, each segment taking an equal share.
// Subpaths without stops take the width w. Never fails.
model::VectorPath profile_outline(const model::VectorPath& path, const model::StrokeProfile& profile, double w);

}  // namespace stroke_profile
