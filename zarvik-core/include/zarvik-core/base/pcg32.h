#pragma once
// The pattern random generator: PCG-XSH-RR 64/32 on its default stream, with
// a seeding rule of its own. Drawings depend on its exact sequence, so the
// same seed and the same calls always give the same points.
#include <cstdint>

namespace rng {

struct Pcg32 {
  static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
  static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

  std::uint64_t state = 0;

  // state = seed * M + 1, then one step whose output is discarded.
  static Pcg32 from_seed(std::uint64_t seed) {
    Pcg32 g{seed * kMultiplier + 1};
    g.next_u32();
    return g;
  }

  std::uint32_t next_u32() {
    const std::uint64_t old = state;
    state = old * kMultiplier + kIncrement;
    const auto xs = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rot = static_cast<unsigned>(old >> 59);
    return (xs >> rot) | (xs << ((32 - rot) & 31));
  }

  // In [0, 1) with a resolution of 2^-32.
  double next_f64() { return static_cast<double>(next_u32()) * 2.3283064365386963e-10; }
};

}  // namespace rng
