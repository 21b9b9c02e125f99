#pragma once
// The 2-D curve library: points, affine maps, curve paths of move / line /
// quad / cubic / close elements, their segments and the measurements every
// geometry module stands on (evaluation, exact bounds, winding, area, arc
// length, nearest points). Flattening and dashing live in curve_flatten.h,
// rectangles, ellipses and arcs in curve_shapes.h, SVG path data in svgpath.h.
//
// All values are plain and cheap to copy; nothing here allocates except the
// path's element list, and nothing fails: degenerate input gives degenerate
// but well-defined output.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace curve {

struct Point {
  double x = 0;
  double y = 0;
};
// A displacement; the same record as a position, named for readability.
using Vec2 = Point;

constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
constexpr Point operator-(Point a) { return {-a.x, -a.y}; }
constexpr Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
constexpr Point operator*(double s, Point a) { return {a.x * s, a.y * s}; }
constexpr Point operator/(Point a, double s) { return {a.x / s, a.y / s}; }
constexpr bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
constexpr Point& operator+=(Point& a, Point b) { return a = a + b; }
constexpr Point& operator-=(Point& a, Point b) { return a = a - b; }

constexpr double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// z of the 3-D cross product: positive when b turns counter-clockwise from a
// in y-up axes.
constexpr double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
constexpr double hypot2(Vec2 v) { return v.x * v.x + v.y * v.y; }
inline double hypot(Vec2 v) { return std::sqrt(hypot2(v)); }
inline double distance(Point a, Point b) { return hypot(b - a); }
constexpr Point lerp(Point a, Point b, double t) { return a + (b - a) * t; }
inline bool is_finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Axis-aligned rectangle, x0 <= x1 and y0 <= y1 for a non-empty one.
struct Rect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  static constexpr Rect from_point(Point p) { return {p.x, p.y, p.x, p.y}; }
  constexpr double width() const { return x1 - x0; }
  constexpr double height() const { return y1 - y0; }
  constexpr bool contains(Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

Rect union_rect(const Rect& a, const Rect& b);
Rect union_point(const Rect& r, Point p);

// (x, y) maps to (a x + c y + e, b x + d y + f), the order of the SVG matrix.
struct Affine {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double e = 0;
  double f = 0;

  static constexpr Affine identity() { return {}; }
  static constexpr Affine translate(Vec2 v) { return {1, 0, 0, 1, v.x, v.y}; }
  static constexpr Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine rotate(double radians);
  constexpr double determinant() const { return a * d - b * c; }
};

constexpr Point operator*(const Affine& m, Point p) {
  return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}
// Composition: (m * n) applies n first, then m.
constexpr Affine operator*(const Affine& m, const Affine& n) {
  return {m.a * n.a + m.c * n.b,       m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d,       m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}
// The inverse map; a singular map gives non-finite coefficients.
Affine inverse(const Affine& m);

// ---- Path elements ----

enum class ElKind : std::uint8_t { move_to, line_to, quad_to, curve_to, close };

// The points a kind uses: move_to / line_to p[0]; quad_to control p[0], end
// p[1]; curve_to controls p[0], p[1], end p[2]; close none.
struct PathEl {
  ElKind kind = ElKind::move_to;
  std::array<Point, 3> p{};

  static constexpr PathEl move(Point to) { return {ElKind::move_to, {to, {}, {}}}; }
  static constexpr PathEl line(Point to) { return {ElKind::line_to, {to, {}, {}}}; }
  static constexpr PathEl quad(Point c, Point to) { return {ElKind::quad_to, {c, to, {}}}; }
  static constexpr PathEl cubic(Point c1, Point c2, Point to) { return {ElKind::curve_to, {c1, c2, to}}; }
  static constexpr PathEl close() { return {ElKind::close, {}}; }

  // The number of points the kind uses (0 for close).
  constexpr int point_count() const {
    switch (kind) {
      case ElKind::move_to:
      case ElKind::line_to: return 1;
      case ElKind::quad_to: return 2;
      case ElKind::curve_to: return 3;
      case ElKind::close: return 0;
    }
    return 0;
  }
  // The end point; for close, a default point (its end is the subpath start).
  constexpr Point end() const { return point_count() ? p[static_cast<std::size_t>(point_count() - 1)] : Point{}; }
};

constexpr bool operator==(const PathEl& a, const PathEl& b) {
  if (a.kind != b.kind) return false;
  for (int i = 0; i < a.point_count(); ++i)
    if (!(a.p[static_cast<std::size_t>(i)] == b.p[static_cast<std::size_t>(i)])) return false;
  return true;
}

// A curve path: elements in drawing order. A move-to starts a subpath, a
// close ends it closed (its closing line is implied, not stored). Elements
// that precede the first move-to are ignored by every reader in this library.
struct BezPath {
  std::vector<PathEl> els;

  void move_to(Point p) { els.push_back(PathEl::move(p)); }
  void line_to(Point p) { els.push_back(PathEl::line(p)); }
  void quad_to(Point c, Point p) { els.push_back(PathEl::quad(c, p)); }
  void curve_to(Point c1, Point c2, Point p) { els.push_back(PathEl::cubic(c1, c2, p)); }
  void close_path() { els.push_back(PathEl::close()); }
  void push(const PathEl& el) { els.push_back(el); }
  void append(const BezPath& other) { els.insert(els.end(), other.els.begin(), other.els.end()); }

  bool empty() const { return els.empty(); }
  std::size_t size() const { return els.size(); }
  bool operator==(const BezPath&) const = default;
};

void apply_affine(BezPath& path, const Affine& m);
BezPath transformed(const BezPath& path, const Affine& m);

// ---- Segments ----

struct Line {
  Point p0, p1;
};
struct QuadBez {
  Point p0, p1, p2;
};
struct CubicBez {
  Point p0, p1, p2, p3;
};

// The same curve as a cubic (degree elevation keeps the parameterisation).
constexpr CubicBez raise(const QuadBez& q) {
  constexpr double k = 2.0 / 3.0;
  return {q.p0, q.p0 + (q.p1 - q.p0) * k, q.p2 + (q.p1 - q.p2) * k, q.p2};
}
constexpr CubicBez raise(const Line& l) {
  return {l.p0, lerp(l.p0, l.p1, 1.0 / 3.0), lerp(l.p0, l.p1, 2.0 / 3.0), l.p1};
}

enum class SegKind : std::uint8_t { line, quad, cubic };

// One segment of a path: p[0..1] for a line, p[0..2] for a quad, p[0..3]
// for a cubic.
struct PathSeg {
  SegKind kind = SegKind::line;
  std::array<Point, 4> p{};

  static constexpr PathSeg of(const Line& l) { return {SegKind::line, {l.p0, l.p1, {}, {}}}; }
  static constexpr PathSeg of(const QuadBez& q) { return {SegKind::quad, {q.p0, q.p1, q.p2, {}}}; }
  static constexpr PathSeg of(const CubicBez& c) { return {SegKind::cubic, {c.p0, c.p1, c.p2, c.p3}}; }

  constexpr Point start() const { return p[0]; }
  constexpr Point end() const {
    return kind == SegKind::line ? p[1] : kind == SegKind::quad ? p[2] : p[3];
  }
  constexpr CubicBez to_cubic() const {
    switch (kind) {
      case SegKind::line: return raise(Line{p[0], p[1]});
      case SegKind::quad: return raise(QuadBez{p[0], p[1], p[2]});
      case SegKind::cubic: return {p[0], p[1], p[2], p[3]};
    }
    return {};
  }
  // The path element that draws this segment from its start.
  constexpr PathEl as_element() const {
    switch (kind) {
      case SegKind::line: return PathEl::line(p[1]);
      case SegKind::quad: return PathEl::quad(p[1], p[2]);
      case SegKind::cubic: return PathEl::cubic(p[1], p[2], p[3]);
    }
    return {};
  }
};

// Cubic measurements. Parameters run over [0, 1].
Point eval(const CubicBez& c, double t);
Vec2 deriv(const CubicBez& c, double t);
Vec2 deriv2(const CubicBez& c, double t);
// The part between t0 and t1 (t0 > t1 gives it reversed); exact at the ends.
CubicBez subsegment(const CubicBez& c, double t0, double t1);
std::pair<CubicBez, CubicBez> subdivide(const CubicBez& c, double t = 0.5);
// Tight bounds from the roots of the derivative.
Rect bounding_box(const CubicBez& c);
// Arc length within `accuracy` (absolute, in the curve's units; values that
// are not positive are treated as a tiny accuracy, with a recursion cap).
double arclen(const CubicBez& c, double accuracy);
// The parameter whose arc length from the start is s, within `accuracy` in
// length; s outside [0, length] clamps to 0 or 1.
double inv_arclen(const CubicBez& c, double s, double accuracy);
// Signed area between the curve and the origin, (1/2) integral of x dy - y dx;
// summed over a closed path it is the enclosed area, positive when the path
// runs counter-clockwise in y-up axes.
double signed_area(const CubicBez& c);

struct Nearest {
  double t = 0;
  double distance_sq = 0;
};
// The parameter of the point nearest to p (the roots of the quintic
// (B - p) . B', bracketed and bisected to full precision, and both ends).
Nearest nearest(const CubicBez& c, Point p);

// The same on any segment; lines use their closed forms.
Point eval(const PathSeg& s, double t);
Vec2 deriv(const PathSeg& s, double t);
PathSeg subsegment(const PathSeg& s, double t0, double t1);
Rect bounding_box(const PathSeg& s);
double arclen(const PathSeg& s, double accuracy);
double inv_arclen(const PathSeg& s, double length, double accuracy);
double signed_area(const PathSeg& s);
Nearest nearest(const PathSeg& s, Point p);
PathSeg reversed(const PathSeg& s);

// ---- Path measurements ----

// Calls f(const PathSeg&) for every segment in order. A close adds the line
// back to the subpath start unless the last point is exactly that start.
// Drawing elements before the first move-to are skipped; after a close they
// continue from the subpath start.
template <class F>
void for_each_segment(const BezPath& path, F&& f) {
  bool started = false;
  Point start, last;
  for (const PathEl& el : path.els) {
    switch (el.kind) {
      case ElKind::move_to:
        start = last = el.p[0];
        started = true;
        break;
      case ElKind::line_to:
        if (!started) break;
        f(PathSeg::of(Line{last, el.p[0]}));
        last = el.p[0];
        break;
      case ElKind::quad_to:
        if (!started) break;
        f(PathSeg::of(QuadBez{last, el.p[0], el.p[1]}));
        last = el.p[1];
        break;
      case ElKind::curve_to:
        if (!started) break;
        f(PathSeg::of(CubicBez{last, el.p[0], el.p[1], el.p[2]}));
        last = el.p[2];
        break;
      case ElKind::close:
        if (!started) break;
        if (!(last == start)) f(PathSeg::of(Line{last, start}));
        last = start;
        break;
    }
  }
}

std::vector<PathSeg> segments(const BezPath& path);

// The tight bounds of every segment; none for a path without segments.
std::optional<Rect> bounding_box(const BezPath& path);

// Winding number of p with every subpath taken as closed (the fill rule's
// view): +1 inside a subpath with positive signed_area. Points exactly on
// the outline may count either way.
int winding(const BezPath& path, Point p);

// A path's filled outline held for many winding queries: its segments in
// short runs, each with the span of its control points, so that a query
// skips the runs a rightward ray from it cannot cross. Answers exactly
// what winding(path, p) answers.
struct WindingIndex {
  struct Run {
    double y0, y1, x1;
    std::uint32_t begin, end;
  };
  std::vector<PathSeg> segs;  // lines as they are, curves raised to cubics
  std::vector<Run> runs;
};
WindingIndex winding_index(const BezPath& path);
int winding(const WindingIndex& index, Point p);

// Enclosed signed area with every subpath taken as closed.
double signed_area(const BezPath& path);

// Sum of the segment arc lengths, each within `accuracy`.
double arclen(const BezPath& path, double accuracy);

// The path drawn backwards, subpath by subpath (closed ones stay closed and
// start at the same point).
BezPath reverse_subpaths(const BezPath& path);

}  // namespace curve
