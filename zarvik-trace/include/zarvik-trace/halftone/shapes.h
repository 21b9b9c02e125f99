#pragma once
// The shapes pattern: one small closed stamp per dark cell, sized by the
// cell's darkness and drawn again inset for the darkest. Cells come from an
// adaptive quadtree, a turned grid or a scatter of weighted points.
#include <vector>

#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/voronoi.h"
#include "zarvik-trace/halftone/render.h"

namespace halftone {

// One placed cell in working pixels: the stamp's centre, the cell's size and
// its darkness (0..1).
struct StampCell {
  double x = 0;
  double y = 0;
  double size = 0;
  double darkness = 0;
};

// The built-in outline of a shape stamp, fitting a circle of diameter 1
// around the origin; empty for text and custom.
curve::BezPath builtin_stamp(StampShape stamp);

// Roots of side `root` centred on the image, split while wider than two
// `min_cell` and the spread exceeds `detail`.
std::vector<StampCell> quadtree_cells(const DarknessField& f, double root, double min_cell, double detail);
// The lattice turned by `angle`, two draws per lattice point whether kept or not.
std::vector<StampCell> grid_cells(const DarknessField& f, const HalftoneOptions& o, double cell, rng::Pcg32& gen);
// One cell per Voronoi cell of the points inside the image.
std::vector<StampCell> scatter_cells(const DarknessField& f, const std::vector<voronoi::Point>& points);
// Stable: bands of height `band` top to bottom, each left to right.
void sort_cells(std::vector<StampCell>& cells, double band);

// Where the scatter layout's points come from (the weighted point placement).
using PointPlacer = kv::Result<std::vector<voronoi::Point>> (*)(const DarknessField&, const HalftoneOptions&);

// `outlines` are the text or custom stamp outlines of the call; they are
// brought to unit size here. `place` is only called for the scatter layout.
kv::Result<StrokePath> shapes(const PatternInput& in, const std::vector<curve::BezPath>& outlines,
                              PointPlacer place);

inline constexpr const char* no_text_stamp = "type some text to use as the stamp";
inline constexpr const char* no_custom_stamp = "select one or more objects to use as the stamp";

}  // namespace halftone
