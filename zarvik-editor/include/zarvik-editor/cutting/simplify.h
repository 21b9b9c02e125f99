#pragma once
// Redundant nodes of an object's path removed within a tolerance.
#include <cstdint>

#include "zarvik-core/model/project.h"

namespace cutting {

// The geometry simplified in the object's own space, kept points as corner
// nodes, smoothed where they turn gently when `smooth`. True when the path
// changed; nothing for an image, a tolerance that is not above 0, or a
// result that is empty or the same as before. A primitive or text becomes a
// plain path (text settings and width profile dropped).
bool simplify_object(model::Document& doc, std::uint64_t id, double tolerance, bool smooth);

}  // namespace cutting
