#pragma once
// The Unicode case mapping that device lookups and replies need, over UTF-8
// text (trimming and lossy decoding are zarvik-core's unicode helpers).
#include <string>
#include <string_view>

namespace profile::text {

// Full Unicode upper-casing (one character may become several: ß gives SS).
std::string to_upper(std::string_view text);
// Full Unicode lower-casing, likewise in the root locale.
std::string to_lower(std::string_view text);

}  // namespace profile::text
