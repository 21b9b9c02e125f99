/*
 * A streaming SipHash with a two-word key: the state v_ absorbs the input as 8-byte little-endian
 * words, c_ rounds for each, and finish() adds d_ closing rounds. Bytes that do not yet fill a
 * word wait in tail_, so the result depends on the bytes and their order, not on how write() calls
 * split them. Integers go in low byte first, whatever the machine's byte order.
 */
#include "zarvik-core/base/siphash.h"

#include <bit>
#include <cstring>

#include "zarvik-core/base/float_bits.h"

namespace siphash {
namespace {

// b must be 1 to 63; at 0 the right shift by 64 would be undefined.
inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline std::uint64_t load_le64(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t m;
    std::memcpy(&m, p, 8);
    return m;
  }
  std::uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | p[i];
  return m;
}

inline void round(std::uint64_t* v) {
  v[0] += v[1];
  v[1] = rotl(v[1], 13);
  v[1] ^= v[0];
  v[0] = rotl(v[0], 32);
  v[2] += v[3];
  v[3] = rotl(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = rotl(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = rotl(v[1], 17);
  v[1] ^= v[2];
  v[2] = rotl(v[2], 32);
}

}  // namespace

Hasher::Hasher(std::uint64_t k0, std::uint64_t k1, int c, int d) : c_(c), d_(d) {
  v_[0] = k0 ^ 0x736f6d6570736575ULL;
  v_[1] = k1 ^ 0x646f72616e646f6dULL;
  v_[2] = k0 ^ 0x6c7967656e657261ULL;
  v_[3] = k1 ^ 0x7465646279746573ULL;
}

void Hasher::compress(std::uint64_t m) {
  v_[3] ^= m;
  for (int i = 0; i < c_; ++i) round(v_);
  v_[0] ^= m;
}

void Hasher::write(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  total_ += size;
  while (size > 0 && tail_len_ != 0) {
    tail_ |= std::uint64_t{*p++} << (8 * tail_len_);
    --size;
    if (++tail_len_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_len_ = 0;
    }
  }
  // The bulk of a long write: the state stays in registers across blocks.
  if (size >= 8) {
    std::uint64_t v[4] = {v_[0], v_[1], v_[2], v_[3]};
    for (; size >= 8; size -= 8, p += 8) {
      const std::uint64_t m = load_le64(p);
      v[3] ^= m;
      for (int i = 0; i < c_; ++i) round(v);
      v[0] ^= m;
    }
    for (int i = 0; i < 4; ++i) v_[i] = v[i];
  }
  // If bytes remain here, they are at most seven and the tail is empty, so the shift stays below
  // 64.
  for (; size > 0; --size) tail_ |= std::uint64_t{*p++} << (8 * tail_len_++);
}

void Hasher::write_u32(std::uint32_t v) {
  std::uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  write(b, 4);
}

void Hasher::write_u64(std::uint64_t v) {
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  write(b, 8);
}

void Hasher::write_f64(double v) { write_u64(kv::float_bits(v)); }

std::uint64_t Hasher::finish() const {
  // Works on a copy, so writing can go on after a result is taken.
  Hasher h = *this;
  // The top byte is the total length modulo 256; the tail holds at most seven bytes, so the two
  // never overlap. After ten bytes the top byte is 0x0a and the last two bytes sit at the bottom.
  std::uint64_t last = (h.total_ << 56) | h.tail_;
  h.compress(last);
  h.v_[2] ^= 0xff;
  for (int i = 0; i < h.d_; ++i) round(h.v_);
  return h.v_[0] ^ h.v_[1] ^ h.v_[2] ^ h.v_[3];
}

std::uint64_t hash13(const void* data, std::size_t size) {
  Hasher h;
  h.write(data, size);
  return h.finish();
}

}  // namespace siphash
