#pragma once
// Knockout: stacked shapes fitted together for layered vinyl. Each object
// is trimmed to what lies beneath it and has what lies above it cut out.
#include <cstdint>
#include <vector>

#include "zarvik-core/model/project.h"

namespace cutting {

// The objects (at least two, taken in stacking order) knocked out with the
// cutters grown by `gap` px (shrunk when negative; not a number counts as
// 0). A changed object gets its new outline in artboard coordinates with the
// identity transform; one left with nothing is removed. Images take part as
// supports and cutters but keep their picture and frame. The ids that
// remain, bottom first; empty (nothing changed) below two objects.
std::vector<std::uint64_t> knockout(model::Document& doc, const std::vector<std::uint64_t>& ids, double gap);

}  // namespace cutting
