#pragma once
// Straight parallel lines over the darkness field: the line scanner and the
// hatch and density patterns built on it.
#include <vector>

#include "zarvik-trace/halftone/render.h"

namespace halftone {

// One family of parallel lines at angle θ over the working image.
struct HatchFrame {
  double dir_x = 1, dir_y = 0;
  double normal_x = 0, normal_y = 1;
  double normal_min = 0, normal_max = 0;
  double along_min = 0, along_max = 0;
};
HatchFrame hatch_frame(double degrees, double width, double height);

// Every stretch of the line at normal offset `s` whose darkness reaches
// `threshold` becomes one two-node stroke (M first L last).
void scan_line(const DarknessField& f, const HatchFrame& frame, double s, double threshold, StrokePath& out);
void scan_mask_line(const HatchFrame& frame, double s, const DarknessField& f, StrokePath& out);

// One record per level family, in level order, empty ones included.
std::vector<StrokePath> hatch(const PatternInput& in);
// One record.
StrokePath density(const PatternInput& in);

// Line pitch in working pixels: `spacing` scaled, at least 1.5.
double line_pitch(const PatternInput& in);

}  // namespace halftone
