#pragma once
// Curves turned into straight pieces: flattening to an accuracy and dashing
// by lengths.
#include "zarvik-core/geom/curve.h"

#include <span>
#include <vector>

namespace curve {

// More chords than this per element are never made: a tolerance of zero, or
// a huge curve, then gets this many chords instead of hanging.
inline constexpr int kMaxFlattenChords = 1 << 16;

// Chords needed so that every point of the curve lies within `tolerance` of
// the polyline through the curve at parameters i / n, and back. The bound is
// the interpolation error |B''|max / (8 n^2); B'' of a cubic is linear, so
// its largest size is at an end.
int flatten_count(const PathSeg& seg, double tolerance);

// Appends the chord ends of one segment after its start; the last point is
// exactly the segment's end.
void flatten_append(const PathSeg& seg, double tolerance, std::vector<Point>& out);

// The path with every curve replaced by line-tos within `tolerance`; move-to
// and close elements stay. Drawing after a close without a move-to gets an
// explicit move-to the subpath start.
BezPath flatten(const BezPath& path, double tolerance);

// One subpath as points: its move-to point and every chord end. A close is
// the flag; its implied line is not repeated as a point.
struct Polyline {
  std::vector<Point> points;
  bool closed = false;
};
std::vector<Polyline> flatten_polylines(const BezPath& path, double tolerance);

// The dashes of a path: lengths alternately drawn and skipped, starting with
// a drawn one `offset` into the pattern, each subpath dashed on its own with
// the pattern restarted. Every dash is one subpath (a move-to and the cut
// segments it covers). On a closed subpath that is drawn at both its start
// and its end, the last dash runs on through the start into the first dash
// and that joined dash comes first; one drawn without a gap stays closed.
//
// The pattern must be finite, non-negative and have a positive sum; any
// other pattern leaves the path as it is. An odd pattern counts twice over
// (a dash length is alternately drawn and skipped). Curves are cut at arc
// lengths within `accuracy`. A path that would take more than about
// kMaxDashes dashes gives an empty path (checked before any cutting).
inline constexpr std::size_t kMaxDashes = 1 << 20;
BezPath dash(const BezPath& path, std::span<const double> lengths, double offset, double accuracy);

}  // namespace curve
