/*
 * Bends outlines into preset shapes and returns paths made of lines and cubics that follow the
 * bent result closely. warp measures the bounding box, limits the three strengths and gives
 * map_path a function that moves one point through warp_point. map_path turns each drawn segment
 * into a cubic for map_cubic, which halves it until one output segment fits or a depth limit is
 * reached. Output is appended in path order, each piece starting where the last one ended.
 */
#include "zarvik-core/geom/distort.h"

#include <algorithm>
#include <cmath>

namespace distort {
namespace {

using curve::Point;
using model::WarpStyle;

constexpr double kPi = 3.141592653589793;

// The finite test comes first because std::clamp would pass NaN through; a NaN strength therefore
// means no effect.
double fraction(double v) { return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0; }

Point bernstein(const curve::CubicBez& c, double s) {
  double r = 1 - s;
  double a = r * r * r, b = 3 * r * r * s, d = 3 * r * s * s, e = s * s * s;
  return {a * c.p0.x + b * c.p1.x + d * c.p2.x + e * c.p3.x,
          a * c.p0.y + b * c.p1.y + d * c.p2.y + e * c.p3.y};
}

double line_distance(Point p, Point a, Point b) {
  curve::Vec2 d = b - a;
  return std::abs(curve::cross(d, p - a)) / curve::hypot(d);
}

// Handles at the thirds give map_cubic a direction at both ends, which lets a straight side come
// out curved.
curve::CubicBez line_cubic(Point c, Point p) {
  return {c, c + (p - c) * 0.3333333333333333, p - (p - c) * 0.3333333333333333, p};
}

}  // namespace

// A size that is NaN, infinite or not positive counts as 1. A size of 100 gives 0.02, 0.001 and
// about 8.33; the first value stays at 0.002 up to size 10 and at 0.05 from 250 upward.
Tolerances tolerances(double z) {
  if (!(std::isfinite(z) && z > 0)) z = 1;
  return {std::min(0.05, std::max(0.002, 0.0002 * z)), std::max(0.00001 * z, 0.0000001), z / 12};
}

// The box must have a width and height above zero, since positions are divided by its half sizes
// to run from -1 to 1 across it.
Point warp_point(WarpStyle style, double b, double h, double v, const curve::Rect& box, Point p) {
  double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  double hw = (box.x1 - box.x0) / 2, hh = (box.y1 - box.y0) / 2;
  double W = 2 * hw, H = 2 * hh, S = std::sqrt(W * H);
  double u = (p.x - cx) / hw, w = (p.y - cy) / hh;
  double u1 = u, w1 = w;
  if (h != 0 || v != 0) {
    u1 = u * (1 + 0.8 * v * w);
    w1 = w * (1 + 0.8 * h * u);
  }
  double dx = hw * u1, dy = hh * w1;
  if (b == 0) return {cx + dx, cy + dy};
  // With b = 1 the box width spans an angle of pi, a half circle. The return above keeps b = 0
  // from dividing by zero here.
  double R = W / (b * kPi), a = dx / R, am = hw / R;
  double nx = dx, ny = dy;
  double r2 = u1 * u1 + w1 * w1;
  switch (style) {
    case WarpStyle::Arc:
      nx = (R - dy) * std::sin(a);
      ny = R - (R - dy) * std::cos(a);
      break;
    case WarpStyle::ArcLower: {
      // f fades the bend in from 0 at w1 = -1 to 1 at w1 = 1. E, when positive, moves the bent
      // edge so that its ends stay at hh.
      double f = (w1 + 1) / 2, E = std::max(hh - (R - (R - hh) * std::cos(am)), 0.0);
      nx = dx + f * ((R - dy) * std::sin(a) - dx);
      ny = dy + f * (R - (R - dy) * std::cos(a) + E - dy);
      break;
    }
    case WarpStyle::ArcUpper: {
      double g = (1 - w1) / 2, E2 = std::max(R - (R + hh) * std::cos(am) + hh, 0.0);
      nx = dx + g * ((R - dy) * std::sin(a) - dx);
      ny = dy + g * (R - (R - dy) * std::cos(a) - E2 - dy);
      break;
    }
    case WarpStyle::Arch: ny = dy - 0.3 * b * W * (1 - u1 * u1); break;
    case WarpStyle::Bulge: ny = dy * (1 + 0.8 * b * (1 - u1 * u1)); break;
    case WarpStyle::ShellLower: ny = hh * ((w1 + 1) * (1 + 0.8 * b * (1 - u1 * u1)) - 1); break;
    case WarpStyle::ShellUpper: ny = hh * (1 - (1 - w1) * (1 + 0.8 * b * (1 - u1 * u1))); break;
    case WarpStyle::Flag: ny = dy + 0.35 * b * S * std::sin(kPi * u1); break;
    case WarpStyle::Wave: {
      // k is the slope of the sine curve at this point, so dy is laid off along the curve's normal
      // instead of straight up.
      double C = 0.35 * b * S, k = kPi * C * std::cos(kPi * u1) / hw, n = std::sqrt(1 + k * k);
      nx = dx - dy * k / n;
      ny = C * std::sin(kPi * u1) + dy / n;
      break;
    }
    case WarpStyle::Fish: ny = dy * (1 - 0.8 * b * std::sin(kPi * u1)); break;
    case WarpStyle::Rise: ny = dy - 0.5 * b * S * std::sin(1.5707963267948966 * u1); break;
    case WarpStyle::Fisheye:
      if (r2 < 1) {
        double K = 1 + 0.8 * b * (1 - r2) * (1 - r2);
        nx = dx * K;
        ny = dy * K;
      }
      break;
    case WarpStyle::Inflate:
      nx = dx * (1 + 0.4 * b * (1 - w1 * w1));
      ny = dy * (1 + 0.4 * b * (1 - u1 * u1));
      break;
    case WarpStyle::Squeeze:
      nx = dx * (1 - 0.4 * b * (1 - w1 * w1));
      ny = dy * (1 + 0.4 * b * (1 - u1 * u1));
      break;
    case WarpStyle::Twist: {
      double r = std::sqrt(r2);
      if (r < 1) {
        // The turn is strongest in the middle and fades to zero at r = 1, so it joins the
        // untouched area without a jump.
        double q = b * 2.356194490192345 * (1 - r) * (1 - r);
        nx = hw * (u1 * std::cos(q) - w1 * std::sin(q));
        ny = hh * (u1 * std::sin(q) + w1 * std::cos(q));
      }
      break;
    }
  }
  return {cx + nx, cy + ny};
}

void map_cubic(const curve::CubicBez& c, unsigned depth, const Mapping& f, const Tolerances& tol,
               curve::BezPath& out) {
  Point q0 = f(c.p0), q3 = f(c.p3), q1 = q0, q2 = q3;
  double l01 = curve::distance(c.p0, c.p1), l32 = curve::distance(c.p2, c.p3);
  if (l01 > 1e-12) {
    curve::Vec2 m = (c.p1 - c.p0) / l01;
    // A central difference along the handle estimates how f stretches that direction, and scaling
    // by the handle's length gives the mapped handle. A handle of almost no length has no
    // direction and stays on its end point.
    q1 = q0 + (f(c.p0 + m * tol.e) - f(c.p0 - m * tol.e)) * (l01 / (2 * tol.e));
  }
  if (l32 > 1e-12) {
    curve::Vec2 m = (c.p3 - c.p2) / l32;
    q2 = q3 - (f(c.p3 + m * tol.e) - f(c.p3 - m * tol.e)) * (l32 / (2 * tol.e));
  }
  // Depth 8 caps one input segment at 256 pieces; at that depth the piece is written without a fit
  // check, which also ends the recursion for NaN input.
  if (depth < 8) {
    double poly = l01 + curve::distance(c.p1, c.p2) + l32;
    bool split = !(poly <= tol.L);  // NaN splits too
    if (!split) {
      curve::CubicBez mapped{q0, q1, q2, q3};
      for (double s : {0.25, 0.5, 0.75}) {
        if (curve::distance(f(bernstein(c, s)), bernstein(mapped, s)) > tol.t) {
          split = true;
          break;
        }
      }
    }
    if (split) {
      auto [first, second] = curve::subdivide(c, 0.5);
      map_cubic(first, depth + 1, f, tol, out);
      map_cubic(second, depth + 1, f, tol, out);
      return;
    }
  }
  double limit = tol.t / 4;
  // Equal end points leave no chord to measure against, so the handles are then compared with the
  // point itself.
  bool straight = curve::hypot2(q3 - q0) > 0
                      ? line_distance(q1, q0, q3) <= limit && line_distance(q2, q0, q3) <= limit
                      : curve::distance(q1, q0) <= limit && curve::distance(q2, q0) <= limit;
  if (straight) out.line_to(q3);
  else out.curve_to(q1, q2, q3);
}

curve::BezPath map_path(const curve::BezPath& path, double size, const Mapping& f) {
  const Tolerances tol = tolerances(size);
  curve::BezPath out;
  Point cur{0, 0}, start{0, 0};
  bool open = false;
  for (const auto& el : path.els) {
    switch (el.kind) {
      case curve::ElKind::move_to:
        out.move_to(f(el.p[0]));
        start = cur = el.p[0];
        open = true;
        break;
      case curve::ElKind::line_to:
        map_cubic(line_cubic(cur, el.p[0]), 0, f, tol, out);
        cur = el.p[0];
        break;
      case curve::ElKind::quad_to: {
        Point q = el.p[0], p = el.p[1];
        map_cubic({cur, cur + (q - cur) * 0.6666666666666666, p + (q - p) * 0.6666666666666666, p},
                  0, f, tol, out);
        cur = p;
        break;
      }
      case curve::ElKind::curve_to:
        map_cubic({cur, el.p[0], el.p[1], el.p[2]}, 0, f, tol, out);
        cur = el.p[2];
        break;
      case curve::ElKind::close:
        if (!open) break;
        // The closing side is mapped explicitly, because close_path alone would join the ends with
        // an unbent line.
        if (curve::distance(cur, start) > 1e-9) map_cubic(line_cubic(cur, start), 0, f, tol, out);
        out.close_path();
        cur = start;
        break;
    }
  }
  return out;
}

curve::BezPath warp(const curve::BezPath& path, WarpStyle style, double bend, double horizontal,
                    double vertical) {
  auto box = curve::bounding_box(path);
  double b = fraction(bend), h = fraction(horizontal), v = fraction(vertical);
  if (!box) return path;
  double W = box->width(), H = box->height();
  // Flat boxes are returned unchanged, as warp_point could not divide by their half sizes.
  if (!(W > 0 && H > 0) || (b == 0 && h == 0 && v == 0)) return path;
  const curve::Rect r = *box;
  return map_path(path, std::hypot(W, H),
                  [&](Point p) { return warp_point(style, b, h, v, r, p); });
}

}  // namespace distort
