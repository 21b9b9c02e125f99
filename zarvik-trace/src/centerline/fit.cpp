// Strokes to paths: pixel steps, polygon edges or fitted curves, broken into
// separately fitted pieces at junction points; the whole trace and its SVG.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "polyline.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/simplify.h"
#include "zarvik-trace/trace.h"

namespace centerline {
namespace {

// Anchors without handles make every segment a straight line; for a closed subpath the last point
// must not repeat the first.
model::SubPath straight(std::span<const Point> pts, bool closed) {
  model::SubPath sp;
  sp.closed = closed;
  for (const auto& p : pts) sp.anchors.push_back({{p.x, p.y}, std::nullopt, std::nullopt});
  return sp;
}

model::VectorPath one(model::SubPath sp) {
  model::VectorPath vp;
  vp.subpaths.push_back(std::move(sp));
  return vp;
}

// Exact comparison, so a junction point is found only while its coordinates are carried over
// unchanged from the stroke. Rounding or smoothing the points beforehand would lose the breaks.
bool is_junction(Point p, const std::vector<Point>& junctions) {
  return std::any_of(junctions.begin(), junctions.end(), [&](Point j) { return p == j; });
}

}  // namespace

// The returned path has exactly one subpath in the pixel and polygon modes; stroke_to_path reads
// only the first subpath of each piece.
model::VectorPath fit_polyline(std::span<const Point> points, bool closed, const zarvik_trace::TraceOptions& o,
                               double tolerance, const fit::FitParams& params) {
  switch (o.mode) {
    case zarvik_trace::CurveMode::pixel:
      return one(straight(points, closed));
    case zarvik_trace::CurveMode::polygon:
      return one(straight(simplify::douglas_peucker(points, tolerance), closed));
    case zarvik_trace::CurveMode::spline:
      break;
  }
  // An open stroke that simplifies to its two ends is straight within the tolerance, so it becomes
  // one line instead of a fitted curve. Closed strokes skip this test because a line between their
  // ends would lose the loop.
  if (!closed && simplify::douglas_peucker(points, tolerance).size() < 3) {
    if (points.empty()) return one({});
    const Point ends[2] = {points.front(), points.back()};
    return one(straight(ends, false));
  }
  return path::from_bezpath(fit::fit_curves(points, closed, params));
}

// Works in three steps: drop repeated points, split at junctions and fit each piece, then simplify
// if that saves anchors.
model::VectorPath stroke_to_path(const TracedStroke& s, const zarvik_trace::TraceOptions& o, double scale) {
  std::vector<Point> pts;
  for (const auto& p : s.points)
    if (pts.empty() || distance(p, pts.back()) > 1e-9) pts.push_back(p);
  // A closed stroke implies its closing segment, so a last point equal to the first would add a
  // segment of no length.
  if (s.closed && pts.size() > 1 && distance(pts.back(), pts.front()) <= 1e-9) pts.pop_back();

  // Accuracy is in input pixels and the points are in working pixels. Accuracy 6 at scale 2 gives
  // 3; accuracy 0.5 at scale 1 gives 0.5, raised to 1.
  const double tolerance = std::max(1.0, std::min(20.0, std::max(0.0, o.accuracy)) / std::max(scale, 1e-9));
  fit::FitParams params;
  params.tolerance = tolerance;
  params.corner_angle = std::clamp(o.corner_threshold, 0, 180) * 0.017453292519943295;
  params.corner_radius = 4.0;
  params.smoothing = 2;

  bool closed = s.closed, reopened = false;
  if (closed) {
    // A loop through a junction is turned to start there and its first point is repeated at the
    // end, so it can be cut like an open stroke. Points A B J C become J C A B J.
    const auto it = std::find_if(pts.begin(), pts.end(), [&](Point p) { return is_junction(p, s.junction_points); });
    if (it != pts.end()) {
      std::rotate(pts.begin(), it, pts.end());
      pts.push_back(pts.front());
      closed = false, reopened = true;
    }
  }
  std::vector<std::size_t> breaks;
  if (!closed && pts.size() >= 2) {
    // Indices of the piece borders, both ends included. Neighbouring pieces share their border
    // point, so 10 points with a junction at index 4 give 0, 4, 9 and pieces of 5 and 6 points.
    breaks.push_back(0);
    for (std::size_t i = 1; i + 1 < pts.size(); ++i)
      if (is_junction(pts[i], s.junction_points)) breaks.push_back(i);
    breaks.push_back(pts.size() - 1);
  }
  model::VectorPath out;
  if (breaks.size() > 2) {
    model::SubPath joined;
    bool first = true;
    for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
      if (breaks[b] == breaks[b + 1]) continue;
      const auto piece = fit_polyline(std::span(pts).subspan(breaks[b], breaks[b + 1] - breaks[b] + 1), false, o,
                                      tolerance, params);
      if (piece.subpaths.empty() || piece.subpaths[0].anchors.empty()) continue;
      const auto& anchors = piece.subpaths[0].anchors;
      if (first) {
        joined = piece.subpaths[0];
        first = false;
        continue;
      }
      // The shared junction anchor keeps the incoming handle of the earlier piece and takes the
      // outgoing handle of the next. The next piece's own first anchor is then skipped, or the
      // junction would appear twice.
      if (!joined.anchors.empty()) joined.anchors.back().handle_out = anchors.front().handle_out;
      joined.anchors.insert(joined.anchors.end(), anchors.begin() + 1, anchors.end());
    }
    // The repeated start of a reopened loop goes again: its incoming handle moves to the first
    // anchor, which it coincides with, and the subpath closes there.
    if (reopened && joined.anchors.size() > 1) {
      joined.anchors.front().handle_in = joined.anchors.back().handle_in;
      joined.anchors.pop_back();
      joined.closed = true;
    }
    out = one(std::move(joined));
  } else {
    out = fit_polyline(pts, closed, o, tolerance, params);
  }
  return zarvik_trace::simplify_if_smaller(out, o, scale);
}

}  // namespace centerline

namespace zarvik_trace {

CenterlineSvg centerline_svg(const centerline::CenterlineTrace& trace, std::uint32_t w, std::uint32_t h) {
  // Two decimals from integers, so no locale can change the separator.
  const auto hundredths = kv::saturate_round<std::uint64_t>(trace.stroke_width * 100);
  // Even a saturated width has 18 digits before the point, so 22 bytes with the terminator are
  // enough. The %02 keeps the zero in 2.05, which is 205 hundredths.
  char width[48];
  std::snprintf(width, sizeof width, "%llu.%02llu", static_cast<unsigned long long>(hundredths / 100),
                static_cast<unsigned long long>(hundredths % 100));
  CenterlineSvg out;
  out.svg = "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
            "\" height=\"" + std::to_string(h) + "\">\n";
  for (const auto& p : trace.paths) {
    out.svg += "<path d=\"" + path::to_svg_data(p) + "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"" + width +
               "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
    ++out.paths;
    out.nodes += path::anchor_count(p);
  }
  out.svg += "</svg>\n";
  return out;
}

}  // namespace zarvik_trace
