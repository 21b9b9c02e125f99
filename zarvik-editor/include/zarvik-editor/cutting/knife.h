#pragma once
// The knife: a straight line cuts the paths it crosses into open pieces,
// each piece a copy of its source object.
#include <cstdint>
#include <optional>
#include <vector>

#include "zarvik-core/geom/corner.h"
#include "zarvik-core/model/project.h"

namespace cutting {

// Where the segment a-b crosses a path segment, as parameters along the
// path segment in [0, 1] (unsorted; ends within 1e-6 snapped onto them).
std::vector<double> line_crossings(const corner::CornerSeg& seg, curve::Point a, curve::Point b);

// The path cut at every crossing of a-b: one path per open piece, in path
// order, then the subpaths the line missed together; none when the line
// crosses nothing. A closed subpath cut once opens at the cut.
std::optional<std::vector<model::VectorPath>> knife_path(const model::VectorPath& path, curve::Point a,
                                                        curve::Point b);

// Cuts the objects (none given: every visible, unlocked object on a visible,
// unlocked layer) along the segment in artboard coordinates. Each piece
// takes its source's place; the ids of the pieces, bottom first.
std::vector<std::uint64_t> knife_cut(model::Document& doc, curve::Point a, curve::Point b,
                                     const std::vector<std::uint64_t>& ids);

}  // namespace cutting
