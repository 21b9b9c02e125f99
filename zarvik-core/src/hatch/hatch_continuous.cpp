// The lines pattern chained row by row into long zigzags, with connectors
// admitted only where they stay inside the outline.
#include <algorithm>
#include <cmath>
#include <map>

#include "hatch/hatch_patterns.h"
#include "zarvik-core/base/numeric.h"

namespace hatch {

namespace {

// A hatch line oriented along the hatch direction: start has the smaller projection, which is
// tmin.
struct Segment {
  double tmin = 0;
  curve::Point start, end;
};

struct Candidate {
  double d = 0;
  std::size_t chain = 0, segment = 0;
  bool at_end = false;
};

using Chain = std::vector<curve::Point>;

// The chain must hold at least two points. Chains begin with a segment's two ends and grow by two,
// so its last two points are the segment drawn last.
bool connector_admitted(const Outline& outline, const Chain& chain, const Segment& seg, curve::Point e, double d,
                        double s) {
  // Connectors this short are accepted without sampling the outline.
  if (d <= 0.1 * s) return true;
  const curve::Point l = chain.back(), p2 = chain[chain.size() - 2];
  const curve::Point m = ((l + p2) / 2 + (seg.start + seg.end) / 2) / 2;
  for (double f : {0.1, 0.3, 0.5, 0.7, 0.9}) {
    const curve::Point q = l + f * (e - l);
    const curve::Vec2 towards = m - q;
    const double len = curve::hypot(towards);
    // The samples are moved off the connector by 0.1 * s towards the middle of the two segments,
    // because a connector joining ends on the outline may run along the boundary itself. When the
    // middle is nearer than that, half the way is used, which also avoids dividing by zero.
    const curve::Point test = len > 0.1 * s ? q + towards * (0.1 * s / len) : (q + m) / 2;
    if (!outline.inside(test)) return false;
  }
  return true;
}

}  // namespace

HatchGeometry continuous_pattern(const Outline& outline, const model::HatchMeta& meta) {
  const double radius = std::max(std::hypot(outline.box.width(), outline.box.height()) / 2, kMinSpacing);
  const std::optional<double> spacing = budget_spacing(meta.pattern, meta.spacing, radius);
  if (!spacing) return {};
  const double s = *spacing;
  const curve::Point c = outline.centre();
  const Direction dir = direction_at(meta.angle_deg);

  // An ordered map, since chains grow by visiting the rows in sequence across the hatch direction.
  std::map<std::int64_t, std::vector<Segment>> rows;
  for (const overlay::Polyline& piece : straight_pieces(outline, s, dir)) {
    const curve::Point q0{piece.front().x, piece.front().y}, q1{piece.back().x, piece.back().y};
    const double ta = curve::dot(q0 - c, dir.u), tb = curve::dot(q1 - c, dir.u);
    // The midpoint's distance across the lines in units of s, rounded to absorb small errors: an
    // offset of 14.9 with s = 5 gives 2.98, so row 3.
    const double row = std::round(curve::dot((q0 + q1) / 2 - c, dir.v) / s);
    if (!std::isfinite(row)) continue;
    const bool forward = tb >= ta;
    rows[kv::saturate_cast<std::int64_t>(row)].push_back(
        {std::min(ta, tb), forward ? q0 : q1, forward ? q1 : q0});
  }

  std::vector<Chain> open, finished;
  for (auto& [row_number, segments] : rows) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.tmin < b.tmin; });
    std::vector<Candidate> candidates;
    for (std::size_t ci = 0; ci < open.size(); ++ci) {
      const curve::Point l = open[ci].back();
      for (std::size_t si = 0; si < segments.size(); ++si) {
        for (bool at_end : {false, true}) {
          const curve::Point e = at_end ? segments[si].end : segments[si].start;
          const double d = curve::distance(e, l);
          // Also bounds the reach over empty rows, as the next row in the map need not be
          // adjacent. The negated form rejects NaN.
          if (!(d <= 6 * s)) continue;
          if (connector_admitted(outline, open[ci], segments[si], e, d, s)) candidates.push_back({d, ci, si, at_end});
        }
      }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
    std::vector<bool> used(segments.size(), false), extended(open.size(), false);
    std::vector<Chain> next;
    // Greedy, shortest connector first. A chain takes at most one segment per row and a segment
    // joins at most one chain.
    for (const Candidate& cand : candidates) {
      if (used[cand.segment] || extended[cand.chain]) continue;
      const Segment& seg = segments[cand.segment];
      Chain& chain = open[cand.chain];
      // The end nearest the connector comes first, so entering at the end runs the segment
      // backwards and produces the zigzag.
      chain.push_back(cand.at_end ? seg.end : seg.start);
      chain.push_back(cand.at_end ? seg.start : seg.end);
      used[cand.segment] = true;
      extended[cand.chain] = true;
      // Leaves open[cand.chain] moved from; extended keeps it from being read again, both here and
      // when the chains are sorted out below.
      next.push_back(std::move(chain));
    }
    // A chain that found no segment in this row is closed for good and cannot resume further on.
    for (std::size_t ci = 0; ci < open.size(); ++ci)
      if (!extended[ci]) finished.push_back(std::move(open[ci]));
    // Unclaimed segments start new chains, so every segment is drawn exactly once.
    for (std::size_t si = 0; si < segments.size(); ++si)
      if (!used[si]) next.push_back({segments[si].start, segments[si].end});
    open = std::move(next);
  }
  for (Chain& chain : open) finished.push_back(std::move(chain));

  HatchGeometry out;
  out.reserve(finished.size());
  for (const Chain& chain : finished) {
    model::SubPath sub;
    for (const curve::Point& p : chain) sub.anchors.push_back({{p.x, p.y}, std::nullopt, std::nullopt});
    out.push_back(std::move(sub));
  }
  return out;
}

}  // namespace hatch
