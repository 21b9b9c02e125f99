/*
 * Decides which side of a line a point lies on and whether a point lies inside a circle, with the
 * sign right even when plain double arithmetic would round it away. orient2d and incircle first
 * evaluate the determinant in doubles and compare it with a bound on its own rounding error. If
 * the result is too close to zero to be sure, they call the _exact versions, which start again
 * from the raw coordinates and build the determinant as an expansion. Callers should rely on the
 * sign; the magnitude is an approximation.
 */
#include "zarvik-core/geom/predicates.h"

#include <cmath>

// Expansion arithmetic: a value is held exactly as a sum of non-overlapping
// doubles ordered by increasing magnitude; the largest carries the sign.
// This relies on round-to-nearest and no fused multiply-add (the build turns
// contraction off).
namespace predicates {
namespace {

// Half the gap between 1.0 and the next double, so the largest relative error of one rounded
// operation. The two bounds below are multiples of it.
constexpr double kEpsilon = 1.1102230246251565e-16;  // 2^-53
constexpr double kSplitter = 134217729.0;            // 2^27 + 1
// Multiplied by the sum of the absolute values of the terms, this and the next constant limit how
// far the rounded determinant can be from the true one. They fit the exact sequence of operations
// in orient2d and incircle, so regrouping those formulas calls for new constants.
constexpr double kOrientBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

// x is the rounded sum and y the part lost in rounding, so x + y equals a + b exactly. It works
// whichever operand is larger. The steps look redundant algebraically, but simplifying them would
// make y zero.
inline void two_sum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}

// Cuts a into two halves of few enough bits that products of halves are exact in a double. The
// multiplication by kSplitter overflows for a near the top of the double range.
inline void split(double a, double& hi, double& lo) {
  const double c = kSplitter * a;
  const double big = c - a;
  hi = c - big;
  lo = a - hi;
}

// x is the rounded product and y its error: the four partial products of the halves are taken away
// from x in order of size, and what remains is y.
inline void two_product(double a, double b, double& x, double& y) {
  x = a * b;
  double ahi, alo, bhi, blo;
  split(a, ahi, alo);
  split(b, bhi, blo);
  const double err1 = x - ahi * bhi;
  const double err2 = err1 - alo * bhi;
  const double err3 = err2 - ahi * blo;
  y = alo * blo - err3;
}

// h = e + f; h needs room for elen + flen components. Returns h's length.
int expansion_sum(int elen, const double* e, int flen, const double* f, double* h) {
  int ei = 0, fi = 0, hi = 0;
  // Merges the two inputs by increasing magnitude; on a tie f goes first. It must not be called
  // once both are used up, which the loop condition ensures.
  auto take = [&]() {
    if (ei < elen && (fi >= flen || (std::fabs(e[ei]) < std::fabs(f[fi])))) return e[ei++];
    return f[fi++];
  };
  if (elen + flen == 0) {
    h[0] = 0.0;
    return 1;
  }
  double q = take();
  while (ei < elen || fi < flen) {
    double sum, err;
    two_sum(q, take(), sum, err);
    // Zero errors are dropped, which keeps expansions short and lets the last component stand for
    // the sign.
    if (err != 0.0) h[hi++] = err;
    q = sum;
  }
  // A total of zero still yields one component, 0.0, so callers can read h[len - 1] without a
  // check.
  if (q != 0.0 || hi == 0) h[hi++] = q;
  return hi;
}

// h = e * b; h needs room for 2 * elen components.
int scale_expansion(int elen, const double* e, double b, double* h) {
  double q, err;
  int hi = 0;
  two_product(e[0], b, q, err);
  if (err != 0.0) h[hi++] = err;
  for (int i = 1; i < elen; ++i) {
    double p1, p0, sum;
    two_product(e[i], b, p1, p0);
    two_sum(q, p0, sum, err);
    if (err != 0.0) h[hi++] = err;
    two_sum(p1, sum, q, err);
    if (err != 0.0) h[hi++] = err;
  }
  if (q != 0.0 || hi == 0) h[hi++] = q;
  return hi;
}

// a*d - b*c exactly, as four components.
int cross_product(double a, double d, double b, double c, double* h) {
  double p[2], m[2];
  two_product(a, d, p[1], p[0]);
  two_product(-b, c, m[1], m[0]);
  return expansion_sum(2, p, 2, m, h);
}

}  // namespace

// Adds ax*by - ay*bx and its two cyclic partners. No coordinates are subtracted first, since such
// a difference could already be rounded.
double orient2d_exact(double ax, double ay, double bx, double by, double cx, double cy) {
  double ab[4], bc[4], ca[4], t[8], det[12];
  const int lab = cross_product(ax, by, ay, bx, ab);
  const int lbc = cross_product(bx, cy, by, cx, bc);
  const int lca = cross_product(cx, ay, cy, ax, ca);
  const int lt = expansion_sum(lab, ab, lbc, bc, t);
  const int ld = expansion_sum(lt, t, lca, ca, det);
  return det[ld - 1];
}

