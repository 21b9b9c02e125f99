#pragma once
// The pattern generators behind hatch::generate_hatch, one file each.
#include <vector>

#include "zarvik-core/hatch/hatch.h"
#include "zarvik-core/hatch/hatch_steps.h"

namespace hatch {

// lines, cross, triangle and wave
HatchGeometry line_patterns(const Outline& outline, const model::HatchMeta& meta);
// The clipped straight pieces of one line family at `degrees` and spacing s.
std::vector<overlay::Polyline> straight_pieces(const Outline& outline, double s, const Direction& dir);
HatchGeometry continuous_pattern(const Outline& outline, const model::HatchMeta& meta);
HatchGeometry concentric_pattern(const Outline& outline, const model::HatchMeta& meta);
HatchGeometry voronoi_pattern(const Outline& outline, const model::HatchMeta& meta);

}  // namespace hatch
