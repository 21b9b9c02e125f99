/*
 * Checks the flow pattern from its parts up to whole drawings: the noise function, the spacings
 * derived from the options, the test that keeps points apart, and then the path text that
 * render_flow writes. The drawing tests build a darkness field, render it, and either compare the
 * text exactly or split it back into lines to check their geometry.
 */
#include "zarvik-trace/flow/flow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../path_text.h"

namespace {

using halftone::HalftoneOptions;

// Compared as a whole sentence, so rewording the message in render_flow needs the same change
// here.
constexpr const char* too_uniform = "the image is too uniform to place anything in (try raising Contrast, or Invert)";

TEST(ValueNoise, HashedLatticeValues) {
  struct Row {
    double x, y;
    std::uint64_t seed;
    double expected;
  };
  // The expected values are compared with EXPECT_EQ, without a tolerance, so even a last-digit
  // change in the arithmetic shows up.
  const std::vector<Row> rows = {
      {0, 0, 1, -0.6653582628763193},
      {0.5, 0.5, 1, -0.3721953603766569},
      {2.25, 7.75, 42, -0.3950972241653329},
  };
  for (const Row& r : rows) EXPECT_EQ(flow::value_noise(r.x, r.y, r.seed), r.expected) << r.x << "," << r.y;
  // Far lattice points, negative ones and the saturated ends wrap without
  // undefined arithmetic and stay in range.
  for (double v : {-1e30, -3.5, 1e19, 9.3e18}) {
    // Passing v and -v tries both signs at each size. 9.3e18, 1e19 and 1e30 exceed the largest
    // signed 64-bit integer, about 9.22e18, where a plain cast would be undefined.
    const double n = flow::value_noise(v, -v, 7);
    EXPECT_GE(n, -1) << v;
    EXPECT_LT(n, 1) << v;
  }
}

// Zero turn and zero edge_power take out both the seeded turning and the pull towards contours,
// which leaves lines at the constant base angle.
HalftoneOptions straight(double spacing, double spread) {
  HalftoneOptions o;
  o.pattern = halftone::HalftonePattern::flow;
  o.spacing = spacing;
  o.spread = spread;
  o.turn = 0;
  o.edge_power = 0;
  return o;
}

// With spacing 2 on a height of 6 the lines sit at y = 1, 3 and 5, half a spacing in from the
// border, and end at x = 9, the last pixel column. Points along a straight line are dropped, so
// three lines have 3 * 2 = 6 nodes.
TEST(Flow, WorkedExampleGivesThreeStraightLines) {
  const auto f = testpath::uniform_field(10, 6, 0.8);
  auto r = flow::render_flow(f, straight(2, 1), 1);
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->d, "M0.00 1.00L9.00 1.00M0.00 3.00L9.00 3.00M0.00 5.00L9.00 5.00");
  EXPECT_EQ(r->strokes, 3u);
  EXPECT_EQ(r->nodes, 6u);
}

TEST(Flow, ContextAtDefaultsAndAtTheFloor) {
  const auto f = testpath::uniform_field(4, 4, 0.5);
  HalftoneOptions o;
  const auto c = flow::flow_context(f, o, 1);
  EXPECT_EQ(c.dark_spacing, 8);
  EXPECT_EQ(c.light_spacing, 32);
  EXPECT_EQ(c.step, 2);
  EXPECT_EQ(c.step_gap, 10);
  EXPECT_EQ(c.noise_scale, 200);
  // A spacing of 0.5 is raised to 1.5 before the light spacing is derived from it: separation(0)
  // is 4 * 1.5 = 6, not 4 * 0.5 = 2.
  o.spacing = 0.5;
  const auto floor = flow::flow_context(f, o, 1);
  EXPECT_EQ(floor.dark_spacing, 1.5);
  EXPECT_EQ(floor.step, 0.75);
  EXPECT_EQ(floor.separation(1), 1.5);
  EXPECT_EQ(floor.separation(0), 6);
}

TEST(Flow, SeparationTestCountsOtherLinesAndDistantSteps) {
  flow::SeparationGrid grid(2, 10, 10);
  grid.add({5, 5, 3, 10});
  struct Row {
    double x, radius;
    std::uint64_t line;
    std::int32_t step, gap;
    bool expected;
  };
  const std::vector<Row> rows = {
      {5.5, 1, 4, 0, 5, true},             // another line
      {6, 1, 4, 0, 5, false},              // exactly at the radius is not closer
      {5.5, 1, 3, 7, 5, false},            // same line, 3 steps away: ignored
      {5.5, 1, 3, 5, 5, true},             // same line, 5 steps away: counts
      {5.5, 1, flow::any_line, 0, 0, true},
      {9.9, 6, 4, 0, 5, true},             // the radius reaches two cells over
  };
  for (const Row& r : rows)
    EXPECT_EQ(flow::too_close(grid, r.x, 5, r.radius, r.line, r.step, r.gap), r.expected) << r.x << " " << r.line;
}

