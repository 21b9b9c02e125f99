#include "zarvik-core/geom/predicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "zarvik-core/base/pcg32.h"

namespace {

int sign(double v) { return (v > 0) - (v < 0); }
int sign128(__int128 v) { return (v > 0) - (v < 0); }

// The exact orientation of points given as integers, for reference.
__int128 orient_int(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                    std::int64_t cx, std::int64_t cy) {
  return (__int128)(ax - cx) * (by - cy) - (__int128)(ay - cy) * (bx - cx);
}

__int128 incircle_int(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                      std::int64_t cx, std::int64_t cy, std::int64_t dx, std::int64_t dy) {
  const __int128 adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx,
                 cdy = cy - dy;
  return (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
         (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
         (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
}

// Points (0.5 + i u, 0.5 + j u) against the line through (12, 12) and
// (24, 24), u one unit in the last place: naive evaluation gets a good share
// of these signs wrong. Scaled by 2^53 the inputs are integers, so the
// reference is exact.
TEST(Predicates, OrientOnNearlyCollinearGrid) {
  const double u = std::ldexp(1.0, -53);
  const std::int64_t scale = std::int64_t{1} << 53;
  int naive_wrong = 0;
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 64; ++j) {
      const double px = 0.5 + i * u, py = 0.5 + j * u;
      const int want = sign128(orient_int(scale / 2 + i, scale / 2 + j, 12 * scale, 12 * scale,
                                          24 * scale, 24 * scale));
      EXPECT_EQ(sign(predicates::orient2d(px, py, 12, 12, 24, 24)), want) << i << "," << j;
      const double naive = (px - 24) * (12 - 24) - (py - 24) * (12 - 24);
      naive_wrong += sign(naive) != want;
    }
  }
  EXPECT_GT(naive_wrong, 0);  // the grid really is beyond plain doubles
}

// Four points on a circle of radius 5 about a far-off centre, then the
// fourth moved one unit in the last place in or out.
TEST(Predicates, InCircleOnNearlyCocircularPoints) {
  struct Case {
    double offset;
  };
  int naive_wrong = 0;
  for (double c : {0.0, 1e6, 3.5e7, 1e9, 1e12}) {
    const double ax = c + 3, ay = c + 4, bx = c - 3, by = c + 4, cx = c - 4, cy = c - 3;
    const double on = c + 5;
    EXPECT_EQ(predicates::incircle(ax, ay, bx, by, cx, cy, on, c), 0.0) << c;
    const double inside = std::nextafter(on, 0.0), outside = std::nextafter(on, 2 * on + 10);
    EXPECT_GT(predicates::incircle(ax, ay, bx, by, cx, cy, inside, c), 0.0) << c;
    EXPECT_LT(predicates::incircle(ax, ay, bx, by, cx, cy, outside, c), 0.0) << c;
    // Clockwise order flips the sign.
    EXPECT_LT(predicates::incircle(bx, by, ax, ay, cx, cy, inside, c), 0.0) << c;
    for (double dx : {inside, outside}) {
      const double adx = ax - dx, ady = ay - c, bdx = bx - dx, bdy = by - c, cdx = cx - dx,
                   cdy = cy - c;
      const double naive = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                           (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                           (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
      naive_wrong += sign(naive) != (dx == inside ? 1 : -1);
    }
  }
  EXPECT_GT(naive_wrong, 0);
}

// The exact paths alone against integer arithmetic, on small lattices where
// collinear and cocircular quadruples are common.
TEST(Predicates, ExactPathsMatchIntegerArithmetic) {
  auto g = rng::Pcg32::from_seed(7);
  auto draw = [&](int range) { return static_cast<std::int64_t>(g.next_u32() % range) - range / 2; };
  int zeros = 0;
  for (int k = 0; k < 20000; ++k) {
    const int range = k % 2 ? 9 : (1 << 20);
    std::int64_t v[8];
    for (auto& x : v) x = draw(range);
    const double d[8] = {double(v[0]), double(v[1]), double(v[2]), double(v[3]),
                         double(v[4]), double(v[5]), double(v[6]), double(v[7])};
    const int o = sign128(orient_int(v[0], v[1], v[2], v[3], v[4], v[5]));
    EXPECT_EQ(sign(predicates::orient2d_exact(d[0], d[1], d[2], d[3], d[4], d[5])), o);
    EXPECT_EQ(sign(predicates::orient2d(d[0], d[1], d[2], d[3], d[4], d[5])), o);
    const int ic = sign128(incircle_int(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
    zeros += ic == 0;
    EXPECT_EQ(sign(predicates::incircle_exact(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7])), ic);
    EXPECT_EQ(sign(predicates::incircle(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7])), ic);
  }
  EXPECT_GT(zeros, 100);
}

}  // namespace
