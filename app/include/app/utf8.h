#pragma once
// UTF-8 checks and the lossy conversion that replaces every invalid sequence
// by U+FFFD (request paths, command-line arguments).
#include <string>
#include <string_view>

namespace utf8 {

bool valid(std::string_view bytes);
std::string lossy(std::string_view bytes);

}  // namespace utf8
