/*
 * Turns paths into straight chords and cuts them into dashes. Flattening, polyline building and
 * subpath splitting share walk, which tracks the current and start points and reports moves,
 * segments and closes to callbacks, so they agree on where a subpath begins. The chord count of a
 * segment comes from a bound on its second derivative, and the points sit at even parameter steps.
 * Dashing splits the path, measures the segments, then steps an on/off pattern along their arc
 * lengths, starting afresh for each subpath.
 */
#include "zarvik-core/geom/curve_flatten.h"

#include "zarvik-core/base/numeric.h"

#include <algorithm>
#include <cmath>

namespace curve {

// A chord over a parameter step of 1/n strays from the curve by at most max|B''| / (8 n^2);
// solving for n gives the count. A quad (0,0), (50,100), (100,0) has |B''| = 400, so tolerance
// 0.25 gives sqrt(200) = 14.1, hence 15 chords.
int flatten_count(const PathSeg& seg, double tolerance) {
  double second;  // the largest |B''| over [0, 1]
  switch (seg.kind) {
    case SegKind::line: return 1;
    case SegKind::quad: second = 2 * hypot(seg.p[0] - seg.p[1] * 2.0 + seg.p[2]); break;
    case SegKind::cubic:
    default:
      // B'' of a cubic runs linearly between these two vectors, so its length peaks at one end.
      second = 6 * std::max(hypot(seg.p[0] - seg.p[1] * 2.0 + seg.p[2]), hypot(seg.p[1] - seg.p[2] * 2.0 + seg.p[3]));
      break;
  }
  // Written as a negation so that a NaN tolerance lands here too, along with zero and negative
  // ones.
  if (!(tolerance > 0)) return second > 0 ? kMaxFlattenChords : 1;
  double n = std::ceil(std::sqrt(second / (8 * tolerance)));
  // A curve with no second derivative computes 0, and the clamp lifts it to one chord.
  return std::clamp(kv::saturate_cast<int>(n), 1, kMaxFlattenChords);
}

// Leaves out the start point, which the caller must already have placed. Appends exactly
// flatten_count points, the number flatten reserves for.
void flatten_append(const PathSeg& seg, double tolerance, std::vector<Point>& out) {
  int n = flatten_count(seg, tolerance);
  if (seg.kind == SegKind::cubic) {
    CubicBez c = seg.to_cubic();
    for (int i = 1; i < n; ++i) out.push_back(curve::eval(c, static_cast<double>(i) / n));
  } else {
    for (int i = 1; i < n; ++i) out.push_back(curve::eval(seg, static_cast<double>(i) / n));
  }
  // The stored end point, not an evaluated one, so neighbouring segments meet without a rounding
  // gap.
  out.push_back(seg.end());
}

namespace {

// Walks subpaths the way the segment reader does, handing each drawing
// element its segment.
template <class OnMove, class OnSeg, class OnClose>
void walk(const BezPath& path, OnMove&& on_move, OnSeg&& on_seg, OnClose&& on_close) {
  bool started = false, closed = false;
  Point start, last;
  for (const PathEl& el : path.els) {
    switch (el.kind) {
      case ElKind::move_to:
        start = last = el.p[0];
        started = true;
        closed = false;
        on_move(start);
        break;
      case ElKind::line_to:
      case ElKind::quad_to:
      case ElKind::curve_to: {
        // Drawing before the first move_to has no start point and is dropped.
        if (!started) break;
        // Drawing straight after a close opens a new subpath at the old start, where last already
        // stands. Without this move the callbacks would add to the closed subpath.
        if (closed) {
          on_move(start);
          closed = false;
        }
        PathSeg s = el.kind == ElKind::line_to   ? PathSeg::of(Line{last, el.p[0]})
                    : el.kind == ElKind::quad_to ? PathSeg::of(QuadBez{last, el.p[0], el.p[1]})
                                                 : PathSeg::of(CubicBez{last, el.p[0], el.p[1], el.p[2]});
        on_seg(s);
        last = s.end();
        break;
      }
      case ElKind::close:
        if (!started || closed) break;
        // The callback gets last before it is reset, so it can tell whether a closing line has any
        // length.
        on_close(last, start);
        last = start;
        closed = true;
        break;
    }
  }
}

}  // namespace

BezPath flatten(const BezPath& path, double tolerance) {
  // Counting first saves the reallocations of a large output.
  std::size_t total = 0;
  // The counts must mirror what the second walk emits: one element per move, one per chord and one
  // per close.
  walk(
      path, [&](Point) { ++total; }, [&](const PathSeg& s) { total += static_cast<std::size_t>(flatten_count(s, tolerance)); },
      [&](Point, Point) { ++total; });
  BezPath out;
  out.els.reserve(total);
  std::vector<Point> pts;
  walk(
      path, [&](Point p) { out.move_to(p); },
      [&](const PathSeg& s) {
        pts.clear();
        flatten_append(s, tolerance, pts);
        for (Point p : pts) out.line_to(p);
      },
      [&](Point, Point) { out.close_path(); });
  return out;
}

// walk reports a move before any segment or close, so out.back() exists in those callbacks. The
// closing edge is carried by the flag; no point is added for it.
std::vector<Polyline> flatten_polylines(const BezPath& path, double tolerance) {
  std::vector<Polyline> out;
  walk(
      path, [&](Point p) { out.push_back(Polyline{{p}, false}); },
      [&](const PathSeg& s) { flatten_append(s, tolerance, out.back().points); },
      [&](Point, Point) { out.back().closed = true; });
  return out;
}

// ---- Dashing ----

namespace {

struct Subpath {
  std::vector<PathSeg> segs;
  Point start;
  bool closed = false;
};

std::vector<Subpath> split_subpaths(const BezPath& path) {
  std::vector<Subpath> subs;
  walk(
      path,
      [&](Point p) {
        Subpath s;
        s.start = p;
        subs.push_back(s);
      },
      [&](const PathSeg& s) { subs.back().segs.push_back(s); },
      [&](Point last, Point start) {
        // The closing edge becomes a real segment so that dashes run along it. It is left out when
        // the subpath already ended at its start.
        if (!(last == start)) subs.back().segs.push_back(PathSeg::of(Line{last, start}));
        subs.back().closed = true;
      });
  return subs;
}

// The state of the dash pattern: remaining is what is left of entry index, and on tells dash from
// gap. Since on flips at each step, the list needs an even length for entries to keep their role
// on every round.
struct Pattern {
  std::vector<double> lengths;
  std::size_t index = 0;
  double remaining = 0;
  bool on = true;

