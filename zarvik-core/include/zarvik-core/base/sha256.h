/*
 * Computes SHA-256 over bytes fed in pieces through update and closed by finish; the free
 * functions serve input already whole in memory.
 */
#pragma once
// SHA-256 (FIPS 180-4), incremental. Used for content digests and image keys.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sha256 {

using Digest = std::array<std::uint8_t, 32>;

class Hasher {
 public:
  Hasher();
  void update(const void* data, std::size_t size);
  void update(std::string_view text) { update(text.data(), text.size()); }
  Digest finish();

 private:
  void block(const std::uint8_t* p);
  // Has no initialiser here, so the constructor must set it: SHA-256 starts from eight fixed
  // non-zero words.
  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> buf_{};
  // SHA-256 consumes 64-byte blocks, so 100 bytes fill one and leave 36 pending.
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
};

Digest digest(const void* data, std::size_t size);
inline Digest digest(std::string_view text) { return digest(text.data(), text.size()); }

// Lower-case hexadecimal, 64 characters.
std::string to_hex(const Digest& d);
inline std::string hex_digest(std::string_view text) { return to_hex(digest(text)); }

}  // namespace sha256
