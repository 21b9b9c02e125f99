/*
 * Tests the ink mask from its parts upward: the sliding maximum against a brute-force window, the
 * radius and speck formulas against small tables, then whole masks made from drawn images. Each
 * mask has one paper cell of padding on every side, so pixel (x, y) is read at cell (y + 1) * w +
 * x + 1. A page without ink must come back as a failed result carrying kNoInk, not as an empty
 * plane.
 */
#include <gtest/gtest.h>

#include <random>

#include "drawing.h"

namespace {

using namespace centerline;

// Clamping j repeats the edge values, which cannot change a maximum, so the window may run past
// both ends. With n = 0 the loop body is not entered and the empty clamp range 0 to -1 is never
// used.
std::vector<std::uint8_t> naive_max(const std::vector<std::uint8_t>& s, std::int64_t r) {
  std::vector<std::uint8_t> out;
  const auto n = static_cast<std::int64_t>(s.size());
  for (std::int64_t i = 0; i < n; ++i) {
    std::uint8_t m = 0;
    for (std::int64_t j = i - r; j <= i + r; ++j) m = std::max(m, s[static_cast<std::size_t>(std::clamp<std::int64_t>(j, 0, n - 1))]);
    out.push_back(m);
  }
  return out;
}

TEST(CenterlineMask, RunningMaxEqualsTheNaiveWindowMaximum) {
  std::mt19937 rng(7);
  std::vector<std::uint8_t> scratch, out;
  // Steps by 1 up to 12 and then by 17 up to 199, so many windows are far wider than the array
  // they slide over.
  for (std::uint64_t radius = 0; radius <= 200; radius += (radius < 12 ? 1 : 17)) {
    for (std::size_t n : {0, 1, 2, 5, 31, 64, 333}) {
      std::vector<std::uint8_t> s(n);
      for (auto& v : s) v = static_cast<std::uint8_t>(rng() % 256);
      // scratch and out are reused while n jumps from 333 back to 0, so leftovers of an earlier
      // call must not show in the result.
      running_max(s, radius, scratch, out);
      EXPECT_EQ(out, naive_max(s, static_cast<std::int64_t>(radius))) << "n " << n << " radius " << radius;
    }
  }
}

TEST(CenterlineMask, WindowRadiusAndSpeckSize) {
  struct {
    std::uint32_t w, h;
    std::uint64_t r;
  } radii[] = {{300, 200, 8}, {399, 10, 9}, {10, 400, 10}, {12000, 5, 200}, {1, 1, 8}};
  // The rows fit the longer side divided by 40, rounded down and held between 8 and 200: 399 gives
  // 9, 300 would give 7 but is raised to 8, and 12000 would give 300 but is cut to 200.
  for (const auto& c : radii) EXPECT_EQ(window_radius(c.w, c.h), c.r) << c.w << "x" << c.h;
  struct {
    double f;
    std::uint64_t speckle, s;
  } specks[] = {{1, 4, 4}, {1, 1, 1}, {1, 0, 0}, {1, 100, 16}, {2.5, 4, 10}, {1.125, 4, 5}, {NAN, 4, 0}};
  // The factor scales the size and the product is rounded: 1.125 x 4 = 4.5 gives 5. A speckle of
  // 100 is capped at 16, and a NaN factor turns filtering off with 0.
  for (const auto& c : specks) EXPECT_EQ(speck_size(c.f, c.speckle), c.s) << c.f << " " << c.speckle;
}

image::Raster with_dots() {
  auto r = testimg::solid(40, 30, 255, 255, 255);
  for (std::uint32_t x = 5; x < 9; ++x) testimg::set(r, x, 5, 0, 0, 0);  // 4 x 1
  for (std::uint32_t y = 15; y < 18; ++y)
    for (std::uint32_t x = 20; x < 23; ++x) testimg::set(r, x, y, 0, 0, 0);  // 3 x 3
  return r;
}

// The image holds 4 + 9 = 13 ink pixels. At speck 4 the block goes, since both its sides are 3,
// while the dash stays because its long side is not below 4. At 5 both go and no ink is left.
TEST(CenterlineMask, SpecksGoOnlyWhenBothSidesAreShort) {
  struct {
    std::uint64_t speck, ink;
  } cases[] = {{0, 13}, {1, 13}, {3, 13}, {4, 4}, {5, 0}};
  for (const auto& c : cases) {
    auto m = ink_mask(with_dots(), 128, c.speck);
    if (c.ink == 0) {
      ASSERT_FALSE(m.ok());
      EXPECT_EQ(m.message(), kNoInk);
      continue;
    }
    ASSERT_TRUE(m.ok()) << m.message();
    EXPECT_EQ(m->w, 42u);
    EXPECT_EQ(drawing::ink(*m), c.ink) << "speck " << c.speck;
    EXPECT_EQ(m->cells[6 * 42 + 6], 1) << "pixel (5, 5) sits at padded (6, 6)";
  }
}

TEST(CenterlineMask, WhitePageAndSingleDot) {
  auto white = ink_mask(testimg::solid(30, 20, 255, 255, 255), 0, 4);
  ASSERT_FALSE(white.ok());
  EXPECT_EQ(white.message(), kNoInk);
  auto dot = testimg::solid(30, 20, 255, 255, 255);
  testimg::set(dot, 3, 4, 0, 0, 0);
  auto m = ink_mask(dot, 0, 0);
  ASSERT_TRUE(m.ok()) << m.message();
  EXPECT_EQ(drawing::ink(*m), 1u);
}

TEST(CenterlineMask, ShadowedPaperNormalisesToWhite) {
  // Paper darkening from 250 to 140 left to right, with a line at 45 % of the
  // paper's brightness and a faint smudge at 90 %.
  const std::uint32_t w = 240, h = 120;
  auto r = testimg::solid(w, h, 0, 0, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double paper = 250 - 110.0 * x / (w - 1);
      double v = paper;
      if (y >= 58 && y < 62) v = paper * 0.45;
      if (y >= 20 && y < 26 && x >= 100 && x < 130) v = paper * 0.9;
      const auto g = static_cast<std::uint8_t>(v);
      testimg::set(r, x, y, g, g, g);
    }
  auto m = ink_mask(r, 0, 4);
  // Relative to the paper beside it the line is about 0.45 x 255 = 115 and the smudge about 229 in
  // every column, although the raw line runs from 112 down to 63. Only the line may become ink.
  ASSERT_TRUE(m.ok()) << m.message();
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const bool line = y >= 58 && y < 62;
      ASSERT_EQ(m->cells[(y + 1) * m->w + x + 1], line ? 1 : 0) << x << "," << y;
    }
}

TEST(CenterlineMask, UniformImageKeepsOnlyNormalisedBlack) {
  // Otsu finds no split in a uniform plane, so only normalised 0 is ink.
  auto grey = ink_mask(testimg::solid(20, 20, 90, 90, 90), 0, 0);
  // The divisor is at least 128, so grey 90 becomes about 90 / 128 x 255 = 179 and is not black.
  EXPECT_FALSE(grey.ok());
  // Black stays 0 because of that same floor; dividing by the local maximum alone would be 0 / 0.
  auto black = ink_mask(testimg::solid(20, 20, 0, 0, 0), 0, 0);
  ASSERT_TRUE(black.ok());
  EXPECT_EQ(drawing::ink(*black), 400u);
  // threshold 255 takes everything below pure normalised white.
  auto all = ink_mask(testimg::solid(20, 20, 250, 250, 250), 255, 0);
  ASSERT_FALSE(all.ok()) << "250 / max(250, 128) normalises to 255";
}

}  // namespace
