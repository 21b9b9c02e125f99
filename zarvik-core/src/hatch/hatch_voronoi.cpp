// Cellular fills: seeds scattered inside the outline, relaxed and refined,
// drawn as cell outlines or as lines between neighbouring seeds.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "hatch/hatch_patterns.h"
#include "zarvik-core/geom/corner.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/voronoi_seed.h"

namespace hatch {

namespace {

constexpr std::uint32_t kSeedCap = 4000;
constexpr std::uint32_t kSplitIterations = 6;
constexpr std::uint32_t kRelaxAfterSplit = 2;
constexpr double kCellFlatten = 0.05;
// Relaxation work of one fill, in seeds times rounds: every round builds a
// whole diagram, so a fill at the seed cap asking for a thousand rounds would
// hold the drawing for seconds. The editor offers up to 20 rounds, which
// this keeps exact up to 2,000 seeds; at the 4,000 seed cap a fill is
// relaxed 10 rounds. The fill and its plot are drawn alike from it.
constexpr std::uint64_t kRelaxBudget = 40000;

// Never above what was asked, so 0 rounds stay 0, while the lower bound of 1 belongs to the
// budget's share. 100 seeds may have up to 400 rounds; the inner max avoids dividing by zero.
std::uint32_t relax_rounds(std::uint32_t asked, std::size_t seeds) {
  const std::uint64_t most = std::max<std::uint64_t>(1, kRelaxBudget / std::max<std::size_t>(seeds, 1));
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(asked, most));
}

curve::Point cp(const voronoi::Point& p) { return {p.x, p.y}; }

// Tests each corner and the middle of each edge. A polygon without points would pass, so callers
// rule out fewer than three corners first.
bool passes_midpoints(const voronoi::Polygon& poly, const Outline& outline) {
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const curve::Point a = cp(poly[i]), b = cp(poly[(i + 1) % poly.size()]);
    if (!outline.inside(a) || !outline.inside((a + b) / 2)) return false;
  }
  return true;
}

// A closer test than passes_midpoints, with four samples per edge. The fraction 1 is left out
// because it is the next edge's 0.
bool wholly_inside(const voronoi::Polygon& poly, const Outline& outline) {
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const curve::Point a = cp(poly[i]), b = cp(poly[(i + 1) % poly.size()]);
    for (double f : {0.0, 0.25, 0.5, 0.75})
      if (!outline.inside(curve::lerp(a, b, f))) return false;
  }
  return true;
}

model::SubPath two_point(curve::Point a, curve::Point b) {
  model::SubPath sub;
  sub.anchors = {{{a.x, a.y}, std::nullopt, std::nullopt}, {{b.x, b.y}, std::nullopt, std::nullopt}};
  return sub;
}

// Rounds to millionths, so that the same corner computed for two neighbouring cells gives equal
// keys despite small floating-point differences.
std::array<std::int64_t, 2> edge_end(const voronoi::Point& p) {
  return {kv::saturate_round<std::int64_t>(p.x * 1e6), kv::saturate_round<std::int64_t>(p.y * 1e6)};
}

}  // namespace

