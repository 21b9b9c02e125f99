#pragma once
// Copies of a set of objects laid out in a grid, on a ring or along a path.
// Each copy takes a fresh id and a new layer of its own on top; the answers
// list the copies only (the originals stay).
#include <cstdint>
#include <vector>

#include "zarvik-core/model/project.h"

namespace edit {

// Steps are the set's box size plus the gaps; every cell but the first.
std::vector<std::uint64_t> array_grid(model::Document& doc, const std::vector<std::uint64_t>& ids, double rows,
                                      double columns, double gap_x, double gap_y);
// The originals sit at the top of a ring of that diameter.
std::vector<std::uint64_t> array_circle(model::Document& doc, const std::vector<std::uint64_t>& ids, double count,
                                        double diameter);
// `count` placements spaced by the set's width plus the gap along the path's
// outline; the originals take the first, copies the rest.
std::vector<std::uint64_t> array_path(model::Document& doc, const std::vector<std::uint64_t>& ids,
                                      std::uint64_t path_id, double count, double gap, bool rotate);

}  // namespace edit
