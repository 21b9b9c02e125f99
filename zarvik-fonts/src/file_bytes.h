#pragma once
// Whole-file reads for font data, failing with the system's own text.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"

namespace zarvik_fonts {

// strerror's message followed by " (os error N)".
std::string os_error(int code);

kv::Result<std::vector<std::uint8_t>> read_file(const std::string& path);

}  // namespace zarvik_fonts
