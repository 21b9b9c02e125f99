#pragma once
// The one home for conversions that can overflow or meet NaN.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kv {

// Truncates toward zero; beyond the target's range it saturates, NaN gives 0.
template <class Int>
inline Int saturate_cast(double v) {
  static_assert(std::is_integral_v<Int>);
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  // The largest double below 2^bits; max() itself may round up past the range.
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (v <= lo) return std::numeric_limits<Int>::min();
  if (v >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

// Rounds half away from zero, then saturates; NaN gives 0.
template <class Int>
inline Int saturate_round(double v) {
  return saturate_cast<Int>(std::round(v));
}

// A finite value, else the fallback.
inline double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace kv
