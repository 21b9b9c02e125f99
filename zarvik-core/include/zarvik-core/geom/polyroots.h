#pragma once
// Real roots of small polynomials, the numerical floor under the curve
// library: derivative roots for bounding boxes, crossings for winding
// numbers, the quintic of nearest-point queries.
#include <span>
#include <vector>

namespace polyroots {

// Real roots of c0 + c1 x + c2 x^2, ascending, a double root once. Falls back
// to the linear (and constant) case when the leading coefficients vanish
// relative to the others. Returns the number of roots written.
int solve_quadratic(double c0, double c1, double c2, double out[2]);

// Real roots of c0 + c1 x + c2 x^2 + c3 x^3, ascending.
int solve_cubic(double c0, double c1, double c2, double c3, double out[3]);

// Roots of the polynomial sum coeffs[i] x^i inside [lo, hi], ascending.
// Works for any degree by splitting the interval at the roots of the
// derivative (found the same way) and bisecting each monotonic piece to full
// precision, so close and tangent roots are not skipped.
std::vector<double> roots_in_interval(std::span<const double> coeffs, double lo, double hi);

// Horner evaluation of sum coeffs[i] x^i.
double eval_poly(std::span<const double> coeffs, double x);

}  // namespace polyroots
