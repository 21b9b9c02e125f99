#pragma once
// Robust geometric predicates over doubles. A floating-point filter answers
// almost every call; when its error bound cannot certify the sign, the
// determinant is evaluated exactly with floating-point expansions. The sign
// of the result is always the sign of the exact determinant (barring
// overflow or underflow of intermediate products).
namespace predicates {

// > 0 when a, b, c turn counter-clockwise (y up), < 0 clockwise, 0 collinear.
double orient2d(double ax, double ay, double bx, double by, double cx, double cy);

// > 0 when d lies inside the circle through a, b, c (given counter-clockwise),
// < 0 outside, 0 on it. The sign flips for a clockwise a, b, c.
double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                double dy);

// The exact slow paths on their own; the result has the exact sign and
// approximately the value.
double orient2d_exact(double ax, double ay, double bx, double by, double cx, double cy);
double incircle_exact(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                      double dy);

}  // namespace predicates
