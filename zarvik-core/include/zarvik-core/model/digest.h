#pragma once
// Content digest of a source file, as the common SHA-256 tools print it.
#include <cstddef>
#include <string>
#include <string_view>

namespace digest {

// 64 lower-case hexadecimal characters.
std::string sha256_hex(const void* data, std::size_t size);
inline std::string sha256_hex(std::string_view bytes) { return sha256_hex(bytes.data(), bytes.size()); }

}  // namespace digest
