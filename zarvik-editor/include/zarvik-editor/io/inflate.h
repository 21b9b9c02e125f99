#pragma once
// zlib (RFC 1950) and raw deflate (RFC 1951) decoding that keeps what was
// decoded before a damaged or missing part and stops at an output cap.
#include <cstddef>
#include <string>
#include <string_view>

namespace flate {

enum class End { Complete, Truncated, Damaged, Capped };

struct Output {
  std::string bytes;
  End end = End::Complete;
};

// Output is produced in pieces of this many bytes; the piece that crosses the
// cap is kept whole, so a capped result ends on a piece boundary.
inline constexpr std::size_t kPiece = 16384;

// Makes room in `s` for exactly `n` bytes (never fewer than it holds): both
// standard libraries may round reserve or resize up to double the capacity,
// which near a memory cap is twice what the cap allows.
void reserve_exactly(std::string& s, std::size_t n);

// Raw deflate data.
Output raw(std::string_view in, std::size_t cap);
// A zlib stream: the two header bytes checked, a preset dictionary refused
// (Damaged, no bytes), the trailing Adler-32 not checked.
Output zlib(std::string_view in, std::size_t cap);

}  // namespace flate