  void advance() {
    index = (index + 1) % lengths.size();
    remaining = lengths[index];
    on = !on;
  }
};

// Needs a positive period. With lengths {10, 5}, offset 12 uses up the dash and 2 of the gap,
// leaving 3 of the gap; offset -3 wraps to 12 and gives the same state.
Pattern start_pattern(const std::vector<double>& lengths, double offset) {
  Pattern p;
  p.lengths = lengths;
  p.remaining = lengths[0];
  double period = 0;
  for (double l : lengths) period += l;
  double phase = std::isfinite(offset) ? std::fmod(offset, period) : 0.0;
  if (phase < 0) phase += period;
  // The phase > 0 test keeps a zero-length first entry in place when there is no offset left.
  while (phase > 0 && phase >= p.remaining) {
    phase -= p.remaining;
    p.advance();
  }
  p.remaining -= phase;
  return p;
}

}  // namespace

// An unusable pattern (empty, negative, not finite or summing to zero) returns the path undashed,
// while one needing too many dashes returns an empty path.
BezPath dash(const BezPath& path, std::span<const double> lengths, double offset, double accuracy) {
  double period = 0;
  for (double l : lengths) {
    if (!(l >= 0) || !std::isfinite(l)) return path;
    period += l;
  }
  if (!(period > 0) || !std::isfinite(period)) return path;
  std::vector<double> pattern(lengths.begin(), lengths.end());
  // An odd list is repeated so dashes and gaps swap on the second copy: {5} becomes {5, 5}.
  if (pattern.size() % 2 == 1) pattern.insert(pattern.end(), lengths.begin(), lengths.end());

  std::vector<Subpath> subs = split_subpaths(path);
  // Lengths first, so that a pattern far too fine for the path is refused
  // before any dash is cut.
  std::vector<std::vector<double>> lengths_of(subs.size());
  double periods = 0;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    double len = 0;
    for (const PathSeg& seg : subs[i].segs) {
      lengths_of[i].push_back(arclen(seg, accuracy));
      len += lengths_of[i].back();
    }
    periods += std::ceil(len / period) + 1;
  }
  // Compared as doubles, so a huge count cannot overflow an integer, and negated so that NaN is
  // refused as well.
  if (!(periods * static_cast<double>(pattern.size() / 2) <= static_cast<double>(kMaxDashes))) return BezPath{};

