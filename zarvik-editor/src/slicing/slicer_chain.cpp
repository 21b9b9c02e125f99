/*
 * Joins loose segments into polylines by walking from point to point and using each segment once,
 * with a flat table of the segments at each point to find the way on.
 */
#include "slicer_parts.h"

namespace slicing::parts {

std::vector<Chain> chain_segments(std::uint32_t point_count, std::span<const std::array<std::uint32_t, 2>> segments) {
  // Each point's segments in segment order, as one flat list.
  std::vector<std::uint32_t> start(std::size_t(point_count) + 1, 0);
  for (const auto& s : segments) {
    ++start[s[0] + 1];
    ++start[s[1] + 1];
  }
  for (std::size_t p = 0; p < point_count; ++p) start[p + 1] += start[p];
  std::vector<std::uint32_t> list(start.back());
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (std::uint32_t i = 0; i < segments.size(); ++i) {
    list[fill[segments[i][0]]++] = i;
    list[fill[segments[i][1]]++] = i;
  }
  std::vector<std::uint32_t> cursor(start.begin(), start.end() - 1);
  std::vector<bool> used(segments.size(), false);
  // The cursor only moves forward, since a used segment is never freed, so repeated calls do not
  // rescan the list.
  auto next_unused = [&](std::uint32_t p) -> std::int64_t {
    while (cursor[p] < start[p + 1] && used[list[cursor[p]]]) ++cursor[p];
    return cursor[p] < start[p + 1] ? std::int64_t(list[cursor[p]]) : -1;
  };
  std::vector<Chain> chains;
  auto walk = [&](std::uint32_t from) {
    Chain c;
    c.points.push_back(from);
    std::uint32_t at = from;
    for (std::int64_t s = next_unused(at); s >= 0; s = next_unused(at)) {
      used[std::size_t(s)] = true;
      const auto& seg = segments[std::size_t(s)];
      at = seg[0] == at ? seg[1] : seg[0];
      c.points.push_back(at);
    }
    // A walk over 0, 1, 2, 0 is stored as 0, 1, 2 and marked closed.
    if (c.points.size() >= 3 && c.points.back() == c.points.front()) {
      c.points.pop_back();
      c.closed = true;
    }
    chains.push_back(std::move(c));
  };
  // Open lines end at odd points. Starting in the middle of 0-1-2 would split it into two chains.
  for (std::uint32_t p = 0; p < point_count; ++p)
    if ((start[p + 1] - start[p]) % 2 == 1)
      while (next_unused(p) >= 0) walk(p);
  for (std::uint32_t i = 0; i < segments.size(); ++i)
    if (!used[i]) walk(segments[i][0]);
  return chains;
}

}  // namespace slicing::parts
