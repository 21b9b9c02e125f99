/*
 * Combines the filled areas of two paths by union, intersection, subtraction or exclusion, and
 * returns the outline of the result. apply turns both paths into closed loops, finds where
 * segments of one meet segments of the other, and cuts them at those parameters. A piece survives
 * only if the result lies on exactly one side of it, judged by non-zero winding in the original
 * paths. Survivors are turned to have the result on the same side, and chain joins them end to
 * start into closed subpaths. Crossings are sought only between the two paths, not within one.
 */
#include "zarvik-core/geom/curve_boolean.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zarvik-core/geom/curve_flatten.h"

namespace curve_boolean {
namespace {

using curve::PathSeg;
using curve::Point;

// Crossings are refined until both parts lie within this box size.
constexpr double kRefine = 1e-10;
// Halving a parameter range 60 times takes it below the spacing of doubles near 1, so this ends
// the search where rounding keeps the boxes from shrinking to kRefine.
constexpr int kMaxDepth = 60;
// Two parameters this close on one segment are one split.
constexpr double kSameParam = 1e-9;
// Pieces end to end within this distance chain up.
constexpr double kChain = 1e-6;

using Loop = std::vector<PathSeg>;

// Splits the path wherever a segment doesn't begin exactly where the previous one ended, and adds
// the closing line that a fill implies. The loops need that line as a real segment so that it can
// be cut and kept like the others.
std::vector<Loop> loops_of(const curve::BezPath& path) {
  std::vector<Loop> out;
  bool open = false;
  Point start, last;
  auto finish = [&] {
    if (!open) return;
    if (!out.back().empty() && !(last == start)) out.back().push_back(PathSeg::of(curve::Line{last, start}));
    if (out.back().empty()) out.pop_back();
    open = false;
  };
  curve::for_each_segment(path, [&](const PathSeg& s) {
    if (!open || !(s.start() == last)) {
      finish();
      out.emplace_back();
      open = true;
      start = s.start();
    }
    out.back().push_back(s);
    last = s.end();
  });
  finish();
  return out;
}

// Touching boxes count as meeting. Horizontal and vertical lines have boxes with no thickness and
// would otherwise be missed.
bool boxes_meet(const curve::Rect& a, const curve::Rect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

double box_size(const curve::Rect& r) { return std::max(r.x1 - r.x0, r.y1 - r.y0); }

void crossings(const curve::CubicBez& a, double a0, double a1, const curve::CubicBez& b, double b0, double b1,
               int depth, std::vector<double>& ta, std::vector<double>& tb) {
  const curve::Rect ra = curve::bounding_box(a), rb = curve::bounding_box(b);
  if (!boxes_meet(ra, rb)) return;
  if ((box_size(ra) < kRefine && box_size(rb) < kRefine) || depth >= kMaxDepth) {
    ta.push_back((a0 + a1) / 2);
    tb.push_back((b0 + b1) / 2);
    return;
  }
  const double am = (a0 + a1) / 2, bm = (b0 + b1) / 2;
  const auto [a_lo, a_hi] = curve::subdivide(a);
  // Once b's part is small enough only a's part is halved, which gives two calls instead of four.
  if (box_size(rb) < kRefine) {
    crossings(a_lo, a0, am, b, b0, b1, depth + 1, ta, tb);
    crossings(a_hi, am, a1, b, b0, b1, depth + 1, ta, tb);
    return;
  }
  const auto [b_lo, b_hi] = curve::subdivide(b);
  crossings(a_lo, a0, am, b_lo, b0, bm, depth + 1, ta, tb);
  crossings(a_lo, a0, am, b_hi, bm, b1, depth + 1, ta, tb);
  crossings(a_hi, am, a1, b_lo, b0, bm, depth + 1, ta, tb);
  crossings(a_hi, am, a1, b_hi, bm, b1, depth + 1, ta, tb);
}

// Where two segments cross, as parameters on each.
void segment_crossings(const PathSeg& a, const PathSeg& b, std::vector<double>& ta, std::vector<double>& tb) {
  if (!boxes_meet(curve::bounding_box(a), curve::bounding_box(b))) return;
  if (a.kind == curve::SegKind::line && b.kind == curve::SegKind::line) {
    const curve::Vec2 d1 = a.p[1] - a.p[0], d2 = b.p[1] - b.p[0], w = b.p[0] - a.p[0];
    const double det = curve::cross(d1, d2);
    // A cross product near zero means parallel lines. The next test divides out the length of d1,
    // so it compares the distance of b's start from a's line with 1e-9; lines further apart share
    // nothing.
    if (std::fabs(det) < 1e-12 * std::max(1.0, curve::dot(d1, d1) * curve::dot(d2, d2))) {
      // Collinear overlap: split each at the other's ends that lie on it.
      if (std::fabs(curve::cross(d1, w)) > 1e-9 * std::sqrt(curve::dot(d1, d1))) return;
      const double l1 = curve::dot(d1, d1), l2 = curve::dot(d2, d2);
      if (!(l1 > 0) || !(l2 > 0)) return;
      // For a from x = 0 to 4 and b from 2 to 6, b's start gives t = 0.5 on a and its end 1.5,
      // which is rejected. On b, a's end gives 0.5 and its start -0.5. Both are then cut so that
      // the shared stretch is a piece of its own.
      for (const Point& p : {b.p[0], b.p[1]}) {
        const double t = curve::dot(p - a.p[0], d1) / l1;
        if (t > 0 && t < 1) ta.push_back(t);
      }
      for (const Point& p : {a.p[0], a.p[1]}) {
        const double t = curve::dot(p - b.p[0], d2) / l2;
        if (t > 0 && t < 1) tb.push_back(t);
      }
      return;
    }
    // Solves a.p[0] + s d1 = b.p[0] + t d2. For a from (0, 0) to (4, 0) and b from (1, -1) to (1,
    // 1), det is 8, s = 2 / 8 = 0.25 and t = 4 / 8 = 0.5. Hits on the ends are accepted here, as
    // cut() ignores splits that close to 0 or 1.
    const double s = curve::cross(w, d2) / det, t = curve::cross(w, d1) / det;
    if (s >= 0 && s <= 1 && t >= 0 && t <= 1) {
      ta.push_back(s);
      tb.push_back(t);
    }
    return;
  }
  crossings(a.to_cubic(), 0, 1, b.to_cubic(), 0, 1, 0, ta, tb);
}

// The origin is kept so that a stretch found on both outlines can be dropped from one of them.
struct Piece {
  PathSeg seg;
  bool from_b = false;
};

// Each segment of the loops cut at its split parameters.
void cut(const std::vector<Loop>& loops, const std::vector<std::vector<std::vector<double>>>& splits, bool from_b,
         std::vector<Piece>& out) {
  for (std::size_t l = 0; l < loops.size(); ++l)
    for (std::size_t s = 0; s < loops[l].size(); ++s) {
      std::vector<double> ts = splits[l][s];
      std::sort(ts.begin(), ts.end());
      // Begins at 0 so that the spacing test also drops splits at the segment's start. The splits
      // 0.5, 0.5 + 1e-12 and 1 leave 0, 0.5, 1, which makes two pieces.
      std::vector<double> at{0.0};
      for (double t : ts)
        if (t - at.back() > kSameParam && t < 1 - kSameParam) at.push_back(t);
      at.push_back(1.0);
      for (std::size_t k = 0; k + 1 < at.size(); ++k) {
        // A segment without splits is copied unchanged, so it picks up no rounding.
        PathSeg part = (at.size() == 2) ? loops[l][s] : curve::subsegment(loops[l][s], at[k], at[k + 1]);
        out.push_back({part, from_b});
      }
    }
}

bool member(Op op, bool in_a, bool in_b) {
  switch (op) {
    case Op::unite: return in_a || in_b;
    case Op::intersect: return in_a && in_b;
    case Op::subtract: return in_a && !in_b;
    case Op::exclude: return in_a != in_b;
  }
  return false;
}

double gap(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether p lies on the outline (within eps).
bool on_outline(const std::vector<Loop>& loops, Point p, double eps) {
  for (const Loop& loop : loops)
    for (const PathSeg& s : loop) {
      // The box, widened by eps, rules out far segments before the costlier nearest-point search.
      curve::Rect r = curve::bounding_box(s);
      if (p.x < r.x0 - eps || p.x > r.x1 + eps || p.y < r.y0 - eps || p.y > r.y1 + eps) continue;
      if (curve::nearest(s, p).distance_sq <= eps * eps) return true;
    }
  return false;
}

// Starts from an unused piece and repeatedly takes the closest unused piece that begins where the
// last one ended. Only starts are compared with ends, so the pieces must already run in a
// consistent direction.
curve::BezPath chain(std::vector<PathSeg> pieces) {
  curve::BezPath out;
  std::vector<bool> used(pieces.size(), false);
  for (std::size_t first = 0; first < pieces.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    const Point start = pieces[first].start();
    std::vector<PathSeg> loop{pieces[first]};
    for (;;) {
      const Point end = loop.back().end();
      // A single piece isn't tested here. If no follower is found, the check after this loop keeps
      // it only when its own ends meet, as a closed cubic's do.
      if (loop.size() > 1 && gap(end, start) <= kChain) break;
      std::size_t best = pieces.size();
      double best_d = kChain;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (used[i]) continue;
        const double d = gap(pieces[i].start(), end);
        if (d <= best_d) best = i, best_d = d;
        if (d == 0) break;
      }
      if (best == pieces.size()) break;
      used[best] = true;
      loop.push_back(pieces[best]);
    }
    if (loop.size() == 1 && gap(loop[0].end(), start) > kChain) continue;  // a stray piece
    out.move_to(start);
    for (std::size_t i = 0; i < loop.size(); ++i) {
      PathSeg s = loop[i];
      // Ends meet exactly: each piece ends where the next begins.
      const Point to = (i + 1 < loop.size()) ? loop[i + 1].start() : start;
      switch (s.kind) {
        case curve::SegKind::line: s.p[1] = to; break;
        case curve::SegKind::quad: s.p[2] = to; break;
        case curve::SegKind::cubic: s.p[3] = to; break;
      }
      if (i + 1 == loop.size() && s.kind == curve::SegKind::line) break;  // the close draws it
      out.push(s.as_element());
    }
    out.close_path();
  }
  return out;
}

}  // namespace

curve::BezPath apply(const curve::BezPath& a, const curve::BezPath& b, Op op) {
  const std::vector<Loop> la = loops_of(a), lb = loops_of(b);
  auto empty_splits = [](const std::vector<Loop>& loops) {
    std::vector<std::vector<std::vector<double>>> s(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i) s[i].resize(loops[i].size());
    return s;
  };
  auto sa = empty_splits(la), sb = empty_splits(lb);
  // Every segment of a is tried against every one of b, and a crossing is recorded on both, so
  // that the two outlines are cut at matching places.
  for (std::size_t i = 0; i < la.size(); ++i)
    for (std::size_t j = 0; j < la[i].size(); ++j)
      for (std::size_t k = 0; k < lb.size(); ++k)
        for (std::size_t m = 0; m < lb[k].size(); ++m)
          segment_crossings(la[i][j], lb[k][m], sa[i][j], sb[k][m]);
  std::vector<Piece> pieces;
  cut(la, sa, false, pieces);
  cut(lb, sb, true, pieces);

  // The side test's step: small against the drawing, above rounding.
  double extent = 1.0;
  if (auto box = curve::bounding_box(a)) extent = std::max({extent, box->x1 - box->x0, box->y1 - box->y0});
  if (auto box = curve::bounding_box(b)) extent = std::max({extent, box->x1 - box->x0, box->y1 - box->y0});
  // For a drawing 200 units wide eps is 2e-5, so the side points below lie 2e-4 from the piece and
  // outlines within 2e-3 count as shared.
  const double eps = extent * 1e-7;

  const curve::WindingIndex wa = curve::winding_index(a), wb = curve::winding_index(b);
  std::vector<PathSeg> kept;
  for (const Piece& p : pieces) {
    // One sample in the middle speaks for the whole piece, because the cuts were made where the
    // other outline meets it.
    const Point mid = curve::eval(p.seg, 0.5);
    curve::Vec2 d = curve::deriv(p.seg, 0.5);
    const double len = std::hypot(d.x, d.y);
    // Without a direction there is no normal to step along, so the piece is left out.
    if (!(len > 0)) continue;
    const curve::Vec2 n{-d.y / len * eps * 10, d.x / len * eps * 10};
    const Point left = mid + n, right = mid - n;
    const bool l = member(op, curve::winding(wa, left) != 0, curve::winding(wb, left) != 0);
    const bool r = member(op, curve::winding(wa, right) != 0, curve::winding(wb, right) != 0);
    // With the result on both sides or on neither, the piece is not part of its boundary.
    if (l == r) continue;
    // A stretch both outlines share is kept once, from a.
    if (p.from_b && on_outline(la, mid, eps * 100)) continue;
    // Pieces with the result on the right are reversed so that it lies on the left throughout.
    // This is what lets chain() join ends to starts, even where a piece of b bounds a subtraction
    // from its inner side.
    kept.push_back(l ? p.seg : curve::reversed(p.seg));
  }
  return chain(std::move(kept));
}

curve::BezPath flattened(const curve::BezPath& path, double tolerance) { return curve::flatten(path, tolerance); }

}  // namespace curve_boolean
