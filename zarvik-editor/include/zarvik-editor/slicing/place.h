#pragma once
// A model drawing put on the artboard: each non-empty path becomes an
// unfilled object with the default stroke in its own layer on top.
#include <cstdint>
#include <vector>

#include "zarvik-core/model/project.h"

namespace slicing {

// "Contours" then "Silhouette", moved to (x, y) (0 where not finite); the
// ids of those added, contours first.
std::vector<std::uint64_t> place_model_paths(model::Document& doc, const model::VectorPath& contours,
                                             const model::VectorPath& silhouette, double x, double y,
                                             const model::Origin& origin);

}  // namespace slicing
