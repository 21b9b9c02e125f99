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

// Standard base64 (RFC 4648 section 4) with the padding required, no white
// space inside and zero unused bits in the last symbol, in one pass. The
// failures read "Invalid symbol {byte}, offset {k}.", "Invalid input length:
// {n}", "Invalid last symbol {byte}, offset {k}." and "Invalid padding".
kv::Result<std::vector<std::uint8_t>> decode_base64_strict(std::string_view text);

}  // namespace trace
