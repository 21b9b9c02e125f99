#pragma once
// The IEEE 754 bit pattern of a double (the engine's standard library has no
// std::bit_cast yet).
#include <cstdint>
#include <cstring>

namespace kv {

inline std::uint64_t float_bits(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

}  // namespace kv
