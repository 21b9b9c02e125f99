#include "zarvik-core/json/json_pieces.h"

#include <cstring>

namespace json {

namespace {

// The index of the quote closing the string that opens at `open`, or the
// text's size when it is not closed.
std::size_t string_end(const char* s, std::size_t n, std::size_t open) {
  std::size_t from = open + 1;
  while (from < n) {
    const void* q = std::memchr(s + from, '"', n - from);
    if (!q) return n;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(q) - s);
    std::size_t slashes = 0;
    while (at - slashes > open + 1 && s[at - slashes - 1] == '\\') ++slashes;
    if (slashes % 2 == 0) return at;
    from = at + 1;
  }
  return n;
}

}  // namespace

std::string split_array(std::string text, std::size_t piece_bytes) {
  if (text.size() <= piece_bytes || text.front() != '[' || text.back() != ']') return text;
  const char* s = text.data();
  const std::size_t n = text.size();
  std::string out;
  out.reserve(n + 2 * (n / (piece_bytes ? piece_bytes : 1) + 1));
  std::size_t copied = 0;      // text before this is in `out`
  std::size_t piece_from = 0;  // where the current piece's elements begin
  std::size_t last_comma = 0;  // the latest top-level comma inside the current piece, or 0
  int depth = 0;
  // Closes the piece at the top-level comma `at` and opens the next one.
  const auto cut = [&](std::size_t at) {
    out.append(s + copied, at - copied);
    out += "]\n[";
    copied = piece_from = at + 1;
    last_comma = 0;
  };
  for (std::size_t i = 0; i < n; ++i) {
    switch (s[i]) {
      case '"':
        i = string_end(s, n, i);
        break;
      case '[':
      case '{':
        ++depth;
        break;
      case '}':
        --depth;
        break;
      case ']':
        // The closing bracket ends the last piece like a comma would.
        if (--depth == 0 && i - piece_from > piece_bytes && last_comma) cut(last_comma);
        break;
      case ',':
        if (depth != 1) break;
        if (i - piece_from > piece_bytes && last_comma) cut(last_comma);
        // An element longer than a piece gets one to itself.
        if (i - piece_from > piece_bytes) cut(i); else last_comma = i;
        break;
      default:
        break;
    }
  }
  if (depth != 0) return text;
  out.append(s + copied, n - copied);
  return out;
}

}  // namespace json
