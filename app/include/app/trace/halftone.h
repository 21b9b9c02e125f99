#pragma once
// The line-art commands' jobs: each runs whole on the blocking pool and
// answers a HalftoneOutput as JSON or the first failure's sentence.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-trace/halftone/options.h"

namespace trace {

// `png`: base64 text, optionally after a header ending in a comma.
kv::Result<std::string> halftone_png_job(const std::string& png, const halftone::HalftoneOptions& opts,
                                         const std::optional<halftone::StampSource>& source);
kv::Result<std::string> halftone_image_job(const std::string& path, const halftone::HalftoneOptions& opts,
                                           const std::optional<halftone::StampSource>& source);

}  // namespace trace
