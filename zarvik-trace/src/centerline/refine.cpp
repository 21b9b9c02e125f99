// Stroke end refinement: junctions moved to where their strokes' tangents
// meet, junction ends straightened, free ends lengthened and snapped onto a
// stroke they stop just short of.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "polyline.h"
#include "zarvik-core/base/numeric.h"

namespace centerline {

// Works on the ends of traced strokes in four in-place passes that share the stroke width w. An
// end's attachment kind picks its passes: the first two handle junction ends, the last two handle
// free ends, and snapping turns a free end into a snapped one. Directions are sampled some way
// back along the line, so cell-sized steps near an end count for little. Extension comes before
// snapping, so the search for a nearby stroke starts from the lengthened end.
Point point_at_length(std::span<const Point> pts, bool from_start, double wanted) {
  if (pts.empty()) return {};
  const std::size_t n = pts.size();
  auto at = [&](std::size_t i) { return from_start ? pts[i] : pts[n - 1 - i]; };
  double acc = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const Point a = at(i - 1), b = at(i);
    const double l = distance(a, b);
    if (acc + l >= wanted) {
      const double t = l > 0 ? (wanted - acc) / l : 0;
      return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    acc += l;
  }
  return at(n - 1);
}

// Unit vector pointing out of the stroke at the chosen end, taken from the first point at least
// reach back along the line. With w = 4 the reach is 8; with w = 2 it is 6. A shorter stroke uses
// its far end, and coinciding points give a zero vector.
Point end_direction(const TracedStroke& s, bool start, double w) {
  const auto& pts = s.points;
  const std::size_t n = pts.size();
  if (n == 0) return {};
  auto at = [&](std::size_t i) { return start ? pts[i] : pts[n - 1 - i]; };
  const Point p = at(0);
  const double reach = reach_of(w);
  Point q = at(n - 1);
  double acc = 0;
  for (std::size_t i = 1; i < n; ++i) {
    acc += distance(at(i), at(i - 1));
    if (acc >= reach) {
      q = at(i);
      break;
    }
  }
  const double l = distance(p, q);
  if (l < 1e-9) return {};
  return {(p.x - q.x) / l, (p.y - q.y) / l};
}

// Least squares: each stroke end adds the matrix that projects onto its tangent's normal, and the
// 2x2 solution is the point nearest to all tangents. A horizontal tangent through (0, 3) and a
// vertical one through (5, 0) sum to the identity with b = (5, 3), so the junction moves to (5,
// 3).
void refine_junctions(std::vector<TracedStroke>& strokes, const std::vector<NodeCluster>& clusters, double w) {
  struct Acc {
    double a11 = 0, a12 = 0, a21 = 0, a22 = 0, b1 = 0, b2 = 0;
    Point end;
    std::uint64_t count = 0;
  };
  struct Move {
    Point from, to;
  };
  const double reach = reach_of(w);
  std::vector<Acc> acc(clusters.size());
  for (const auto& s : strokes) {
    if (s.closed || s.points.size() < 3) continue;
    for (const bool start : {true, false}) {
      const Attachment& a = start ? s.start : s.end;
      if (a.kind != Attach::junction || a.cluster >= acc.size()) continue;
      // The end point is the cluster centroid, not a cell on the line, so it is left out of the
      // tangent.
      const std::span<const Point> rest =
          start ? std::span(s.points).subspan(1) : std::span(s.points).first(s.points.size() - 1);
      // Both samples must lie on the line; on a shorter one point_at_length would return the far
      // end instead.
      if (polyline_length(rest) < w + reach) continue;
      const Point p1 = point_at_length(rest, start, w), p2 = point_at_length(rest, start, w + reach);
      Point d{p1.x - p2.x, p1.y - p2.y};
      const double l = std::hypot(d.x, d.y);
      if (l < 1e-9) continue;
      d = {d.x / l, d.y / l};
      Acc& c = acc[a.cluster];
      const double m11 = 1 - d.x * d.x, m12 = -d.x * d.y, m22 = 1 - d.y * d.y;
      c.a11 += m11, c.a12 += m12, c.a21 += m12, c.a22 += m22;
      c.b1 += m11 * p1.x + m12 * p1.y, c.b2 += m12 * p1.x + m22 * p1.y;
      c.end = start ? s.points.front() : s.points.back();
      ++c.count;
    }
  }
  std::vector<std::optional<Move>> moves(clusters.size());
  for (std::size_t k = 0; k < acc.size(); ++k) {
    const Acc& c = acc[k];
    if (c.count < 2) continue;
    const double det = c.a11 * c.a22 - c.a12 * c.a21;
    // For two tangents det is the squared sine of the angle between them, so strokes running
    // straight through have no usable crossing.
    if (std::abs(det) < 1e-6) continue;
    const Point to{(c.a22 * c.b1 - c.a12 * c.b2) / det, (c.a11 * c.b2 - c.a21 * c.b1) / det};
    // Nearly parallel tangents can meet far away; with w = 3 a move of more than 5 is dropped.
    if (distance(to, c.end) <= 2 + w) moves[k] = Move{c.end, to};
  }
  for (auto& s : strokes)
    for (const bool start : {true, false}) {
      const Attachment& a = start ? s.start : s.end;
      // Ends too short to vote above are moved too, so the strokes of a junction keep sharing one
      // exact point.
      if (a.kind != Attach::junction || a.cluster >= moves.size() || !moves[a.cluster] || s.points.empty()) continue;
      const Move& m = *moves[a.cluster];
      (start ? s.points.front() : s.points.back()) = m.to;
      for (auto& j : s.junction_points)
        if (j == m.from) j = m.to;
    }
}

// Drops the points between the junction and the first one at least w further along, so one
// straight segment replaces the bend that thinning leaves there. With w = 3 and unit steps,
// rest[0] to rest[2] go and rest[3] becomes the second point.
void straighten_junction_ends(std::vector<TracedStroke>& strokes, double w) {
  for (auto& s : strokes)
    for (const bool start : {true, false}) {
      if ((start ? s.start : s.end).kind != Attach::junction || s.points.size() <= 3) continue;
      // Work on the end as if it were the start.
      if (!start) std::reverse(s.points.begin(), s.points.end());
      const std::span<const Point> rest = std::span(s.points).subspan(1);
      if (rest.size() > 1 && polyline_length(rest) >= 2 * w + 2) {
        double acc = 0;
        for (std::size_t i = 1; i < rest.size(); ++i) {
          acc += distance(rest[i], rest[i - 1]);
          if (acc >= w) {
            // The erase invalidates the view in rest, so the loop has to stop here.
            s.points.erase(s.points.begin() + 1, s.points.begin() + 1 + static_cast<std::ptrdiff_t>(i));
            break;
          }
        }
      }
      if (!start) std::reverse(s.points.begin(), s.points.end());
    }
}

// Adds a point w / 2 beyond each free end, as thinning draws the centre line back from the ink's
// edge. With w = 4, a line running right to (10, 5) gains (12, 5).
void extend_free_ends(std::vector<TracedStroke>& strokes, double w) {
  for (auto& s : strokes) {
    if (s.closed || s.points.size() <= 1) continue;
    if (s.start.kind == Attach::free) {
      const Point u = end_direction(s, true, w), p = s.points.front();
      s.points.insert(s.points.begin(), Point{p.x + w / 2 * u.x, p.y + w / 2 * u.y});
    }
    if (s.end.kind == Attach::free) {
      const Point u = end_direction(s, false, w), p = s.points.back();
      s.points.push_back(Point{p.x + w / 2 * u.x, p.y + w / 2 * u.y});
    }
  }
}

namespace {

struct CellKey {
  std::int64_t i = 0, j = 0;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    // Multiplying one index first keeps (1, 2) and (2, 1) from hashing alike, and unsigned
    // arithmetic may wrap.
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(k.i) * 0x9E3779B97F4A7C15ull ^
                                      static_cast<std::uint64_t>(k.j));
  }
};
struct Entry {
  std::size_t stroke = 0;
  Point point;
};
using SnapGrid = std::unordered_map<CellKey, std::vector<Entry>, CellHash>;

