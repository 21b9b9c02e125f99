// The network patterns: cell walls, triangle joins and the spanning tree,
// each a set of segments through the weighted points, chained into strokes.
#include <algorithm>
#include <unordered_map>

#include "bits.h"
#include "zarvik-trace/points/points.h"

namespace points {

namespace {

voronoi::Rect image_rect(const halftone::DarknessField& f) {
  return {0, 0, static_cast<double>(f.width), static_cast<double>(f.height)};
}

halftone::StrokePath chained(const std::vector<voronoi::Segment>& segments) {
  halftone::StrokePath rec;
  write_polylines(chain_segments(segments), rec);
  return rec;
}

}  // namespace

kv::Result<halftone::StrokePath> cells(const halftone::PatternInput& in) {
  KV_TRY(auto pts, stipple_points(in.field, in.opts));
  return chained(voronoi::voronoi_cells(pts, image_rect(in.field)).voronoi_edges);
}

// Takes candidates from shortest to longest and keeps one when its ends are not yet connected,
// which gives a minimum spanning tree of the candidate graph, or one tree per separate part. With
// sides 3, 4 and 5 the keys are 9, 16 and 25: the first two are kept and the third would close the
// loop.
std::vector<voronoi::Segment> spanning_edges(const std::vector<Point>& pts, std::vector<voronoi::Segment> candidates) {
  auto length_key = [](const voronoi::Segment& s) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    // Squared length sorts like length, and the integer key keeps the order well defined even for
    // a NaN.
    return total_key(dx * dx + dy * dy);
  };
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const auto& a, const auto& b) { return length_key(a) < length_key(b); });
  std::unordered_map<BitsKey, std::uint32_t, BitsHash> index;
  for (std::uint32_t i = 0; i < pts.size(); ++i) index[key_of(pts[i].x, pts[i].y)] = i;  // the later one wins
  std::vector<std::uint32_t> parent(pts.size());
  for (std::uint32_t i = 0; i < parent.size(); ++i) parent[i] = i;
  auto root = [&](std::uint32_t v) {
    while (parent[v] != v) {
      // Pointing at the grandparent on the way up shortens later walks.
      parent[v] = parent[parent[v]];
      v = parent[v];
    }
    return v;
  };
  std::vector<voronoi::Segment> accepted;
  for (const auto& s : candidates) {
    const auto a = index.find(key_of(s.x1, s.y1));
    const auto b = index.find(key_of(s.x2, s.y2));
    // Ends are found by exact bits, so an edge that does not run between two of the points is
    // skipped.
    if (a == index.end() || b == index.end()) continue;
    const std::uint32_t ra = root(a->second), rb = root(b->second);
    if (ra == rb) continue;
    parent[ra] = rb;
    accepted.push_back(s);
  }
  return accepted;
}

kv::Result<halftone::StrokePath> tree(const halftone::DarknessField& field, const halftone::HalftoneOptions& opts) {
  KV_TRY(auto pts, stipple_points(field, opts));
  auto diagram = voronoi::voronoi_cells(pts, image_rect(field));
  // The Delaunay edges contain a shortest spanning tree of the points, so the other pairs need not
  // be tried.
  return chained(spanning_edges(pts, std::move(diagram.delaunay_edges)));
}

}  // namespace points

namespace halftone {

kv::Result<StrokePath> triangles(const DarknessField& field, const HalftoneOptions& opts) {
  KV_TRY(auto pts, points::stipple_points(field, opts));
  const auto diagram = voronoi::voronoi_cells(pts, points::image_rect(field));
  std::vector<voronoi::Segment> kept;
  // The darkness at the midpoint alone decides, so edges with a blank middle are dropped whatever
  // lies at their ends.
  for (const auto& s : diagram.delaunay_edges)
    if (sample_darkness(field, (s.x1 + s.x2) * 0.5, (s.y1 + s.y2) * 0.5) >= 0.04) kept.push_back(s);
  return points::chained(kept);
}

}  // namespace halftone
