/*
 * Splits mesh text into lines and white-space tokens, reads numbers strictly and fans polygons
 * into triangles; lines and tokens are views, so the text must outlive them.
 */
#include "mesh_text.h"

#include <charconv>
#include <cmath>

#include "zarvik-core/base/numtext.h"

namespace slicing::text {

std::string_view next_token(std::string_view line, std::size_t& at) {
  while (at < line.size() && is_space(line[at])) ++at;
  std::size_t start = at;
  while (at < line.size() && !is_space(line[at])) ++at;
  return line.substr(start, at - start);
}

bool Lines::next(std::string_view& line) {
  if (at_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', at_);
  if (end == std::string_view::npos) end = text_.size();
  line = text_.substr(at_, end - at_);
  // Lands past the newline, or at size + 1 when the last line has none, so the next call ends
  // either way.
  at_ = end + 1;
  return true;
}

std::optional<double> finite_number(std::string_view token) {
  if (token.empty()) return std::nullopt;
  auto v = numtext::parse_double(token);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<std::int64_t> whole_number(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  // The whole token must be used up: "12x" fails, as does a number too large for 64 bits.
  if (token.empty() || ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return v;
}

void fan(const std::vector<std::uint32_t>& corners, std::vector<Triangle>& out, std::uint64_t& total) {
  for (std::size_t i = 2; i < corners.size(); ++i) {
    // Counting goes on past the limit so that a caller can still learn the full number of
    // triangles.
    ++total;
    if (total <= kTriangleLimit) out.push_back({corners[0], corners[i - 1], corners[i]});
  }
}

}  // namespace slicing::text
