// Linking of stroke ends that continue each other (straight on through a
// junction, or across a small gap) and merging of strokes along the links.
#include <algorithm>
#include <cmath>
#include <compare>
#include <unordered_map>

#include "polyline.h"
#include "zarvik-core/base/numeric.h"

namespace centerline {
namespace {

// Two ends at a junction continue each other when their directions are nearly opposite. At 150
// degrees apart the dot product is -0.866 and they qualify; at 140 degrees it is -0.766 and they
// don't.
constexpr double kJunctionLimit = -0.8191520442889918;  // -cos 35 degrees
// Each end may point at most 20 degrees away from the line across the gap.
constexpr double kGapLimit = 0.9396926207859084;        // cos 20 degrees

// Refers to a stroke by index, not by pointer, so it stays valid while merge_linked appends to the
// vector.
struct EndRef {
  std::size_t stroke = 0;
  bool start = false;
};

// A smaller key is a better match: the dot product at junctions, the distance across gaps. The
// other two members index the list of ends passed to walk, not the strokes.
struct Candidate {
  double key = 0;
  std::size_t first = 0, second = 0;
};

// Stable by key: the candidates are formed in (first, second) order, so this
// total order is the stable sort of the found order.
void sort_candidates(std::vector<Candidate>& c) {
  std::sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) {
    // std::strong_order is total for doubles, even for NaN and signed zeros, as std::sort needs a
    // consistent order.
    const auto o = std::strong_order(a.key, b.key);
    if (o != 0) return o < 0;
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
}

std::uint64_t end_id(const std::vector<TracedStroke>& strokes, EndRef e) {
  return e.start ? strokes[e.stroke].start_id : strokes[e.stroke].end_id;
}

// Takes the candidates best first and gives each end to one link at most. With (0,1) before (1,2),
// end 1 is used up by the first and end 2 stays free for a later candidate.
void walk(const std::vector<Candidate>& cands, std::size_t ends, const std::vector<EndRef>& refs,
          const std::vector<TracedStroke>& strokes, std::vector<Link>& links) {
  std::vector<std::uint8_t> used(ends, 0);
  for (const auto& c : cands) {
    if (used[c.first] || used[c.second]) continue;
    used[c.first] = used[c.second] = 1;
    links.push_back({end_id(strokes, refs[c.first]), end_id(strokes, refs[c.second])});
  }
}

}  // namespace

std::vector<Link> pair_at_junctions(const std::vector<TracedStroke>& strokes, std::uint64_t cluster_count, double w) {
  std::vector<std::vector<EndRef>> at(cluster_count);
  for (std::size_t k = 0; k < strokes.size(); ++k) {
    const auto& s = strokes[k];
    if (s.closed) continue;
    // The two ends of one stroke are entered separately, so a stroke that returns to the same
    // cluster can be paired with itself; merge_linked then closes it.
    if (s.start.kind == Attach::junction && s.start.cluster < cluster_count) at[s.start.cluster].push_back({k, true});
    if (s.end.kind == Attach::junction && s.end.cluster < cluster_count) at[s.end.cluster].push_back({k, false});
  }
  std::vector<Link> links;
  std::vector<Candidate> cands;
  std::vector<Point> dirs;
  for (const auto& refs : at) {
    cands.clear(), dirs.clear();
    // Parallel to refs, so i and j below address both lists.
    for (const auto& r : refs) dirs.push_back(end_direction(strokes[r.stroke], r.start, w));
    for (std::size_t i = 0; i < refs.size(); ++i)
      for (std::size_t j = i + 1; j < refs.size(); ++j) {
        const double d = dot(dirs[i], dirs[j]);
        if (d <= kJunctionLimit) cands.push_back({d, i, j});
      }
    sort_candidates(cands);
    walk(cands, refs.size(), refs, strokes, links);
  }
  return links;
}

// Only free ends take part and pair_at_junctions uses only junction ends, so links from both can
// share one list without naming an end twice.
void join_gaps(const std::vector<TracedStroke>& strokes, double join_gaps, double scale, double w,
               std::vector<Link>& links) {
  if (!std::isfinite(join_gaps)) return;
  // From input to working pixels: 6 at scale 2 is a gap of 3. The check that follows also keeps
  // the cell keys from dividing by zero.
  const double gap = std::max(join_gaps, 0.0) / std::max(scale, 1e-9);
  if (!(gap > 0)) return;
  std::vector<EndRef> refs;
  for (std::size_t k = 0; k < strokes.size(); ++k) {
    const auto& s = strokes[k];
    if (s.closed || s.points.empty()) continue;
    if (s.start.kind == Attach::free) refs.push_back({k, true});
    if (s.end.kind == Attach::free) refs.push_back({k, false});
  }
  std::vector<Point> pts, dirs;
  for (const auto& r : refs) {
    const auto& s = strokes[r.stroke];
    pts.push_back(r.start ? s.points.front() : s.points.back());
    dirs.push_back(end_direction(s, r.start, w));
  }
  // Ends bucketed in cells of side `gap`: a partner lies in the 3 x 3 cells around.
  auto key = [&](Point p) {
    // Floor keeps the cells equally wide around zero: with gap 4, x = -1 falls in cell -1, where
    // truncation would put it in cell 0 with x = 1.
    return std::pair{kv::saturate_cast<std::int64_t>(std::floor(p.x / gap)),
                     kv::saturate_cast<std::int64_t>(std::floor(p.y / gap))};
  };
  struct Hash {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const {
      // Multiplying one half tells (1, 2) from (2, 1). A collision costs only time, since the map
      // still compares the whole pair.
      return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(k.first) * 0x9E3779B97F4A7C15ull ^
                                        static_cast<std::uint64_t>(k.second));
    }
  };
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>, Hash> grid;
  for (std::size_t i = 0; i < pts.size(); ++i) grid[key(pts[i])].push_back(i);
  // Largest sideways offset in working pixels. Two ends 10 apart at 15 degrees are about 2.6 off
  // the line: too far with w = 1 (limit 2), close enough with w = 2 (limit 3).
  const double lateral = std::max(1.5 * w, 2.0);
  std::vector<Candidate> cands;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const auto [ci, cj] = key(pts[i]);
    for (std::int64_t di = -1; di <= 1; ++di)
      for (std::int64_t dj = -1; dj <= 1; ++dj) {
        // Saturated keys on the range's edge would wrap: those ends are all in one cell.
        if ((di < 0 && ci == INT64_MIN) || (di > 0 && ci == INT64_MAX) || (dj < 0 && cj == INT64_MIN) ||
            (dj > 0 && cj == INT64_MAX))
          continue;
        const auto it = grid.find({ci + di, cj + dj});
        if (it == grid.end()) continue;
        for (const auto j : it->second) {
          // Takes each pair once. The cells may deliver j out of order, which the total order in
          // sort_candidates evens out.
          if (j <= i) continue;
          const Point v{pts[j].x - pts[i].x, pts[j].y - pts[i].y};
          const double d = std::hypot(v.x, v.y);
          // Coincident ends have no direction between them, and dividing by d would fail.
          if (d > gap || d < 1e-9) continue;
          const Point u{v.x / d, v.y / d}, a = dirs[i], b = dirs[j];
          // The first end must head towards the second and the second back towards the first,
          // hence the minus sign. The cross product measures how far the second end lies beside
          // the first one's line.
          if (dot(a, u) >= kGapLimit && -dot(b, u) >= kGapLimit && std::abs(a.x * v.y - a.y * v.x) <= lateral)
            cands.push_back({d, i, j});
        }
      }
  }
  sort_candidates(cands);
  walk(cands, refs.size(), refs, strokes, links);
}

