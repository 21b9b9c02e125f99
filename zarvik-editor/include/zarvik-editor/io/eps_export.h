#pragma once
// EPSF 3.0 of vector paths, painted as the PDF is, without opacity or images.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/model/project.h"

namespace exports {

std::string write_eps(const model::Document& doc);
std::string to_eps(const model::Document& doc, const std::vector<std::uint64_t>& ids);

}  // namespace exports
