#pragma once
// Exact comparisons the point patterns rely on: coordinates matched by their
// bit patterns, and lengths ordered by the total order of doubles.
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "zarvik-core/base/float_bits.h"

namespace points {

inline std::uint64_t bits(double v) { return kv::float_bits(v); }

// A signed key whose integer order is the total order of the doubles.
inline std::int64_t total_key(double v) {
  const auto b = static_cast<std::int64_t>(bits(v));
  return b < 0 ? b ^ std::numeric_limits<std::int64_t>::max() : b;
}

using BitsKey = std::pair<std::uint64_t, std::uint64_t>;
inline BitsKey key_of(double x, double y) { return {bits(x), bits(y)}; }
struct BitsHash {
  std::size_t operator()(const BitsKey& k) const {
    return std::hash<std::uint64_t>{}(k.first * 0x9e3779b97f4a7c15ULL ^ k.second);
  }
};

}  // namespace points
