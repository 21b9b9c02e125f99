#include "zarvik-core/geom/polyroots.h"

#include <algorithm>
#include <cmath>

namespace polyroots {

double eval_poly(std::span<const double> coeffs, double x) {
  double acc = 0;
  for (std::size_t i = coeffs.size(); i-- > 0;) acc = acc * x + coeffs[i];
  return acc;
}

int solve_quadratic(double c0, double c1, double c2, double out[2]) {
  // Treat a leading coefficient that is negligible against the others as 0,
  // so a nearly straight cubic does not produce a root far outside [0, 1].
  double scale = std::max(std::abs(c0), std::abs(c1));
  if (!(std::abs(c2) > scale * 1e-14)) {
    if (c1 == 0) return 0;
    out[0] = -c0 / c1;
    return std::isfinite(out[0]) ? 1 : 0;
  }
  double disc = c1 * c1 - 4 * c2 * c0;
  if (disc < 0) return 0;
  if (disc == 0) {
    out[0] = -c1 / (2 * c2);
    return 1;
  }
  // The numerically stable pair: no cancellation between -c1 and sqrt(disc).
  double q = -0.5 * (c1 + std::copysign(std::sqrt(disc), c1));
  double r1 = q / c2;
  double r2 = q != 0 ? c0 / q : -r1;
  out[0] = std::min(r1, r2);
  out[1] = std::max(r1, r2);
  return out[0] == out[1] ? 1 : 2;
}

int solve_cubic(double c0, double c1, double c2, double c3, double out[3]) {
  double scale = std::max({std::abs(c0), std::abs(c1), std::abs(c2)});
  if (!(std::abs(c3) > scale * 1e-14)) return solve_quadratic(c0, c1, c2, out);
  // Bracketing by the derivative keeps tangent and clustered roots; the
  // closed forms lose them to rounding.
  const double coeffs[4] = {c0, c1, c2, c3};
  // Cauchy's bound: every root lies within 1 + max |ci / c3|.
  double bound = 1;
  for (int i = 0; i < 3; ++i) bound = std::max(bound, 1 + std::abs(coeffs[i] / c3));
  auto roots = roots_in_interval(coeffs, -bound, bound);
  int n = 0;
  for (double r : roots) {
    if (n < 3) out[n++] = r;
  }
  return n;
}

namespace {

// One root of a function that is monotonic on [lo, hi] with f(lo) and f(hi)
// of opposite signs (or one of them 0).
double bisect(std::span<const double> c, double lo, double hi, double flo) {
  for (int i = 0; i < 200; ++i) {
    double mid = 0.5 * (lo + hi);
    if (!(mid > lo && mid < hi)) break;
    double fm = eval_poly(c, mid);
    if (fm == 0) return mid;
    if ((fm < 0) == (flo < 0)) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

}  // namespace

std::vector<double> roots_in_interval(std::span<const double> coeffs, double lo, double hi) {
  std::vector<double> roots;
  // Drop vanishing leading terms.
  std::size_t n = coeffs.size();
  while (n > 0 && coeffs[n - 1] == 0) --n;
  auto c = coeffs.first(n);
  if (n <= 1 || !(lo <= hi)) return roots;
  if (n == 2) {
    double r = -c[0] / c[1];
    if (r >= lo && r <= hi) roots.push_back(r);
    return roots;
  }
  // Critical points split [lo, hi] into monotonic pieces.
  std::vector<double> deriv(n - 1);
  for (std::size_t i = 1; i < n; ++i) deriv[i - 1] = c[i] * static_cast<double>(i);
  std::vector<double> breaks;
  breaks.push_back(lo);
  if (n == 3) {
    double q[2];
    int k = solve_quadratic(deriv[0], deriv[1], 0, q);
    for (int i = 0; i < k; ++i)
      if (q[i] > lo && q[i] < hi) breaks.push_back(q[i]);
  } else {
    for (double r : roots_in_interval(deriv, lo, hi))
      if (r > lo && r < hi) breaks.push_back(r);
  }
  breaks.push_back(hi);
  double prev_root = 0;
  bool have_prev = false;
  double fa = eval_poly(c, breaks[0]);
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    double a = breaks[i], b = breaks[i + 1];
    double fb = eval_poly(c, b);
    double r;
    bool found = false;
    if (fa == 0) {
      r = a;
      found = true;
    } else if ((fa < 0) != (fb < 0) || fb == 0) {
      r = fb == 0 ? b : bisect(c, a, b, fa);
      found = true;
    } else if (i > 0 && std::abs(fa) <= 1e-14 * (std::abs(c[0]) + std::abs(c[n - 1]))) {
      // A double root on a critical point only touches zero.
      r = a;
      found = true;
    }
    if (found && !(have_prev && r == prev_root)) {
      roots.push_back(r);
      prev_root = r;
      have_prev = true;
    }
    fa = fb;
  }
  return roots;
}

}  // namespace polyroots