// Results go two ways: `direct` takes what is drawn as it is, and `to_clip` collects lines to be
// cut at the outline in one call at the end, whose pieces follow the direct ones.
HatchGeometry voronoi_pattern(const Outline& outline, const model::HatchMeta& meta) {
  const model::VoronoiMeta& vm = meta.voronoi;
  const voronoi::Rect box{outline.box.x0, outline.box.y0, outline.box.x1, outline.box.y1};
  // Seeding and relaxation ask the inside test millions of times at the caps.
  InsideGrid grid(outline);
  const voronoi::InsideFn inside = [&grid](double x, double y) { return grid.inside(x, y); };

  const std::uint32_t n = std::min(vm.seeds, kSeedCap);
  // Seeded from the pattern's settings, so the random sequence is the same each time the fill is
  // drawn.
  rng::Pcg32 generator = rng::Pcg32::from_seed(vm.rng_seed);
  // std::max would handle a NaN depending on argument order, so it is turned into 0 beforehand.
  const double min_size = std::isnan(vm.min_size) ? 0.0 : std::max(vm.min_size, 0.0);
  std::vector<voronoi::Point> seeds = voronoi::random_seeds(box, n, min_size, generator, inside);
  if (seeds.size() < 3) return {};
  // lloyd_relax stops once an iteration changes nothing.
  seeds = voronoi::lloyd_relax(seeds, box, relax_rounds(vm.relax, seeds.size()), inside);
  // A NaN max_size fails the comparison and skips splitting, as does a seed list already at the
  // cap.
  if (vm.max_size > 0 && seeds.size() < kSeedCap) {
    const std::size_t before = seeds.size();
    seeds = voronoi::split_large_cells(seeds, box, vm.max_size, kSplitIterations, inside);
    // Splitting can overshoot the cap; seeds past it are cut from the end before the costly
    // relaxation.
    if (seeds.size() > kSeedCap) seeds.resize(kSeedCap);
    if (seeds.size() != before) seeds = voronoi::lloyd_relax(seeds, box, kRelaxAfterSplit, inside);
  }
  const voronoi::VoronoiDiagram diagram = voronoi::voronoi_cells(seeds, box);

  HatchGeometry direct;
  std::vector<overlay::Polyline> to_clip;
  auto clip_segment = [&to_clip](const voronoi::Segment& s) {
    if (auto line = push_snapped_vec({s.x1, s.y1}, {s.x2, s.y2})) to_clip.push_back(std::move(*line));
  };

  if (vm.draw == model::VoronoiDraw::Centres) {
    for (const voronoi::Segment& s : diagram.delaunay_edges) {
      const curve::Point a{s.x1, s.y1}, b{s.x2, s.y2};
      if (vm.clip_to_shape) clip_segment(s);
      else if (outline.inside(a) && outline.inside(b) && outline.inside((a + b) / 2))
        direct.push_back(two_point(a, b));
    }
  } else if (vm.round > 0 || vm.gap > 0) {
    // Each cell is its own ring here, so an edge shared by two cells is drawn for both, as
    // rounding or a gap sets them apart.
    for (const voronoi::Polygon& cell : diagram.cells) {
      if (cell.size() < 3) continue;
      // Judges the cell before it is inset, so the gap doesn't affect which cells are kept.
      if (!vm.clip_to_shape && !passes_midpoints(cell, outline)) continue;
      const voronoi::Polygon p = vm.gap > 0 ? voronoi::inset_polygon(cell, vm.gap) : cell;
      // The inset can use up a small cell altogether.
      if (p.size() < 3) continue;
      model::SubPath ring;
      ring.closed = true;
      for (const voronoi::Point& v : p) ring.anchors.push_back({{v.x, v.y}, std::nullopt, std::nullopt});
      model::VectorPath cell_path{{ring}};
      if (vm.round > 0) cell_path = corner::round_cells(cell_path, vm.round);
      // A ring inside the outline stays closed and keeps its rounded corners as curves. One that
      // may cross it is flattened and clipped instead, and comes back as open straight pieces.
      if (!vm.clip_to_shape || wholly_inside(p, outline)) {
        for (model::SubPath& sub : cell_path.subpaths) direct.push_back(std::move(sub));
        continue;
      }
      for (curve::Polyline& poly : curve::flatten_polylines(path::to_bezpath(cell_path), kCellFlatten)) {
        // The clipper gets open lines, so the closing edge has to be spelled out by repeating the
        // first point.
        if (poly.closed && !poly.points.empty() && !(poly.points.back() == poly.points.front()))
          poly.points.push_back(poly.points.front());
        if (auto line = push_snapped_slice(poly.points)) to_clip.push_back(std::move(*line));
      }
    }
  } else if (vm.clip_to_shape) {
    for (const voronoi::Segment& s : diagram.voronoi_edges) clip_segment(s);
  } else {
    // Neighbouring cells share edges, and this set lets each be drawn once.
    std::set<std::array<std::int64_t, 4>> drawn;
    for (const voronoi::Polygon& cell : diagram.cells) {
      if (cell.size() < 3 || !passes_midpoints(cell, outline)) continue;
      for (std::size_t i = 0; i < cell.size(); ++i) {
        const voronoi::Point& a = cell[i];
        const voronoi::Point& b = cell[(i + 1) % cell.size()];
        auto ka = edge_end(a), kb = edge_end(b);
        // The two cells may walk the edge in opposite directions; ordering the ends gives both the
        // same key.
        if (kb < ka) std::swap(ka, kb);
        if (drawn.insert({ka[0], ka[1], kb[0], kb[1]}).second) direct.push_back(two_point(cp(a), cp(b)));
      }
    }
  }

  if (to_clip.empty()) return direct;
  for (const overlay::Polyline& piece : clip_to_outline(to_clip, outline)) direct.push_back(open_subpath(piece));
  return direct;
}

}  // namespace hatch
