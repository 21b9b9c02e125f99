#pragma once
// The Unicode case mapping and decoding that device lookups and replies need, over
// UTF-8 text (white-space trimming is zarvik-core's unicode::trim).
#include <string>
#include <string_view>

namespace profile::text {

// Full Unicode upper-casing (one character may become several: ß gives SS).
std::string to_upper(std::string_view text);
// Full Unicode lower-casing, likewise in the root locale.
std::string to_lower(std::string_view text);

// Reads bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string decode_lossy(std::string_view bytes);

}  // namespace profile::text
