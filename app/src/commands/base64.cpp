/*
 * Decodes padded Base64 in the standard alphabet and stops at the first fault with a sentence
 * giving its place. Full groups of four go through a fast loop that allows no padding; the last
 * group is read apart, because padding, length and leftover bits are judged there.
 */
#include "app/commands/base64.h"

#include <array>
#include <string>

namespace base64 {
namespace {

// Lies outside the symbol values 0 to 63, so one table lookup both translates a byte and rejects
// it.
constexpr std::uint8_t invalid = 0xff;
constexpr char pad = '=';

constexpr std::array<std::uint8_t, 256> decode_table = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(invalid);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  return t;
}();

kv::Error invalid_symbol(std::size_t offset, unsigned char b) {
  return kv::fail("Invalid symbol " + std::to_string(b) + ", offset " + std::to_string(offset) + ".");
}

}  // namespace

kv::Result<std::vector<std::uint8_t>> decode_strict(std::string_view in) {
  const std::size_t rem = in.size() % 4;
  // A stray last byte (a newline, say) is named before the length is.
  if (rem == 1) {
    const auto last = static_cast<unsigned char>(in.back());
    if (last != pad && decode_table[last] == invalid) return invalid_symbol(in.size() - 1, last);
  }
  // Every complete group but the last, which may carry padding.
  std::size_t body = in.size() - rem;
  // With "QUJDRA==" rem is 0 and body is 4, so "RA==" is left for the last group.
  body = rem == 0 ? (body >= 4 ? body - 4 : 0) : body;
  std::vector<std::uint8_t> out;
  out.reserve(in.size() / 4 * 3 + 3);
  for (std::size_t i = 0; i < body; i += 4) {
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const auto b = static_cast<unsigned char>(in[i + k]);
      const std::uint8_t v = decode_table[b];
      if (v == invalid) return invalid_symbol(i + k, b);
      n = n << 6 | v;
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n));
  }
  // The last group: symbols, then padding only after the second symbol.
  std::size_t morsels = 0, padding = 0, first_pad = 0;
  unsigned char last_symbol = 0;
  std::array<std::uint8_t, 4> m{};
  for (std::size_t k = 0; body + k < in.size(); ++k) {
    const auto b = static_cast<unsigned char>(in[body + k]);
    if (b == pad) {
      if (k < 2) return invalid_symbol(body + k, b);
      if (padding == 0) first_pad = k;
      ++padding;
      continue;
    }
    if (padding > 0) return invalid_symbol(body + first_pad, pad);
    const std::uint8_t v = decode_table[b];
    if (v == invalid) return invalid_symbol(body + k, b);
    last_symbol = b;
    m[morsels++] = v;
  }
  // Padding before the third place was refused above, so this catches a lone symbol: five symbols
  // give body 4 plus morsels 1.
  if (!in.empty() && morsels < 2) return kv::fail("Invalid input length: " + std::to_string(body + morsels));
  if ((padding + morsels) % 4 != 0) return kv::fail("Invalid padding");
  if (morsels == 0) return out;
  // Symbols are packed from the top bit down; places of m not filled stay zero.
  const std::uint32_t n = std::uint32_t{m[0]} << 26 | std::uint32_t{m[1]} << 20 | std::uint32_t{m[2]} << 14 |
                          std::uint32_t{m[3]} << 8;
  const std::size_t bytes = morsels * 6 / 8;
  // Bits beyond the whole bytes must be zero, so each byte string has one spelling. "Zg==" gives
  // one byte, 102; "Zh==" leaves a bit set and is refused with symbol 104, offset 1.
  if ((n & (~std::uint32_t{0} >> (bytes * 8))) != 0)
    return kv::fail("Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
                    std::to_string(body + morsels - 1) + ".");
  for (std::size_t k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(n >> (24 - 8 * k)));
  return out;
}

}  // namespace base64
