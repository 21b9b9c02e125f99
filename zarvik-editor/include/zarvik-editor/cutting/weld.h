#pragma once
// Weld: an outline's own overlapping subpaths merged into one clean area,
// and the polygon union of many objects.
#include <cstdint>
#include <optional>
#include <vector>

#include "zarvik-core/geom/overlay.h"
#include "zarvik-core/model/project.h"

namespace cutting {

// One snapped polygon per closed subpath, in the subpath's own direction.
std::vector<overlay::Ring> subpath_rings(const model::VectorPath& path);

// True when an edge of one ring crosses or touches an edge of another
// (collinear overlaps included).
bool rings_cross(const std::vector<overlay::Ring>& rings);

// The welded outline, or none when no two subpaths cross (the path is then
// left exactly as it is). Open subpaths ride along unchanged.
std::optional<model::VectorPath> weld_path(const model::VectorPath& path);

// Replaces the object's path by its weld; false when nothing crossed.
bool weld_self(model::Document& doc, std::uint64_t id);

// The objects' world paths united into "Union"; none below two objects.
std::optional<std::uint64_t> union_all(model::Document& doc, const std::vector<std::uint64_t>& ids);

}  // namespace cutting
