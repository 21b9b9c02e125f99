/*
 * Pins the generator's output for given seeds and ties its floating-point draws to its integer
 * draws.
 */
#include "zarvik-core/base/pcg32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(Pcg32, SeededSequences) {
  struct Case {
    std::uint64_t seed;
    std::vector<std::uint32_t> draws;
  };
  const Case cases[] = {
      {1, {3119193125u, 924079821u, 1750950544u, 81246135u}},
      {0, {3114030964u, 3308539156u, 2446277621u, 2609120922u}},
  };
  for (const auto& c : cases) {
    auto g = rng::Pcg32::from_seed(c.seed);
    for (std::uint32_t want : c.draws) EXPECT_EQ(g.next_u32(), want) << "seed " << c.seed;
  }
}

TEST(Pcg32, FloatIsTheIntegerDrawScaled) {
  auto a = rng::Pcg32::from_seed(42), b = rng::Pcg32::from_seed(42);
  for (int i = 0; i < 1000; ++i) {
    const double f = a.next_f64();
    // Both generators start alike, so each float must equal the matching integer divided by 2^32.
    // The largest, 4294967295 / 4294967296, is still below 1.
    EXPECT_EQ(f, static_cast<double>(b.next_u32()) / 4294967296.0);
    EXPECT_LT(f, 1.0);
  }
  // Equal states show that a float draw advances the generator exactly as far as an integer draw.
  EXPECT_EQ(a.state, b.state);
}

}  // namespace
