#pragma once
// Replaces selected sharp corners of a path by a round arc (fillet) or a
// straight cut (chamfer). A corner without room for the full size gets a
// smaller one; two corners competing for one segment share its length.
// Straight-straight fillets are closed-form; a fillet touching a curve is the
// largest radius up to the requested one whose arc fits.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/geometry.h"

namespace corner {

enum class CornerStyle : std::uint8_t { round = 0, chamfer = 1 };

// The segment from one anchor to the next: a line (p0, p1) or a cubic.
struct CornerSeg {
  bool cubic = false;
  curve::Point p0, p1, p2, p3;

  static CornerSeg line(curve::Point a, curve::Point b) { return {false, a, b, {}, {}}; }
  static CornerSeg curve_of(const curve::CubicBez& c) { return {true, c.p0, c.p1, c.p2, c.p3}; }
  curve::CubicBez as_cubic() const { return {p0, p1, p2, p3}; }
  curve::Point end() const { return cubic ? p3 : p1; }

  curve::Point point_at(double t) const;
  // Unit tangent, none where the segment has no direction.
  std::optional<curve::Vec2> tangent_at(double t) const;
  double length() const;
  CornerSeg part(double t0, double t1) const;
};

struct Corner {
  CornerSeg incoming;  // ends at the corner anchor
  CornerSeg outgoing;  // starts at it
  std::size_t incoming_index = 0;
  std::size_t index = 0;
  curve::Vec2 u;       // unit direction at the end of incoming
  curve::Vec2 v;       // unit direction at the start of outgoing
  double sign = 1.0;   // +1 for a left turn (y up)
  double theta = 0.0;  // turn angle: 0 straight on, pi reversal
};

enum class CutKind : std::uint8_t { none, arc, chamfer };

struct CornerCut {
  CutKind kind = CutKind::none;
  curve::Point centre;
  double radius = 0.0;
  double sweep = 0.0;
  double t_in = 1.0;   // incoming keeps [0, t_in]
  double t_out = 0.0;  // outgoing keeps [t_out, 1]
  double d_in = 0.0, d_out = 0.0;  // lengths removed
  double achieved = 0.0;           // radius, or chamfer cut length
  curve::Point p_in, p_out;
  curve::Vec2 tan_in, tan_out;
};

// (subpath index, anchor index)
using Selection = std::vector<std::pair<std::size_t, std::size_t>>;

// For round the size is the radius; for chamfer the length cut from each
// segment. Changes the path in place and returns how many corners changed.
std::size_t round_corners(model::VectorPath& path, const Selection& selection, CornerStyle style,
                          double size);

std::optional<std::pair<model::SubPath, std::size_t>> round_subpath(
    const model::SubPath& subpath, const std::vector<std::size_t>& selected, CornerStyle style,
    double size);

// Every corner of every subpath rounded with one radius; the input is kept.
model::VectorPath round_cells(const model::VectorPath& path, double radius);

// Steps of the above.
std::vector<CornerSeg> subpath_segments(const model::SubPath& subpath);
CornerSeg segment_between(const model::Anchor& a, const model::Anchor& b);
std::optional<Corner> corner_at(std::size_t anchor_count, bool closed,
                                const std::vector<CornerSeg>& segments, std::size_t index);
CornerCut corner_cut(const Corner& corner, CornerStyle style, double size, double limit_in,
                     double limit_out);

}  // namespace corner
