#pragma once
// Centre-line tracing of line drawings: single strokes along the middle of
// each drawn line instead of outlines around it. The stages follow the data:
// ink mask, skeleton and raw strokes, end refinement, linking and merging,
// fitting. Geometry works on the mask padded by one paper cell on each side,
// so a cell in column c and row k has the point (c - 0.5, k - 0.5).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/fit.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-trace/image.h"
#include "zarvik-trace/masks.h"
#include "zarvik-trace/options.h"

namespace centerline {

using curve::Point;

// A padded (w + 2) x (h + 2) plane of 0 (paper) and 1 (ink).
struct Plane {
  std::uint64_t w = 0;  // padded width
  std::uint64_t h = 0;  // padded height
  zarvik_trace::Mask cells;
};

enum class Attach : std::uint64_t { free = 0, junction = 1, snapped = 2 };

struct Attachment {
  Attach kind = Attach::free;
  std::uint64_t cluster = 0;
};

struct TracedStroke {
  Attachment start;
  Attachment end;
  std::vector<Point> points;
  // Where fitting breaks the stroke into separate pieces (corners).
  std::vector<Point> junction_points;
  std::uint64_t start_id = 0;
  std::uint64_t end_id = 0;
  bool closed = false;
};

struct NodeCluster {
  Point centroid;
  bool junction = false;
};

struct RawStrokes {
  std::vector<TracedStroke> strokes;
  std::vector<NodeCluster> clusters;
};

struct Link {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  bool operator==(const Link&) const = default;
};

struct CenterlineTrace {
  std::vector<model::VectorPath> paths;
  double stroke_width = 1;
};

inline constexpr const char* kNoInk =
    "found no lines to trace (try a higher Ink cutoff, or Black & white for solid artwork)";
inline constexpr const char* kNoStroke = "found no lines to trace (try a higher Ink cutoff or a lower Filter speckle)";

// Sliding maximum over [i - radius, i + radius], edges replicated; the cost
// per sample does not depend on the radius. `out` receives signal.size() bytes.
void running_max(std::span<const std::uint8_t> signal, std::uint64_t radius, std::vector<std::uint8_t>& scratch,
                 std::vector<std::uint8_t>& out);
// clamp(long side / 40, 8, 200) in integer division.
std::uint64_t window_radius(std::uint32_t w, std::uint32_t h);
// Speck side: round(factor x min(filterSpeckle, 16)), 0 for negative or NaN.
std::uint64_t speck_size(double factor, std::uint64_t filter_speckle);
// The padded ink mask with lighting evened out, or kNoInk.
kv::Result<Plane> ink_mask(const image::Raster& r, std::uint8_t threshold, std::uint64_t speck);

// Zhang-Suen thinning in place.
void thin(Plane& p);
// max(2 v - 1, 1) for v the median distance of the skeleton cells.
double stroke_width(const Plane& skeleton, const std::vector<float>& distance);
RawStrokes trace_strokes(const Plane& skeleton);
void prune_strokes(std::vector<TracedStroke>& strokes, double speck, double spur_length);

Point point_at_length(std::span<const Point> points, bool from_start, double distance);
// Outward unit direction at one end, measured over max(2 w, 6).
Point end_direction(const TracedStroke& s, bool start, double w);
void refine_junctions(std::vector<TracedStroke>& strokes, const std::vector<NodeCluster>& clusters, double w);
void straighten_junction_ends(std::vector<TracedStroke>& strokes, double w);
void extend_free_ends(std::vector<TracedStroke>& strokes, double w);
void snap_free_ends(std::vector<TracedStroke>& strokes, double w);

std::vector<Link> pair_at_junctions(const std::vector<TracedStroke>& strokes, std::uint64_t cluster_count, double w);
// Appends gap links; join_gaps is in input pixels, scale input over working.
void join_gaps(const std::vector<TracedStroke>& strokes, double join_gaps, double scale, double w,
               std::vector<Link>& links);
// The merged strokes, or kNoStroke when none is left.
kv::Result<std::vector<TracedStroke>> merge_linked(std::vector<TracedStroke> strokes, const std::vector<Link>& links);

model::VectorPath fit_polyline(std::span<const Point> points, bool closed, const zarvik_trace::TraceOptions& o,
                               double tolerance, const fit::FitParams& params);
model::VectorPath stroke_to_path(const TracedStroke& s, const zarvik_trace::TraceOptions& o, double scale);

// The whole trace of a working raster; f is the enlargement factor, s the
// input long side over the working long side.
kv::Result<CenterlineTrace> trace_centerline(const image::Raster& r, const zarvik_trace::TraceOptions& o, double f,
                                             double s);

}  // namespace centerline

namespace zarvik_trace {

struct CenterlineSvg {
  std::string svg;
  std::uint64_t paths = 0;
  std::uint64_t nodes = 0;
};

// Unfilled black strokes at the working size w x h.
CenterlineSvg centerline_svg(const centerline::CenterlineTrace& trace, std::uint32_t w, std::uint32_t h);

}  // namespace zarvik_trace
