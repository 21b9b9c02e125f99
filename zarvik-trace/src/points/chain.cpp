/*
 * Joins loose segments into longer polylines through the ends they share, using each segment once.
 * chain_segments numbers the distinct end points, lists the segments that meet at each, then walks
 * from vertex to vertex over unused segments until it gets stuck. write_polylines hands the result
 * to a stroke path.
 */
#include <algorithm>
#include <unordered_map>

#include "bits.h"
#include "zarvik-trace/points/points.h"

namespace points {

namespace {

// Vertices are matched by the exact bits of both coordinates: two corners a
// last bit apart are different vertices, so the chains break there.
struct Incidence {
  std::uint32_t other = 0;
  std::uint32_t segment = 0;
};

}  // namespace

std::vector<Polyline> chain_segments(const std::vector<voronoi::Segment>& segments) {
  std::unordered_map<BitsKey, std::uint32_t, BitsHash> index;
  std::vector<Point> vertices;
  std::vector<std::vector<Incidence>> incident;
  auto vertex = [&](double x, double y) {
    auto [it, added] = index.try_emplace(key_of(x, y), static_cast<std::uint32_t>(vertices.size()));
    if (added) {
      vertices.push_back({x, y});
      incident.emplace_back();
    }
    return it->second;
  };
  for (std::uint32_t k = 0; k < segments.size(); ++k) {
    const auto& s = segments[k];
    const std::uint32_t a = vertex(s.x1, s.y1), b = vertex(s.x2, s.y2);
    incident[a].push_back({b, k});
    incident[b].push_back({a, k});
  }
  std::vector<std::uint32_t> order(vertices.size());
  for (std::uint32_t v = 0; v < order.size(); ++v) order[v] = v;
  // A walk from a vertex with an odd number of segments ends at another odd one, so these go
  // first. For A-B-C, starting at B would give two lines and starting at A gives one; the loops
  // left over close on themselves.
  std::stable_partition(order.begin(), order.end(), [&](std::uint32_t v) { return incident[v].size() % 2 == 1; });

  std::vector<bool> used(segments.size(), false);
  std::vector<std::size_t> cursor(vertices.size(), 0);  // entries before it are all used
  // The pointer stays valid because incident no longer changes; the cursor moves forward only, so
  // a list is scanned once in total.
  auto next_unused = [&](std::uint32_t v) -> const Incidence* {
    auto& list = incident[v];
    std::size_t& c = cursor[v];
    while (c < list.size() && used[list[c].segment]) ++c;
    return c < list.size() ? &list[c] : nullptr;
  };
  std::vector<Polyline> out;
  for (std::uint32_t s : order) {
    while (const Incidence* first = next_unused(s)) {
      used[first->segment] = true;
      Polyline line{vertices[s], vertices[first->other]};
      std::uint32_t cur = first->other;
      while (const Incidence* e = next_unused(cur)) {
        used[e->segment] = true;
        line.push_back(vertices[e->other]);
        cur = e->other;
      }
      out.push_back(std::move(line));
    }
  }
  return out;
}

void write_polylines(const std::vector<Polyline>& lines, halftone::StrokePath& out) {
  for (const auto& line : lines) halftone::write_polyline(line, out);
}

}  // namespace points
