#pragma once
// Polygon outlines made smooth again: straight-only subpaths refitted with
// curves where that takes fewer nodes.
#include "zarvik-core/model/geometry.h"

namespace cutting {

// Every subpath without handles and with at least four anchors is resampled
// every max(0.5, 5 t) px along its edges and fitted with cubics within t
// (corners from 50 degrees, no smoothing, the corner reach one resample
// step); the fit replaces it only when it has fewer anchors.
model::VectorPath refit_polygons(const model::VectorPath& path, double t);

}  // namespace cutting
