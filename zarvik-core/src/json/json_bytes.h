#pragma once
// The bytes a JSON string holds as they stand: everything but '"', '\\' and
// the control characters below 0x20. Scanned eight bytes at a time, as long
// texts (path data, plotter jobs) are almost wholly such bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace json::detail {

// Whether a byte ends a run of bytes that stand as they are, by its
// unsigned value: '"', '\\' and the control characters.
inline constexpr auto kEndsPlainRun = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
  t['"'] = t['\\'] = true;
  return t;
}();

// Whether this byte ends a run of bytes that stand as they are.
inline bool ends_plain_run(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == '"' || u == '\\' || u < 0x20;
}

// Whether any of the eight bytes of `v` is '"', '\\' or below 0x20. Exact:
// a byte with its top bit set never counts, nor borrows into the next.
inline bool any_special(std::uint64_t v) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
  const std::uint64_t quote = v ^ (ones * '"'), slash = v ^ (ones * '\\');
  const std::uint64_t below = (v - ones * 0x20) & ~v;
  const std::uint64_t q = (quote - ones) & ~quote, s = (slash - ones) & ~slash;
  return ((below | q | s) & tops) != 0;
}

// How many of the first `n` bytes at `p` stand as they are, at least up to
// the last whole block of eight before the first byte that doesn't; `high`
// is set when one of those has its top bit set. The caller goes on byte by
// byte from there.
inline std::size_t plain_prefix(const char* p, std::size_t n, bool& high) {
  constexpr std::uint64_t tops = 0x8080808080808080ull;
  std::size_t k = 0;
  std::uint64_t seen = 0;
  for (; k + 8 <= n; k += 8) {
    std::uint64_t v;
    std::memcpy(&v, p + k, 8);
    if (any_special(v)) break;
    seen |= v;
  }
  high |= (seen & tops) != 0;
  return k;
}

}  // namespace json::detail
