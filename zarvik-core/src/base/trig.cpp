/*
 * Computes sine, cosine and arctangent with polynomials in plain double arithmetic. sin and cos
 * fold the argument to within about pi/4 of a multiple of pi/2, and the quadrant number picks the
 * kernel and the sign. atan moves its argument near zero using a short table of known angles, and
 * atan2 places that angle in the right quadrant. No state is kept, and NaN or infinite input is
 * settled before a polynomial runs.
 */
#include "zarvik-core/base/trig.h"

#include <cmath>

namespace trig {
namespace {

// Polynomial kernels on |x| <= pi/4 (classic minimax coefficients).
double kernel_sin(double x) {
  constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                   s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                   s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double r = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
  const double v = z * x;
  return x + v * (s1 + z * r);
}

double kernel_cos(double x) {
  constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                   c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                   c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double r = z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6)))));
  const double hz = 0.5 * z;
  // Rounding here loses low bits of hz; (1.0 - w) - hz below recovers them, so the order of these
  // operations must stay.
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + z * r);
}

// x = k * pi/2 + r with |r| <= ~pi/4; pi/2 split in two parts for accuracy.
double reduce(double x, long long& k) {
  constexpr double two_over_pi = 6.36619772367581382433e-01;
  // The high part has few significant bits, so n * pio2_hi is exact for moderate n; the low part
  // then supplies the remainder.
  constexpr double pio2_hi = 1.57079632673412561417e+00;
  constexpr double pio2_lo = 6.07710050650619224932e-11;
  const double n = std::round(x * two_over_pi);
  k = static_cast<long long>(n);
  return (x - n * pio2_hi) - n * pio2_lo;
}

}  // namespace

double sin(double x) {
  if (!std::isfinite(x)) return std::nan("");
  long long k = 0;
  const double r = reduce(x, k);
  // The mask also works for negative k: x = -pi/2 gives k = -1, quadrant 3 and -cos(0) = -1.
  switch (k & 3) {
    case 0: return kernel_sin(r);
    case 1: return kernel_cos(r);
    case 2: return -kernel_sin(r);
    default: return -kernel_cos(r);
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return std::nan("");
  long long k = 0;
  const double r = reduce(x, k);
  switch (k & 3) {
    case 0: return kernel_cos(r);
    case 1: return -kernel_sin(r);
    case 2: return -kernel_cos(r);
    default: return kernel_sin(r);
  }
}

double atan(double x) {
  if (std::isnan(x)) return x;
  constexpr double hi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                           9.82793723247329054082e-01, 1.57079632679489655800e+00};
  constexpr double lo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                           1.39033110312309984516e-17, 6.12323399573676603587e-17};
  constexpr double at[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01,
                           1.42857142725034663711e-01,  -1.11111104054623557880e-01,
                           9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                           6.66107313738753120669e-02,  -5.83357013379057348645e-02,
                           4.97687799461593236017e-02,  -3.65315727442169155270e-02,
                           1.62858201153657823623e-02};
  const bool negative = x < 0;
  double a = negative ? -x : x;
  if (a >= 1e20) return negative ? -hi[3] : hi[3];
  // From 0.4375 up, atan(a) = atan(c) + atan((a - c) / (1 + a * c)) with c = 0.5, 1, 1.5 or
  // infinity, and id selects atan(c) from hi and lo. For a = 1 the reduced value is 0 and the
  // result is hi[1], pi/4.
  int id = -1;
  if (a < 0.4375) {
    // Returning x itself keeps the sign of -0.0.
    if (a < 1e-29) return x;
  } else if (a < 0.6875) {
    id = 0;
    a = (2.0 * a - 1.0) / (2.0 + a);
  } else if (a < 1.1875) {
    id = 1;
    a = (a - 1.0) / (a + 1.0);
  } else if (a < 2.4375) {
    id = 2;
    a = (a - 1.5) / (1.0 + 1.5 * a);
  } else {
    id = 3;
    a = -1.0 / a;
  }
  const double z = a * a;
  const double w = z * z;
  const double s1 = z * (at[0] + w * (at[2] + w * (at[4] + w * (at[6] + w * (at[8] + w * at[10])))));
  const double s2 = w * (at[1] + w * (at[3] + w * (at[5] + w * (at[7] + w * at[9]))));
  double r;
  if (id < 0) {
    r = a - a * (s1 + s2);
  } else {
    r = hi[id] - ((a * (s1 + s2) - lo[id]) - a);
  }
  return negative ? -r : r;
}

double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return std::nan("");
  constexpr double pi_lo = 1.2246467991473531772e-16;
  if (x == 0 && y == 0) return std::signbit(x) ? (std::signbit(y) ? -pi : pi) : y;
  if (std::isinf(x) || std::isinf(y)) return std::atan2(y, x);  // exact constants only
  if (x == 0) return y > 0 ? pi / 2 : -pi / 2;
  const double a = atan(std::fabs(y / x));
  double r = x > 0 ? a : pi - (a - pi_lo);
  // signbit sees what y < 0 would miss: y = -0.0 with x = -1 gives -pi.
  return std::signbit(y) ? -r : r;
}

}  // namespace trig
