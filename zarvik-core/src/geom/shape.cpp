/*
 * Turns a parametric primitive into a vector path in its own local coordinates. primitive_path
 * picks the builder for the kind held by the variant. Rectangles and ellipses go through the curve
 * library and are converted back to anchors, while polygons, stars and arrows are computed as
 * corner points and closed with straight edges. A line is the one open result. arrow_points is
 * separate from the path building and returns just the cleaned corner list.
 */
#include "zarvik-core/geom/shape.h"

#include "zarvik-core/geom/curve_shapes.h"
#include "zarvik-core/geom/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace shape {

using model::Anchor;
using model::Point;
using model::SubPath;
using model::VectorPath;

namespace {

// Used for arrow outlines both as a distance between points and as a limit on a cross product,
// which is an area, so changing it moves both tests.
constexpr double kPointMerge = 1e-9;

// Curved and rectangular kinds: the curve path's conversion, then the
// closing anchor merged once more and every subpath closed.
VectorPath closed_from_curves(const curve::BezPath& bez) {
  VectorPath out = path::from_bezpath(bez);
  for (SubPath& sub : out.subpaths) {
    path::merge_closing_anchor(sub);
    sub.closed = true;
  }
  return out;
}

// The anchors carry no handles, so the edges are straight, and the closing edge comes from the
// flag; the first point must not be repeated at the end.
VectorPath closed_polygon(std::vector<Point> points) {
  SubPath sub;
  sub.closed = true;
  sub.anchors.reserve(points.size());
  for (Point p : points) sub.anchors.push_back(Anchor{p, {}, {}});
  return VectorPath{{std::move(sub)}};
}

VectorPath rect(const model::primitive::Rect& r) {
  return closed_from_curves(curve::rect_path({0, 0, r.width, r.height}));
}

VectorPath rounded_rect(const model::primitive::RoundedRect& r) {
  return closed_from_curves(curve::rounded_rect_path({0, 0, r.width, r.height}, r.radius, kShapeAccuracy));
}

VectorPath ellipse(const model::primitive::Ellipse& e) {
  // Negative radii count by their size. With rx = 2 and ry = 5 the path is built with radii {5, 2}
  // and turned a quarter, so the long axis lies along y.
  double a = std::abs(e.rx), b = std::abs(e.ry);
  // The turn starts at the positive end of the major axis.
  curve::BezPath bez = a >= b ? curve::ellipse_path({0, 0}, {a, b}, 0, kShapeAccuracy)
                              : curve::ellipse_path({0, 0}, {b, a}, std::numbers::pi / 2, kShapeAccuracy);
  return closed_from_curves(bez);
}

VectorPath line(const model::primitive::Line& l) {
  SubPath sub{{Anchor{l.start, {}, {}}, Anchor{l.end, {}, {}}}, false};
  return VectorPath{{std::move(sub)}};
}

VectorPath polygon(const model::primitive::Polygon& p) {
  std::uint32_t n = std::clamp<std::uint32_t>(p.sides, 3, 64);
  std::vector<Point> points;
  for (std::uint32_t i = 0; i < n; ++i) {
    // Starts at (0, -radius) and goes round by equal steps. Four sides give (0, -r), (r, 0), (0,
    // r), (-r, 0).
    double theta = static_cast<double>(i) * (2 * std::numbers::pi) / n - std::numbers::pi / 2;
    points.push_back({p.radius * std::cos(theta), p.radius * std::sin(theta)});
  }
  return closed_polygon(std::move(points));
}

VectorPath star(const model::primitive::Star& s) {
  std::uint32_t n = std::clamp<std::uint32_t>(s.points, 2, 64);
  std::vector<Point> points;
  // Outer and inner corners alternate, beginning with an outer one at (0, -outer). Five points
  // make 10 corners, 36 degrees apart.
  for (std::uint32_t i = 0; i < 2 * n; ++i) {
    double r = i % 2 == 0 ? s.outer : s.inner;
    double theta = static_cast<double>(i) * std::numbers::pi / n - std::numbers::pi / 2;
    points.push_back({r * std::cos(theta), r * std::sin(theta)});
  }
  return closed_polygon(std::move(points));
}

VectorPath arrow(const model::primitive::Arrow& a) {
  return closed_polygon(arrow_points(a.length, a.shaft_width, a.head_length, a.head_width, a.head_angle));
}

double gap(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

// The arrow runs along the x axis from 0 to its tip at length, mirrored about y = 0. Negative
// sizes become 0, the shaft is no wider than the head, and the head no longer than the arrow.
std::vector<Point> arrow_points(double length, double shaft_width, double head_length, double head_width,
                                double head_angle_degrees) {
  double len = std::max(length, 0.0);
  double w = std::max(head_width, 0.0);
  double hh = w / 2;
  double hs = std::min(std::max(shaft_width, 0.0), w) / 2;
  double c = len - std::min(len, std::max(head_length, 0.0));
  double t = std::tan(std::clamp(head_angle_degrees, -75.0, 75.0) * (std::numbers::pi / 180));
  // m is where the shaft meets the head. A positive angle moves it towards the tip, sweeping the
  // barbs back: length 100, head length 30, head width 40, shaft 10 and 45 degrees give c = 70 and
  // m = 70 + 15 = 85.
  double m = std::min(len, std::max(0.0, c + (hh - hs) * t));
  const Point raw[7] = {{0, -hs}, {m, -hs}, {c, -hh}, {len, 0}, {c, hh}, {m, hs}, {0, hs}};

  std::vector<Point> pts;
  // Limits above can make neighbours coincide: with the shaft as wide as the head, m equals c and
  // seven points become five.
  for (Point p : raw)
    if (pts.empty() || gap(pts.back(), p) > kPointMerge) pts.push_back(p);
  // A shaft of zero width puts the first and last points both at (0, 0).
  if (pts.size() >= 2 && gap(pts.back(), pts.front()) <= kPointMerge) pts.pop_back();
  // Collinear points go; the same k is looked at again after a removal.
  std::size_t k = 0;
  // Stops at three points, so this pass does not reduce a triangle further.
  while (pts.size() >= 4 && k < pts.size()) {
    std::size_t n = pts.size();
    Point prev = pts[(k + n - 1) % n], cur = pts[k], next = pts[(k + 1) % n];
    double cross = (next.y - cur.y) * (cur.x - prev.x) - (next.x - cur.x) * (cur.y - prev.y);
    if (std::abs(cross) <= kPointMerge) pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(k));
    else ++k;
  }
  return pts;
}

// A kind without its own branch reaches arrow(p), which takes an Arrow, so a new unrelated kind
// fails to compile until it is handled here.
VectorPath primitive_path(const model::Primitive& primitive) {
  return std::visit(
      [](const auto& p) -> VectorPath {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, model::primitive::Rect>) return rect(p);
        else if constexpr (std::is_same_v<T, model::primitive::RoundedRect>) return rounded_rect(p);
        else if constexpr (std::is_same_v<T, model::primitive::Ellipse>) return ellipse(p);
        else if constexpr (std::is_same_v<T, model::primitive::Line>) return line(p);
        else if constexpr (std::is_same_v<T, model::primitive::Polygon>) return polygon(p);
        else if constexpr (std::is_same_v<T, model::primitive::Star>) return star(p);
        else return arrow(p);
      },
      primitive.value);
}

}  // namespace shape
