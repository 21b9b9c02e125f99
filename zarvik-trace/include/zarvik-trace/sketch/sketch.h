#pragma once
// The sketch pattern: pencil strokes drawn darkest first. A stroke starts at
// the darkest spot left, takes the darkest of a fan of straight steps each
// time, and lightens the picture under every step it draws.
#include "zarvik-core/base/result.h"
#include "zarvik-trace/halftone/field.h"
#include "zarvik-trace/halftone/options.h"
#include "zarvik-trace/halftone/stroke.h"

namespace sketch {

// One record of every stroke, or the too-uniform sentence when none of two
// or more points was drawn. The field is not changed.
kv::Result<halftone::StrokePath> render_sketch(const halftone::DarknessField& field,
                                               const halftone::HalftoneOptions& opts, double work_scale);

}  // namespace sketch
