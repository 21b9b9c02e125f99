/*
 * Hashes a byte buffer with SHA-256 and returns it as hex text.
 */
#include "zarvik-core/digest.h"

#include "zarvik-core/sha256.h"

namespace digest {

std::string sha256_hex(const void* data, std::size_t size) {
  return sha256::to_hex(sha256::digest(data, size));
}

}  // namespace digest
