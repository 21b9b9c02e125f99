/*
 * Sets one line of text along a curve. Both entry points drop line feeds, shape the text as a
 * single line, obtain a baseline (a polyline arc, or parsed SVG path data) and hand the two to
 * place_on_baseline. That function moves and turns each glyph outline, undistorted, to the
 * walker's point and angle at the glyph's distance along the baseline. Shaping and parsing
 * failures are returned; a baseline without length gives an empty path instead of an error.
 */
#include "zarvik-fonts/baseline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "zarvik-core/geom/along.h"
#include "zarvik-core/svg/svgpath.h"

namespace zarvik_fonts {
namespace {

constexpr double kPi = std::numbers::pi;

std::string without_line_feeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\n') out.push_back(c);
  return out;
}

}  // namespace

curve::BezPath arc_baseline(double radius, double sweep_deg, bool flip) {
  // std::max would let a NaN radius through, hence the separate test.
  const double r = std::isnan(radius) ? 1.0 : std::max(radius, 1.0);
  // The count follows the sweep as given, so 720 degrees still means 360 segments.
  const double wanted = std::ceil(std::fabs(sweep_deg) / 2.0);
  // NaN must not reach the cast to int, which would be undefined. A 90 degree sweep gives 45
  // segments; 10 degrees gives 5, raised to 16.
  const int n = std::isnan(wanted) ? 16 : static_cast<int>(std::clamp(wanted, 16.0, 512.0));
  double sweep = sweep_deg * kPi / 180.0;
  sweep = std::isnan(sweep) ? 0.0 : std::clamp(sweep, 0.0, 2 * kPi);
  const double half = sweep / 2;
  // Puts the middle of the arc on the origin: unflipped, the centre (0, r) and the angle -pi/2
  // meet at (0, 0). Either way the points run left to right.
  const curve::Point centre{0, flip ? -r : r};
  const double a0 = flip ? kPi / 2 + half : -kPi / 2 - half;
  const double a1 = flip ? kPi / 2 - half : -kPi / 2 + half;

  curve::BezPath path;
  path.els.reserve(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double a = a0 + (static_cast<double>(k) / n) * (a1 - a0);
    const curve::Point p{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    if (k == 0)
      path.move_to(p);
    else
      path.line_to(p);
  }
  return path;
}

curve::BezPath place_on_baseline(const ShapedLine& line, const curve::BezPath& baseline,
                                 const BaselinePlacement& placement) {
  curve::BezPath out;
  const along::PathWalker walker(baseline);
  const double L = walker.total;
  // Written negated so that a NaN length also ends here.
  if (!(L > 0)) return out;

  const double W = line.width;
  // With L = 100 and W = 40 the line starts at 0, 30 or 60. A line longer than the baseline gets a
  // negative start when centred or end-aligned.
  const double start = placement.align == 0 ? 0.0 : placement.align == 1 ? (L - W) * 0.5 : L - W;
  const double g = std::isfinite(placement.offset) ? -placement.offset : 0.0;

  for (const ShapedGlyph& glyph : line.glyphs) {
    if (glyph.outline.empty()) continue;
    // The glyph's anchor is the middle of its advance: x = 10 and advance 6 give c = 13. Outlines
    // already include their pen position, so place() subtracts c before turning.
    const double c = glyph.x + glyph.advance * 0.5;
    const double s = start + c;
    curve::Point p;
    double theta;
    // Flipped text walks the baseline from its far end, turned by half a circle so that it still
    // reads forwards.
    if (placement.flip) {
      p = walker.point_at(L - s);
      theta = walker.angle_at(L - s) + kPi;
    } else {
      p = walker.point_at(s);
      theta = walker.angle_at(s);
    }
    const double cs = std::cos(theta), sn = std::sin(theta);
    auto place = [&](curve::Point q) {
      const double x = q.x - c, y = q.y + g;
      return curve::Point{x * cs - y * sn + p.x, x * sn + y * cs + p.y};
    };
    for (curve::PathEl el : glyph.outline.els) {
      for (int i = 0; i < el.point_count(); ++i) {
        auto& q = el.p[static_cast<std::size_t>(i)];
        q = place(q);
      }
      out.push(el);
    }
  }
  return out;
}

kv::Result<curve::BezPath> text_on_arc(std::string_view text, const ShapeParams& params, double radius,
                                       double sweep_deg, bool flip, const BaselinePlacement& placement) {
  KV_TRY(ShapedLine line, shape_line(without_line_feeds(text), params));
  return place_on_baseline(line, arc_baseline(radius, sweep_deg, flip), placement);
}

kv::Result<curve::BezPath> text_on_path(std::string_view text, const ShapeParams& params, std::string_view d,
                                        const BaselinePlacement& placement) {
  KV_TRY(ShapedLine line, shape_line(without_line_feeds(text), params));
  auto baseline = svgpath::parse(d);
  if (!baseline) return kv::fail("invalid baseline path: " + baseline.message());
  return place_on_baseline(line, *baseline, placement);
}

}  // namespace zarvik_fonts
