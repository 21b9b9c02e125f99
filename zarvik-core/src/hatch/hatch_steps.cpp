/*
 * Supplies the shared steps of the hatch generators: testing points against an outline, choosing a
 * spacing, building lines, snapping and clipping them, and turning the pieces into subpaths.
 * make_outline bundles a path with its box, its clipping shapes and a WindingIndex that sorts the
 * segments into horizontal bands. InsideGrid sits on top of an Outline and remembers answers per
 * cell, falling back to the outline near segments. Lines go through snapping before
 * clip_to_outline, and budget_spacing has to run before lines are built, since it bounds how many
 * points they take.
 */
#include "zarvik-core/hatch/hatch_steps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zarvik-core/geom/extrude.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/base/trig.h"

namespace hatch {

namespace {

// The band count grows with the segment count at one band per eight segments, up to this cap. Each
// band holds its own path, so the cap also limits the memory spent on copies.
constexpr std::size_t kMaxBands = 1024;
constexpr std::size_t kSegmentsPerBand = 8;

// A segment with the y range of its control points. A Bézier curve stays within the hull of those
// points, so the range may be too wide but never too narrow.
struct SegmentRun {
  curve::PathSeg seg;
  double ymin = 0, ymax = 0;
};

// The segments winding counts, in its order: every subpath's drawn segments
// and the line back to its start, grouped by the move-to that began them.
std::vector<std::vector<SegmentRun>> filled_groups(const curve::BezPath& path) {
  std::vector<std::vector<SegmentRun>> groups;
  // Drawing elements before the first move-to are skipped: there is no current point yet, and
  // `add` needs a last group to append to.
  bool started = false;
  curve::Point start, last;
  auto add = [&](const curve::PathSeg& seg) {
    const int n = seg.kind == curve::SegKind::line ? 2 : seg.kind == curve::SegKind::quad ? 3 : 4;
    double lo = seg.p[0].y, hi = seg.p[0].y;
    for (int i = 1; i < n; ++i) {
      lo = std::min(lo, seg.p[static_cast<std::size_t>(i)].y);
      hi = std::max(hi, seg.p[static_cast<std::size_t>(i)].y);
    }
    groups.back().push_back({seg, lo, hi});
  };
  // Adds the line back to the start unless the pen is already there, so a closed square whose last
  // line returns to its first corner gets four segments and not a fifth of no length.
  auto finish = [&] {
    if (started && !(last == start)) add(curve::PathSeg::of(curve::Line{last, start}));
  };
  for (const curve::PathEl& el : path.els) {
    switch (el.kind) {
      case curve::ElKind::move_to:
        finish();
        groups.emplace_back();
        start = last = el.p[0];
        started = true;
        break;
      case curve::ElKind::line_to:
        if (!started) break;
        add(curve::PathSeg::of(curve::Line{last, el.p[0]}));
        last = el.p[0];
        break;
      case curve::ElKind::quad_to:
        if (!started) break;
        add(curve::PathSeg::of(curve::QuadBez{last, el.p[0], el.p[1]}));
        last = el.p[1];
        break;
      case curve::ElKind::curve_to:
        if (!started) break;
        add(curve::PathSeg::of(curve::CubicBez{last, el.p[0], el.p[1], el.p[2]}));
        last = el.p[2];
        break;
      case curve::ElKind::close:
        finish();
        // With the pen back at the start, a later finish() adds nothing more, and segments drawn
        // after the close without a new move-to go on from there in the same group.
        last = start;
        break;
    }
  }
  finish();
  return groups;
}

curve::Point snap(curve::Point p) {
  return {std::round(p.x / kSnapGrid) * kSnapGrid, std::round(p.y / kSnapGrid) * kSnapGrid};
}

// Rounds each point to the grid and drops those landing on the one before. One non-finite point
// rejects the whole line, and so does having fewer than two points left, as when a short line
// collapses onto one grid point.
template <class Range>
std::optional<overlay::Polyline> snapped(const Range& points) {
  overlay::Polyline out;
  out.reserve(std::size(points));
  for (const curve::Point& p : points) {
    if (!curve::is_finite(p)) return std::nullopt;
    const curve::Point q = snap(p);
    const overlay::Point o{q.x, q.y};
    if (out.empty() || !(out.back() == o)) out.push_back(o);
  }
  if (out.size() < 2) return std::nullopt;
  return out;
}

// Tests by division before multiplying, since an unsigned product would wrap round to a small
// number and slip under the budget.
std::uint64_t mul_saturating(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

// Each band gets a path that winds like the full one for points at its heights but has fewer
// segments. That lets winding() look at one band instead of the whole path.
WindingIndex::WindingIndex(const curve::BezPath& path) {
  const auto groups = filled_groups(path);
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  std::size_t count = 0;
  for (const auto& g : groups) {
    for (const SegmentRun& s : g) {
      lo = std::min(lo, s.ymin);
      hi = std::max(hi, s.ymax);
    }
    count += g.size();
  }
  // With no segments lo stays at infinity, and a flat path has hi equal to lo; neither gives a
  // height to divide by.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) {
    // Nothing to gain: one band with the path as it is.
    y0_ = 0;
    band_height_ = std::numeric_limits<double>::infinity();
    bands_.push_back(path);
    return;
  }
  // 800 segments make 100 bands, while fewer than 16 make a single one.
  const std::size_t nb = std::clamp<std::size_t>(count / kSegmentsPerBand, 1, kMaxBands);
  y0_ = lo;
  band_height_ = (hi - lo) / static_cast<double>(nb);
  bands_.resize(nb);
  // Bands are widened a little so that a query's band, computed in floats,
  // always covers the query's y.
  const double pad = band_height_ * 1e-6;
  for (std::size_t k = 0; k < nb; ++k) {
    const double b0 = lo + static_cast<double>(k) * band_height_ - pad;
    const double b1 = lo + static_cast<double>(k + 1) * band_height_ + pad;
    curve::BezPath& band = bands_[k];
    for (const auto& g : groups) {
      if (g.empty()) continue;
      // `pending` marks a run of skipped segments, which one straight line replaces. Neighbouring
      // segments share an end, so a run can't jump from above the band to below it; its chord
      // stays on the same side and adds no crossing at the band's heights.
      bool opened = false, pending = false;
      curve::Point run_end;
      for (const SegmentRun& s : g) {
        if (s.ymax < b0 || s.ymin > b1) {
          pending = true;
          run_end = s.seg.end();
          continue;
        }
        if (!opened) {
          // Starts at the group's own start even if its first segments were skipped; the pending
          // line then leads to the first segment kept. This keeps the group a closed loop.
          band.move_to(g.front().seg.start());
          opened = true;
        }
        if (pending) band.line_to(s.seg.start());
        pending = false;
        band.push(s.seg.as_element());
      }
      // A run at the end of the group still needs its line, or the loop would stay open. A group
      // with no segment in the band never opens and adds nothing.
      if (opened && pending) band.line_to(run_end);
    }
  }
}

int WindingIndex::winding(curve::Point p) const {
  if (!(p.y >= y0_)) return 0;  // below every segment, or not a number
  if (bands_.size() == 1) return curve::winding(bands_[0], p);
  const double k = std::floor((p.y - y0_) / band_height_);
  // The extra band of slack leaves points at or just past the top edge to the clamp below. With 4
  // bands, k = 4 is answered by band 3 and k = 5 returns 0.
  if (k >= static_cast<double>(bands_.size()) + 1) return 0;  // above every segment
  const std::size_t i = std::min(static_cast<std::size_t>(k), bands_.size() - 1);
  return curve::winding(bands_[i], p);
}

// Gives nothing when the path has no bounding box, when the box's width or height isn't finite, or
// when no shape comes out of it for clipping. Callers holding an Outline can therefore rely on a
// finite box and at least one shape.
std::optional<Outline> make_outline(curve::BezPath world) {
  const std::optional<curve::Rect> box = curve::bounding_box(world);
  if (!box) return std::nullopt;
  if (!std::isfinite(box->x1 - box->x0) || !std::isfinite(box->y1 - box->y0)) return std::nullopt;
  std::vector<overlay::Shape> shapes = extrude::outline_shapes(path::from_bezpath(world));
  if (shapes.empty()) return std::nullopt;
  // Has to be built before the next line moves `world` away.
  WindingIndex index(world);
  return Outline{std::move(world), *box, std::move(shapes), std::move(index)};
}

namespace {

// Cell states besides 0 (outside) and 1 (inside). A near cell may hold part of a segment, so its
// points are tested one by one; an unknown cell hasn't been asked about yet.
constexpr std::int8_t kNear = -1, kUnknown = -2;
constexpr std::size_t kGridCellsPerSegment = 8;
// About four million cells of one byte each.
constexpr std::size_t kMaxGridCells = std::size_t{1} << 22;

}  // namespace

// Winding can't change within a cell that no segment comes near, so one test answers for the whole
// cell. The grid keeps a pointer to the outline, which must outlive it and stay in place.
InsideGrid::InsideGrid(const Outline& outline) : outline_(&outline) {
  const curve::Rect& b = outline.box;
  x0_ = b.x0, y0_ = b.y0, x1_ = b.x1, y1_ = b.y1;
  const double w = x1_ - x0_, h = y1_ - y0_;
  // Leaves cells_ empty, which makes inside() pass each question to the outline.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return;
  const auto groups = filled_groups(outline.world);
  std::size_t segments = 0;
  for (const auto& g : groups) segments += g.size();
  // A box of 200 by 100 with 100 segments aims at 800 cells: side = sqrt(20000 / 800) = 5, giving
  // 40 columns and 20 rows.
  const double cells = static_cast<double>(std::min(segments * kGridCellsPerSegment, kMaxGridCells));
  // Square cells as far as the box allows, at least one per side.
  const double side = std::sqrt(w * h / std::max(cells, 1.0));
  nx_ = static_cast<std::size_t>(std::clamp(std::ceil(w / side), 1.0, cells));
  // Limiting the rows by what the columns leave keeps nx_ * ny_ within the target even for a long,
  // thin box.
  ny_ = static_cast<std::size_t>(std::clamp(std::ceil(h / side), 1.0, std::max(1.0, cells / static_cast<double>(nx_))));
  cell_w_ = w / static_cast<double>(nx_);
  cell_h_ = h / static_cast<double>(ny_);
  cells_.assign(nx_ * ny_, kUnknown);
  // The margin dwarfs the rounding of the crossing test (relative 1e-15 of
  // the coordinates), so a point outside every widened bound is counted
  // exactly.
  const double margin =
      1e-9 * (std::max({std::fabs(x0_), std::fabs(x1_), std::fabs(y0_), std::fabs(y1_)}) + w + h);
  for (const auto& g : groups) {
    for (const SegmentRun& s : g) {
      const int n = s.seg.kind == curve::SegKind::line ? 2 : s.seg.kind == curve::SegKind::quad ? 3 : 4;
      // Bounds are taken over the control points, so they hold the entire curve, perhaps with some
      // near cells it doesn't touch.
      double sx0 = s.seg.p[0].x, sx1 = sx0, sy0 = s.seg.p[0].y, sy1 = sy0;
      for (int k = 1; k < n; ++k) {
        sx0 = std::min(sx0, s.seg.p[k].x), sx1 = std::max(sx1, s.seg.p[k].x);
        sy0 = std::min(sy0, s.seg.p[k].y), sy1 = std::max(sy1, s.seg.p[k].y);
      }
      // Cell indices grow with the coordinate, so every point within the
      // widened bound falls in a cell marked here.
      auto index = [](double v, double lo, double size, std::size_t count) {
        const double k = std::floor((v - lo) / size);
        if (!(k >= 0)) return std::size_t{0};  // NaN too
        return std::min(static_cast<std::size_t>(std::min(k, 1e18)), count - 1);
      };
      const std::size_t i0 = index(sx0 - margin, x0_, cell_w_, nx_), i1 = index(sx1 + margin, x0_, cell_w_, nx_);
      const std::size_t j0 = index(sy0 - margin, y0_, cell_h_, ny_), j1 = index(sy1 + margin, y0_, cell_h_, ny_);
      for (std::size_t j = j0; j <= j1; ++j)
        for (std::size_t i = i0; i <= i1; ++i) cells_[j * nx_ + i] = kNear;
    }
  }
}

bool InsideGrid::inside(double x, double y) {
  // Points on or beyond the box's edge go to the outline: only the box's
  // inside is cut into cells.
  if (cells_.empty() || !(x > x0_ && x < x1_ && y > y0_ && y < y1_)) return outline_->inside(x, y);
  const auto i = std::min(static_cast<std::size_t>(std::floor((x - x0_) / cell_w_)), nx_ - 1);
  const auto j = std::min(static_cast<std::size_t>(std::floor((y - y0_) / cell_h_)), ny_ - 1);
  // A reference, because the first question about an unknown cell stores its answer there for
  // later ones. This is why the method changes the grid although it only answers a question.
  std::int8_t& cell = cells_[j * nx_ + i];
  if (cell == kNear) return outline_->inside(x, y);
  if (cell == kUnknown) cell = outline_->inside(x, y) ? 1 : 0;
  return cell == 1;
}

std::optional<overlay::Polyline> push_snapped_vec(curve::Point a, curve::Point b) {
  const curve::Point pts[2] = {a, b};
  return snapped(pts);
}

std::optional<overlay::Polyline> push_snapped_iter(std::vector<curve::Point>&& points) {
  std::vector<curve::Point> owned = std::move(points);
  return snapped(owned);
}

std::optional<overlay::Polyline> push_snapped_slice(std::span<const curve::Point> points) {
  return snapped(points);
}

// Pieces left with fewer than two points are dropped, so open_subpath gets at least two from here.
// Without lines the clipper isn't called.
std::vector<overlay::Polyline> clip_to_outline(const std::vector<overlay::Polyline>& lines,
                                               const Outline& outline) {
  if (lines.empty()) return {};
  std::vector<overlay::Polyline> pieces = overlay::clip_polylines(lines, outline.shapes);
  std::erase_if(pieces, [](const overlay::Polyline& p) { return p.size() < 2; });
  return pieces;
}

// Anchors without handles, so the subpath is drawn as straight lines through the points.
model::SubPath open_subpath(std::span<const overlay::Point> points) {
  model::SubPath sub;
  sub.anchors.reserve(points.size());
  for (const overlay::Point& p : points) sub.anchors.push_back({{p.x, p.y}, std::nullopt, std::nullopt});
  return sub;
}

// Estimates the points as directions * lines * points per line and widens the spacing until that
// falls below the budget. For radius 60 and spacing 10 there are 13 lines: 26 points as plain
// lines, 52 as a cross, and 13 * 37 = 481 as waves. The 12 steps per period must match wave_line,
// or the estimate would be off.
std::optional<double> budget_spacing(model::HatchPattern pattern, double spacing, double radius) {
  using model::HatchPattern;
  const std::uint64_t directions = pattern == HatchPattern::Cross ? 2 : pattern == HatchPattern::Triangle ? 3 : 1;
  double s = std::max(spacing, kMinSpacing);
  for (int check = 0; check < kBudgetChecks; ++check) {
    const auto nb = kv::saturate_cast<std::uint64_t>(std::ceil(2 * radius / s));
    const std::uint64_t lines = add_saturating(nb, 1);
    std::uint64_t per_line = 2;
    if (pattern == HatchPattern::Wave) {
      const auto m = kv::saturate_cast<std::uint64_t>(std::ceil((2 * radius / (4 * s)) * 12));
      per_line = std::max<std::uint64_t>(add_saturating(m, 1), 2);
    }
    if (mul_saturating(mul_saturating(directions, lines), per_line) < kPointBudget) return s;
    s *= kBudgetGrowth;
  }
  // Only a world far beyond any drawing gets here; its lines would be
  // unbounded in number, so nothing is drawn.
  return std::nullopt;
}

// Two perpendicular unit vectors, u along the lines and v across them. At 0 degrees u is (1, 0)
// and v is (0, 1); at 90 degrees u is (0, -1) and v is (1, 0).
Direction direction_at(double degrees) {
  const double t = degrees * kDegToRad;
  const double c = trig::cos(t), s = trig::sin(t);
  return {{c, -s}, {s, c}};
}

// Samples the sine of line i at 12 steps per period, from -radius to at least +radius. With s = 6
// the period is 24 and the step 2, so radius 50 gives m = 50 and 51 points.
std::vector<curve::Point> wave_line(std::int64_t i, double s, double radius, curve::Point c, const Direction& dir) {
  const double period = 4 * s, amplitude = 0.5 * s, step = period / 12;
  const auto m = kv::saturate_cast<std::int64_t>(std::ceil(2 * radius / step));
  std::vector<curve::Point> out;
  if (m < 0) return out;
  out.reserve(static_cast<std::size_t>(m) + 1);
  const double across = static_cast<double>(i) * s;
  for (std::int64_t k = 0; k <= m; ++k) {
    const double e = static_cast<double>(k) * step - radius;
    const double off = across + amplitude * trig::sin(2 * trig::pi * e / period);
    out.push_back(c + e * dir.u + off * dir.v);
  }
  return out;
}

// Draws the sine of line k through the positions ts, which must be ascending. Handles lie a third
// of the gap along the tangent, the Bézier form of a cubic matching position and slope at both
// ends, so neighbouring pieces join without a kink.
model::SubPath wave_anchors(std::span<const double> ts, double k, curve::Point c, const Direction& dir, double s) {
  const double period = 4 * s, amplitude = 0.5 * s;
  const double f = 2 * trig::pi / period;
  model::SubPath sub;
  sub.anchors.reserve(ts.size());
  for (std::size_t j = 0; j < ts.size(); ++j) {
    const double t = ts[j];
    const curve::Point w = c + t * dir.u + (k * s + amplitude * trig::sin(f * t)) * dir.v;
    // The derivative of the line above by t. Since amplitude * f is pi / 4 whatever the spacing,
    // waves are equally steep at any scale.
    const curve::Vec2 tangent = dir.u + (amplitude * f * trig::cos(f * t)) * dir.v;
    model::Anchor a{path::to_model(w), std::nullopt, std::nullopt};
    // Each handle uses the gap on its own side, as the first and last gaps may be shorter than the
    // rest. The outer ends of the line get no handle.
    if (j > 0) a.handle_in = path::to_model(w - ((t - ts[j - 1]) / 3) * tangent);
    if (j + 1 < ts.size()) a.handle_out = path::to_model(w + ((ts[j + 1] - t) / 3) * tangent);
    sub.anchors.push_back(a);
  }
  return sub;
}

}  // namespace hatch