// Positive when a, b, c turn counterclockwise with y pointing up: (0,0), (1,0), (0,1) gives 0 -
// (-1) = 1.
double orient2d(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  const double det = left - right;
  double sum;
  if (left > 0.0) {
    // With opposite signs the subtraction adds two magnitudes and cannot cancel, so the sign of
    // det already holds.
    if (right <= 0.0) return det;
    sum = left + right;
  } else if (left < 0.0) {
    if (right >= 0.0) return det;
    sum = -left - right;
  } else {
    return det;
  }
  const double bound = kOrientBound * sum;
  if (det >= bound || -det >= bound) return det;
  return orient2d_exact(ax, ay, bx, by, cx, cy);
}

double incircle_exact(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                      double dy) {
  // Minors of the raw coordinates: xy(p, q) = px*qy - qx*py.
  double ab[4], bc[4], cd[4], da[4], ac[4], bd[4];
  // Here the order is xy(p, q) = px*qy - qx*py.
  const int lab = cross_product(ax, by, bx, ay, ab);
  const int lbc = cross_product(bx, cy, cx, by, bc);
  const int lcd = cross_product(cx, dy, dx, cy, cd);
  const int lda = cross_product(dx, ay, ax, dy, da);
  const int lac = cross_product(ax, cy, cx, ay, ac);
  const int lbd = cross_product(bx, dy, dx, by, bd);

  double t8[8], cda[12], dab[12], abc[12], bcd[12];
  int l8 = expansion_sum(lcd, cd, lda, da, t8);
  const int lcda = expansion_sum(l8, t8, lac, ac, cda);
  l8 = expansion_sum(lda, da, lab, ab, t8);
  const int ldab = expansion_sum(l8, t8, lbd, bd, dab);
  // The triples above needed ac and bd as they were; the two below need ca and db, which are their
  // negatives. Moving this negation changes the determinant.
  for (int i = 0; i < lbd; ++i) bd[i] = -bd[i];
  for (int i = 0; i < lac; ++i) ac[i] = -ac[i];
  l8 = expansion_sum(lab, ab, lbc, bc, t8);
  const int labc = expansion_sum(l8, t8, lac, ac, abc);
  l8 = expansion_sum(lbc, bc, lcd, cd, t8);
  const int lbcd = expansion_sum(l8, t8, lbd, bd, bcd);

  // lift(p) * minor, for p = a, b, c, d with alternating signs.
  auto lifted = [](int len, const double* minor, double px, double py, double* out) {
    double x1[24], x2[48], y1[24], y2[48];
    const int lx1 = scale_expansion(len, minor, px, x1);
    const int lx2 = scale_expansion(lx1, x1, px, x2);
    const int ly1 = scale_expansion(len, minor, py, y1);
    const int ly2 = scale_expansion(ly1, y1, py, y2);
    return expansion_sum(lx2, x2, ly2, y2, out);
  };
  double adet[96], bdet[96], cdet[96], ddet[96];
  const int la = lifted(lbcd, bcd, ax, ay, adet);
  const int lb = lifted(lcda, cda, bx, by, bdet);
  const int lc = lifted(ldab, dab, cx, cy, cdet);
  const int ld = lifted(labc, abc, dx, dy, ddet);
  for (int i = 0; i < lb; ++i) bdet[i] = -bdet[i];
  for (int i = 0; i < ld; ++i) ddet[i] = -ddet[i];

  double abdet[192], cddet[192], det[384];
  const int lab2 = expansion_sum(la, adet, lb, bdet, abdet);
  const int lcd2 = expansion_sum(lc, cdet, ld, ddet, cddet);
  const int ldet = expansion_sum(lab2, abdet, lcd2, cddet, det);
  return det[ldet - 1];
}

// Positive when d is inside the circle through a, b, c taken counterclockwise: (1,0), (0,1),
// (-1,0) with d = (0,0) gives 1 + 0 + 1 = 2.
double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                double dy) {
  const double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
  const double ady = ay - dy, bdy = by - dy, cdy = cy - dy;

  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double alift = adx * adx + ady * ady;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double blift = bdx * bdx + bdy * bdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double clift = cdx * cdx + cdy * cdy;

  const double det =
      alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = kInCircleBound * permanent;
  // The comparison is strict, so when both det and the bound are zero the exact version decides.
  if (det > bound || -det > bound) return det;
  return incircle_exact(ax, ay, bx, by, cx, cy, dx, dy);
}

}  // namespace predicates
