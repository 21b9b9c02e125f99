#pragma once
// The few Unicode operations the profile lookups need, over UTF-8 text.
#include <string>
#include <string_view>

namespace profile::unicode {

// Strips characters with the White_Space property from both ends.
std::string_view trim(std::string_view text);

// Full Unicode upper-casing (one character may become several: ß gives SS).
std::string to_upper(std::string_view text);

// Reads bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string decode_lossy(std::string_view bytes);

}  // namespace profile::unicode
