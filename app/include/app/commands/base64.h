#pragma once
// Base64 as the commands receive it: one strict decoder for every caller.
#include <cstdint>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"

namespace base64 {

// Standard base64 (RFC 4648 section 4) with the padding required, no white
// space inside and zero unused bits in the last symbol, in one pass. The
// failures read "Invalid symbol {byte}, offset {k}.", "Invalid input length:
// {n}", "Invalid last symbol {byte}, offset {k}." and "Invalid padding".
kv::Result<std::vector<std::uint8_t>> decode_strict(std::string_view text);

}  // namespace base64