// Cell keys saturate and map NaN to 0, never a plain cast of a float.
CellKey key_of(Point p, double cell) {
  return {kv::saturate_cast<std::int64_t>(std::floor(p.x / cell)),
          kv::saturate_cast<std::int64_t>(std::floor(p.y / cell))};
}

// The three keys around k along one axis, without stepping past the range.
std::vector<std::int64_t> around(std::int64_t k) {
  std::vector<std::int64_t> out;
  if (k > std::numeric_limits<std::int64_t>::min()) out.push_back(k - 1);
  out.push_back(k);
  if (k < std::numeric_limits<std::int64_t>::max()) out.push_back(k + 1);
  return out;
}

struct Found {
  Point point;
  std::size_t stroke = 0;
};

std::optional<Found> nearest_other_point(const SnapGrid& grid, double cell, double radius, std::size_t self, Point p,
                                         Point u) {
  std::optional<Found> best;
  double best_d = 0;
  const CellKey k = key_of(p, cell);
  for (const auto i : around(k.i))
    for (const auto j : around(k.j)) {
      const auto it = grid.find({i, j});
      if (it == grid.end()) continue;
      for (const auto& e : it->second) {
        if (e.stroke == self) continue;
        const Point v{e.point.x - p.x, e.point.y - p.y};
        const double d = std::hypot(v.x, v.y);
        // Rejects points behind the end, more than about 107 degrees off its direction. A zero
        // direction rejects nothing.
        if (d > radius || dot(v, u) < -0.3 * d) continue;
        if (!best || d < best_d) best = Found{e.point, e.stroke}, best_d = d;
      }
    }
  return best;
}

}  // namespace

