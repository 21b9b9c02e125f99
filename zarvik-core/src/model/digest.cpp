/*
 * Hashes a block of bytes with SHA-256 and returns hex text.
 */
#include "zarvik-core/model/digest.h"

#include "zarvik-core/base/sha256.h"

namespace digest {

std::string sha256_hex(const void* data, std::size_t size) {
  return sha256::to_hex(sha256::digest(data, size));
}

}  // namespace digest
