#pragma once
// An object's corners and their rounding or chamfering, measured on the
// artboard while the object keeps its transform.
#include <cstdint>
#include <utility>
#include <vector>

#include "zarvik-core/geom/corner.h"
#include "zarvik-core/model/project.h"

namespace cutting {

// Every anchor whose incoming and outgoing directions differ: all anchors of
// closed subpaths, the inner ones of open subpaths; flat (subpath, anchor).
std::vector<double> corner_list(const model::Document& doc, std::uint64_t id);

// Pairs as they cross the boundary: a flat list of (subpath, anchor); pairs
// with a negative or non-integral member are ignored.
corner::Selection corner_pairs(const std::vector<double>& flat);

// The number of corners changed. Nothing for a size that is not finite and
// above 0, an image, or a transform that cannot be undone.
std::size_t shape_corners(model::Document& doc, std::uint64_t id, const corner::Selection& corners,
                          corner::CornerStyle style, double size);

// Every corner of the object filleted; true when any changed.
bool round_all_corners(model::Document& doc, std::uint64_t id, double size);

}  // namespace cutting
