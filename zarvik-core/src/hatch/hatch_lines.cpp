// Families of parallel lines (lines, cross, triangle) and sine waves.
#include <cmath>

#include "hatch/hatch_patterns.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/base/trig.h"

namespace hatch {

namespace {

// Half the box's diagonal, so a line reaching this far either way from the box's middle spans the
// box at any angle. The floor of kMinSpacing keeps the result above zero for a box without size.
double radius_of(const Outline& outline) {
  return std::max(std::hypot(outline.box.width(), outline.box.height()) / 2, kMinSpacing);
}

std::vector<double> family_offsets(model::HatchPattern pattern) {
  switch (pattern) {
    case model::HatchPattern::Cross: return {0, 90};
    case model::HatchPattern::Triangle: return {0, 60, 120};
    default: return {0};
  }
}

// Rounds up, so the outermost lines lie at or beyond the radius: radius 50 at spacing 8 gives 7,
// and loops from -7 to 7 draw 15 lines.
std::int64_t half_count(double radius, double s) { return kv::saturate_cast<std::int64_t>(std::ceil(radius / s)); }

// A clipped wave piece re-drawn from its two ends as cubics on the sine,
// always running towards +u; none when it has no extent along u.
std::optional<model::SubPath> wave_piece(const overlay::Polyline& piece, curve::Point c, const Direction& dir,
                                         double s) {
  const double period = 4 * s, amplitude = 0.5 * s, h = s / 2;
  const curve::Point a = curve::Point{piece.front().x, piece.front().y} - c;
  const curve::Point b = curve::Point{piece.back().x, piece.back().y} - c;
  // Positions are measured from the centre in the family's own axes: ta and tb along the lines, na
  // across them. The sine's phase starts at that centre, as it does in wave_line.
  const double ta = curve::dot(a, dir.u), tb = curve::dot(b, dir.u), na = curve::dot(a, dir.v);
  // The line index from the first end alone: the sine's offset there is known.
  const double k = std::round((na - amplitude * trig::sin(2 * trig::pi * ta / period)) / s);
  const double tmax = ta > tb ? ta : tb, tmin = ta > tb ? tb : ta;
  const double steps = (tmax - tmin) / h;
  if (!std::isfinite(steps) || !(steps > 0)) return std::nullopt;
  std::vector<double> ts{tmin};
  // The first and last multiples of h strictly between the ends. With s = 4, h is 2, and a piece
  // from 1 to 7 gets j from 1 to 3, so ts becomes 1, 2, 4, 6, 7.
  const double j0 = std::floor(tmin / h) + 1, j1 = std::ceil(tmax / h) - 1;
  // Below 1e15 adding 1 to j is exact, so the loop ends, and the count limit bounds the anchors. A
  // piece failing this keeps just its two ends.
  if (std::isfinite(j0) && std::fabs(j0) < 1e15 && j1 >= j0 && j1 - j0 < 60000) {
    for (double j = j0; j <= j1; j += 1) {
      const double t = j * h;
      // A multiple almost on an end is left out, as it would add a cubic of nearly no length.
      if (tmin + 1e-6 * h < t && t < tmax - 1e-6 * h) ts.push_back(t);
    }
  }
  ts.push_back(tmax);
  return wave_anchors(ts, k, c, dir, s);
}

}  // namespace

std::vector<overlay::Polyline> straight_pieces(const Outline& outline, double s, const Direction& dir) {
  const double radius = radius_of(outline);
  const curve::Point c = outline.centre();
  const std::int64_t n = half_count(radius, s);
  std::vector<overlay::Polyline> lines;
  for (std::int64_t i = -n; i <= n; ++i) {
    // Steps across the lines from the centre, so the family is symmetric about it and i = 0 runs
    // through it.
    const curve::Point mid = c + (static_cast<double>(i) * s) * dir.v;
    if (auto line = push_snapped_vec(mid - radius * dir.u, mid + radius * dir.u)) lines.push_back(std::move(*line));
  }
  return clip_to_outline(lines, outline);
}

HatchGeometry line_patterns(const Outline& outline, const model::HatchMeta& meta) {
  const double radius = radius_of(outline);
  // The spacing may come back wider than asked for. Both the line count and the wave's shape must
  // use this value, or the point budget wouldn't hold.
  const std::optional<double> spacing = budget_spacing(meta.pattern, meta.spacing, radius);
  if (!spacing) return {};
  const double s = *spacing;
  const curve::Point c = outline.centre();
  const bool wave = meta.pattern == model::HatchPattern::Wave;
  HatchGeometry out;
  for (double offset : family_offsets(meta.pattern)) {
    const Direction dir = direction_at(offset + meta.angle_deg);
    if (!wave) {
      for (const overlay::Polyline& piece : straight_pieces(outline, s, dir)) out.push_back(open_subpath(piece));
      continue;
    }
    const std::int64_t n = half_count(radius, s);
    std::vector<overlay::Polyline> lines;
    for (std::int64_t i = -n; i <= n; ++i)
      if (auto line = push_snapped_iter(wave_line(i, s, radius, c, dir))) lines.push_back(std::move(*line));
    for (const overlay::Polyline& piece : clip_to_outline(lines, outline))
      if (auto sub = wave_piece(piece, c, dir, s); sub && sub->anchors.size() >= 2) out.push_back(std::move(*sub));
  }
  return out;
}

}  // namespace hatch
