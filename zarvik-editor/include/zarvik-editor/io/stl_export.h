#pragma once
// The filled outlines extruded into a solid, as binary STL in millimetres.
#include <cstdint>
#include <vector>

#include "zarvik-core/model/project.h"

namespace exports {

inline constexpr double kDefaultStlDepth = 24.0;  // a quarter inch in px

std::vector<std::uint8_t> write_stl(const model::Document& doc, double depth);
std::vector<std::uint8_t> to_stl(const model::Document& doc, const std::vector<std::uint64_t>& ids, double depth);

}  // namespace exports