TEST(Flow, TooUniformAndTooShort) {
  const auto white = testpath::uniform_field(20, 20, 0);
  auto r = flow::render_flow(white, straight(2, 1), 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), too_uniform);
  // Single dark pixels between the grid seeds do not count.
  const auto specks = testpath::field_of(20, 20, [](std::uint32_t i, std::uint32_t j) {
    return (i % 8 == 0 && j % 8 == 0) ? 1.0 : 0.0;
  });
  r = flow::render_flow(specks, straight(8, 1), 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), too_uniform);
  // A seed in a band narrower than a line's minimum length: traced, not drawn.
  const auto narrow = testpath::field_of(40, 40, [](std::uint32_t i, std::uint32_t) { return i >= 6 && i < 9; });
  // The band covers columns 6 to 8 only. A seed was found, so the result is a success with an
  // empty path rather than the refusal above.
  r = flow::render_flow(narrow, straight(4, 1), 1);
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->d, "");
}

// Every pair of points on different drawn lines keeps half the dark
// spacing apart: the lines never cross.
void expect_spaced(const std::string& d, double min_gap) {
  // Requiring more than three lines keeps the pairwise loops from passing on an empty or nearly
  // empty drawing.
  const auto lines = testpath::subpaths(d);
  ASSERT_GT(lines.size(), 3u);
  for (std::size_t a = 0; a < lines.size(); ++a)
    for (std::size_t b = a + 1; b < lines.size(); ++b)
      for (auto p : lines[a])
        for (auto q : lines[b]) ASSERT_GE(curve::distance(p, q), min_gap) << a << " " << b;
}

TEST(Flow, SwirlingLinesKeepApartAndFollowTheSeed) {
  // Darkness runs from 0.2 in the top row to just under 0.9 near the bottom, so spacing and
  // contour direction both vary over the picture.
  const auto f = testpath::field_of(120, 90, [](std::uint32_t i, std::uint32_t j) {
    return 0.2 + 0.7 * std::sin(i * 0.05) * std::sin(i * 0.05) * (j / 90.0);
  });
  HalftoneOptions o = straight(4, 3);
  o.turn = 180;
  o.swirl = 40;
  o.edge_power = 0.3;
  auto a = flow::render_flow(f, o, 1);
  ASSERT_TRUE(a) << a.message();
  // The limit is 2 - 0.02 = 1.98. Coordinates are written with two decimals, which can shift the
  // distance between two points by up to about 0.014.
  expect_spaced(a->d, 0.5 * 4 - 0.02);
  EXPECT_EQ(testpath::subpaths(a->d).size(), a->strokes);
  auto again = flow::render_flow(f, o, 1);
  EXPECT_EQ(again->d, a->d);
  o.rng_seed = 2;
  auto other = flow::render_flow(f, o, 1);
  ASSERT_TRUE(other);
  EXPECT_NE(other->d, a->d);
  // Without turning, the seed selects nothing.
  o.turn = 0;
  // edge_power is still 0.3 here, so the contours keep bending the lines; only the seeded part is
  // gone.
  auto flat1 = flow::render_flow(f, o, 1);
  o.rng_seed = 1;
  auto flat2 = flow::render_flow(f, o, 1);
  EXPECT_EQ(flat1->d, flat2->d);
}

TEST(Flow, StraightLinesRunAtTheAngleLeftToRight) {
  const auto f = testpath::uniform_field(60, 40, 1);
  for (double angle : {0.0, 90.0}) {
    HalftoneOptions o = straight(4, 1);
    o.angle = angle;
    auto r = flow::render_flow(f, o, 1);
    ASSERT_TRUE(r);
    for (const auto& line : testpath::subpaths(r->d)) {
      ASSERT_EQ(line.size(), 2u);
      if (angle == 0) {
        EXPECT_EQ(line[0].y, line[1].y);
        EXPECT_LT(line[0].x, line[1].x);
      } else {
        // Exact equality works because the coordinates are read back from two-decimal text, which
        // hides the tiny error in the cosine of 90 degrees.
        EXPECT_EQ(line[0].x, line[1].x);
        EXPECT_LT(line[0].y, line[1].y);
      }
    }
  }
}

}  // namespace
