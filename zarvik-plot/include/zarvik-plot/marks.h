#pragma once
// What registration marks frame: the artwork's bounds on the artboard.
#include <optional>

#include "zarvik-core/curve.h"
#include "zarvik-core/project.h"

namespace marks {

// Exact curve bounds of every visible object on a visible layer, in
// document pixels; locked state and plot roles play no part. An object
// without segments adds nothing. None when nothing is visible.
std::optional<curve::Rect> content_bounds(const model::Document& doc);

}  // namespace marks