  BezPath out;
  for (std::size_t si = 0; si < subs.size(); ++si) {
    const Subpath& sub = subs[si];
    Pattern pat = start_pattern(pattern, offset);
    bool on_at_start = pat.on;
    std::vector<BezPath> pieces;
    BezPath current;
    bool drawing = false;
    int toggles = 0;
    auto begin_piece = [&](Point at) {
      current = BezPath{};
      current.move_to(at);
      drawing = true;
    };
    auto end_piece = [&] {
      // A dash that only begins at the very end covers nothing.
      if (drawing && current.size() > 1) pieces.push_back(std::move(current));
      current = BezPath{};
      drawing = false;
    };
    if (pat.on) begin_piece(sub.start);
    for (std::size_t k = 0; k < sub.segs.size(); ++k) {
      const PathSeg& seg = sub.segs[k];
      double len = lengths_of[si][k];
      double pos = 0;
      double t_pos = 0;
      // With {4, 2} on a segment of length 10 the cuts fall at 4, 6 and 10. A boundary exactly at
      // the segment's end is taken here, so the next segment starts in the new state.
      while (pat.remaining <= len - pos) {
        double cut = pos + pat.remaining;
        // Exactly 1 at the end, because the test after the loop uses t_pos < 1 to decide whether a
        // rest is still to be drawn.
        double t_cut = cut >= len ? 1.0 : inv_arclen(seg, cut, accuracy);
        if (pat.on) {
          current.push(subsegment(seg, t_pos, t_cut).as_element());
          end_piece();
        } else {
          begin_piece(eval(seg, t_cut));
        }
        pat.advance();
        ++toggles;
        pos = cut;
        t_pos = t_cut;
      }
      // The dash carries on into the next segment within the same piece, so it bends round the
      // corner unbroken.
      if (pat.on && t_pos < 1) current.push(subsegment(seg, t_pos, 1).as_element());
      pat.remaining -= len - pos;
    }
    // Read before end_piece clears the flag.
    bool on_at_end = drawing;
    if (sub.closed && on_at_start && toggles == 0) {
      // Never interrupted: the subpath as drawn, still closed.
      current.close_path();
      pieces.push_back(std::move(current));
      drawing = false;
    } else if (sub.closed && on_at_start && on_at_end && !pieces.empty()) {
      // The last dash runs through the start into the first.
      BezPath joined = std::move(current);
      // Skips the first piece's move_to, since the last dash already ends at that point.
      joined.els.insert(joined.els.end(), pieces.front().els.begin() + 1, pieces.front().els.end());
      pieces.front() = std::move(joined);
      drawing = false;
    } else {
      end_piece();
    }
    for (const BezPath& p : pieces) out.append(p);
  }
  return out;
}

}  // namespace curve
