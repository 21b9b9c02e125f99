#pragma once
// An object's outline as the sheet sees it: the closed polygons of its path
// and of its stroke, in artboard coordinates. Nesting packs by it and weed
// lines stop short of it.
#include <vector>

#include "zarvik-core/geom/overlay.h"
#include "zarvik-core/model/object.h"

namespace cutting {

inline constexpr double kOutlineFlatten = 0.05;
inline constexpr double kOutlineMerge = 1e-9;

// The world path and, for a stroked object other than an image, the stroke's
// band, flattened; closed subpaths of three points or more. An object with
// geometry but nothing closed gives its bounding rectangle, at least 1 px
// across each way. Empty when no point has finite bounds.
std::vector<overlay::Ring> object_outline(const model::Object& object);

// The closed rings of the world path alone (the area the geometry encloses,
// filled or not), and of the stroke's band alone (none for images, without
// a stroke or with a width that is not above 0).
std::vector<overlay::Ring> area_rings(const model::Object& object);
std::vector<overlay::Ring> stroke_band_rings(const model::Object& object);

}  // namespace cutting
