#pragma once
// The steps the hatch patterns share: the outline an object is filled in,
// the inside test, snapping of polylines to the overlay grid, the clip, the
// spacing budget of the line patterns and the wave pieces. Public so that
// their callers' tests can reach them; hatch.h is the entry.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/geometry.h"
#include "zarvik-core/hatch/hatch_settings.h"
#include "zarvik-core/geom/overlay.h"

namespace hatch {

// Point budget of the line patterns and its growth rule.
inline constexpr std::uint64_t kPointBudget = 60001;
inline constexpr double kBudgetGrowth = 1.25;
inline constexpr int kBudgetChecks = 256;
inline constexpr double kMinSpacing = 0.05;
inline constexpr double kSnapGrid = 1e-4;
inline constexpr double kDegToRad = 0.017453292519943295;

// Winding of a curve path around points, answered from horizontal bands:
// each band keeps the segments whose vertical extent reaches it, and every
// run of segments that lies wholly above or below the band is replaced by
// one line between the run's ends. Such runs add nothing to a horizontal
// ray's count, so the answer equals curve::winding on the whole path.
class WindingIndex {
 public:
  explicit WindingIndex(const curve::BezPath& path);
  int winding(curve::Point p) const;
  bool inside(double x, double y) const { return winding({x, y}) != 0; }

 private:
  double y0_ = 0, band_height_ = 1;
  std::vector<curve::BezPath> bands_;
};

// Everything the patterns need to know about the object being filled.
struct Outline {
  curve::BezPath world;                // geometry with the transform applied
  curve::Rect box;                     // exact bounds of `world`
  std::vector<overlay::Shape> shapes;  // the clipping region
  WindingIndex index;                  // non-zero winding of `world`
  bool inside(double x, double y) const { return index.inside(x, y); }
  bool inside(curve::Point p) const { return index.inside(p.x, p.y); }
  curve::Point centre() const { return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2}; }
};

// None when the path has no finite bounds or no closed area to fill.
std::optional<Outline> make_outline(curve::BezPath world);

// Outline::inside for callers that ask millions of times (the cellular
// pattern's seeding and relaxation). The box is cut into a grid; a cell that
// no segment's bounds come near has one winding number throughout, and the
// winding test is exact away from the segments, so the first answer in such
// a cell stands for every later point in it. Other points ask the outline.
// Not for sharing between threads: answers are remembered as they come.
class InsideGrid {
 public:
  explicit InsideGrid(const Outline& outline);
  bool inside(double x, double y);

 private:
  const Outline* outline_;
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, cell_w_ = 1, cell_h_ = 1;
  std::size_t nx_ = 0, ny_ = 0;
  std::vector<std::int8_t> cells_;  // kNear, kUnknown, or the remembered answer
};

// Points snapped to the 1e-4 grid (halves away from zero) with exact repeats
// dropped; none when a point is not finite or fewer than two points remain.
std::optional<overlay::Polyline> push_snapped_vec(curve::Point a, curve::Point b);
std::optional<overlay::Polyline> push_snapped_iter(std::vector<curve::Point>&& points);
std::optional<overlay::Polyline> push_snapped_slice(std::span<const curve::Point> points);

// The parts of the polylines inside the outline, pieces of fewer than two
// points dropped.
std::vector<overlay::Polyline> clip_to_outline(const std::vector<overlay::Polyline>& lines,
                                               const Outline& outline);

// Open subpath of handle-less anchors through the points.
model::SubPath open_subpath(std::span<const overlay::Point> points);

// The spacing the line patterns are built with: max(spacing, 0.05), grown
// by 1.25 until directions x lines x points per line fall below the budget.
// None when 256 checks all fail (only for worlds beyond ~1e28 units).
std::optional<double> budget_spacing(model::HatchPattern pattern, double spacing, double radius);

// The across (v) and along (u) directions of a line family at degrees.
struct Direction {
  curve::Vec2 u;  // along the lines
  curve::Vec2 v;  // across them
};
Direction direction_at(double degrees);

// Sample points of wave line i (period 4s, amplitude s/2, 12 per period).
std::vector<curve::Point> wave_line(std::int64_t i, double s, double radius, curve::Point c,
                                    const Direction& dir);
// Anchors of a wave piece re-sampled at the parameters ts (along u), each
// span the cubic with the sine's end points and end tangents.
model::SubPath wave_anchors(std::span<const double> ts, double k, curve::Point c, const Direction& dir,
                            double s);

}  // namespace hatch
