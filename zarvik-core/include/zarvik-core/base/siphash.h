#pragma once
// SipHash over a byte stream, incremental. The hatch cache keys its entries
// with SipHash-1-3 under two zero keys; other round counts exist for checking
// the core against published SipHash-2-4 vectors.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace siphash {

class Hasher {
 public:
  // c compression rounds per block, d finalisation rounds.
  explicit Hasher(std::uint64_t k0 = 0, std::uint64_t k1 = 0, int c = 1, int d = 3);

  void write(const void* data, std::size_t size);
  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  // Integers as little-endian bytes of their width; floats as their IEEE bits.
  void write_u8(std::uint8_t v) { write(&v, 1); }
  void write_u32(std::uint32_t v);
  void write_u64(std::uint64_t v);
  void write_f64(double v);

  // The digest of everything written so far; the hasher stays usable.
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);
  std::uint64_t v_[4];
  std::uint64_t tail_ = 0;  // pending bytes, little-endian
  std::size_t tail_len_ = 0;
  std::uint64_t total_ = 0;
  int c_, d_;
};

// SipHash-1-3 with both keys zero.
std::uint64_t hash13(const void* data, std::size_t size);

}  // namespace siphash
