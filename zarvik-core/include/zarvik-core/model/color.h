#pragma once
// Colour names as pens and tools show them.
#include "zarvik-core/model/geometry.h"

#include <string>

namespace model {

// "#rrggbb" in lower-case hexadecimal; the alpha is not part of it.
std::string to_hex(const Color& c);

}  // namespace model
