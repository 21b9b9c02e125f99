#pragma once
// Small pieces the mesh readers share: white-space tokens of a text line,
// numbers read from them, and polygons fanned into triangles.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "zarvik-editor/slicing/mesh_read.h"

namespace slicing::text {

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next white-space separated token of `line` from `at` (empty at the end).
std::string_view next_token(std::string_view line, std::size_t& at);

// Lines of the text, the newline dropped, one at a time.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool next(std::string_view& line);
  // The byte just past the last line handed out.
  std::size_t offset() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::optional<double> finite_number(std::string_view token);
std::optional<std::int64_t> whole_number(std::string_view token);

// Appends the fan (c0, c(i-1), c(i)) of a polygon; counts every triangle in
// `total` but stores only while `total` stays within the limit.
void fan(const std::vector<std::uint32_t>& corners, std::vector<Triangle>& out, std::uint64_t& total);

}  // namespace slicing::text