void snap_free_ends(std::vector<TracedStroke>& strokes, double w) {
  const double radius = 2 + w, cell = std::max(2 + w, 1.0);
  // Points this close to a free end are no targets, so two loose ends do not snap to each other's
  // tips. With w = 3 that is 7 points.
  const auto skip = kv::saturate_cast<std::uint64_t>(std::ceil(2 + w)) + 2;
  SnapGrid grid;
  for (std::size_t k = 0; k < strokes.size(); ++k) {
    const auto& s = strokes[k];
    const std::uint64_t n = s.points.size();
    const std::uint64_t b = !s.closed && s.start.kind == Attach::free ? std::min(skip, n) : 0;
    // The min keeps the subtraction from wrapping; when both ends of a short stroke are free, b
    // can pass e and no point is entered.
    const std::uint64_t e = !s.closed && s.end.kind == Attach::free ? n - std::min(skip, n) : n;
    // The grid holds copies made before any snap, so points added below never become targets.
    // Cells are at least radius wide, so the nine around an end cover the whole search circle.
    for (std::uint64_t i = b; i < e; ++i) grid[key_of(s.points[i], cell)].push_back({k, s.points[i]});
  }
  for (std::size_t k = 0; k < strokes.size(); ++k) {
    if (strokes[k].closed || strokes[k].points.size() <= 1) continue;
    for (const bool start : {true, false}) {
      TracedStroke& s = strokes[k];
      if ((start ? s.start : s.end).kind != Attach::free) continue;
      const Point p = start ? s.points.front() : s.points.back();
      const auto hit = nearest_other_point(grid, cell, radius, k, p, end_direction(s, start, w));
      if (!hit) continue;
      if (start) {
        s.points.insert(s.points.begin(), hit->point);
        s.start.kind = Attach::snapped;
      } else {
        s.points.push_back(hit->point);
        s.end.kind = Attach::snapped;
      }
      strokes[hit->stroke].junction_points.push_back(hit->point);
    }
  }
}

}  // namespace centerline