// Applies the links one by one, with a table that tells where each end id lives now. Ids must be
// unique among the ends, or later entries replace earlier ones.
kv::Result<std::vector<TracedStroke>> merge_linked(std::vector<TracedStroke> strokes, const std::vector<Link>& links) {
  std::unordered_map<std::uint64_t, EndRef> table;
  for (std::size_t k = 0; k < strokes.size(); ++k) {
    table[strokes[k].start_id] = {k, true};
    table[strokes[k].end_id] = {k, false};
  }
  std::vector<std::uint8_t> removed(strokes.size(), 0);
  for (const auto& l : links) {
    const auto ia = table.find(l.a), ib = table.find(l.b);
    if (ia == table.end() || ib == table.end()) continue;
    // Copied before the erase calls, which invalidate the iterators. Erased ids make a later link
    // to the same end a no-op.
    const EndRef a = ia->second, b = ib->second;
    table.erase(l.a), table.erase(l.b);
    // Both ends belong to one stroke, possibly one merged earlier, so the link closes it into a
    // loop in place.
    if (a.stroke == b.stroke) {
      auto& s = strokes[a.stroke];
      s.closed = true;
      s.start = s.end = Attachment{};
      continue;
    }
    TracedStroke A = std::move(strokes[a.stroke]), B = std::move(strokes[b.stroke]);
    removed[a.stroke] = removed[b.stroke] = 1;
    TracedStroke m;
    // The linked end of A must come last and that of B first. If A = 1 2 3 is linked at its start
    // and B = 4 5 at its end, the result is 3 2 1 5 4.
    if (a.start) std::reverse(A.points.begin(), A.points.end());
    if (!b.start) std::reverse(B.points.begin(), B.points.end());
    m.points = std::move(A.points);
    m.points.insert(m.points.end(), B.points.begin(), B.points.end());
    // The outer ends keep their attachments and ids, so further links can extend the merged
    // stroke.
    m.start = a.start ? A.end : A.start;
    m.start_id = a.start ? A.end_id : A.start_id;
    m.end = b.start ? B.end : B.start;
    m.end_id = b.start ? B.end_id : B.start_id;
    m.junction_points = std::move(A.junction_points);
    m.junction_points.insert(m.junction_points.end(), B.junction_points.begin(), B.junction_points.end());
    const std::size_t k = strokes.size();
    // The outer ids still point at the two emptied strokes; they must lead to the new one before
    // the next link is looked up.
    table.insert_or_assign(m.start_id, EndRef{k, true});
    table.insert_or_assign(m.end_id, EndRef{k, false});
    strokes.push_back(std::move(m));
    removed.push_back(0);
  }
  // Strokes that were not merged keep their order, and merged ones follow in the order they were
  // made.
  std::vector<TracedStroke> out;
  for (std::size_t k = 0; k < strokes.size(); ++k)
    if (!removed[k]) out.push_back(std::move(strokes[k]));
  // Reached only for empty input, since each merge replaces two strokes with one.
  if (out.empty()) return kv::fail(kNoStroke);
  return out;
}

}  // namespace centerline
