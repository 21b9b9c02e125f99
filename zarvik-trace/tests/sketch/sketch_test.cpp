/*
 * Runs the sketch renderer on small synthetic darkness fields and reads the strokes back from the
 * path text. The expectations cover the refusal of fields that are too light, the budget of steps
 * shared by the strokes, the directions a stroke may turn to, its starting pixel, and the effect
 * of seed, curves and erasing. Options are sanitised once in the helper and then changed by the
 * tests, so those later values reach the renderer as written.
 */
#include "zarvik-trace/sketch/sketch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../path_text.h"

namespace {

using halftone::HalftoneOptions;

// Spelled out here rather than taken from the library, so a change to the wording fails the test.
constexpr const char* too_uniform = "the image is too uniform to place anything in (try raising Contrast, or Invert)";

HalftoneOptions sketch_opts() {
  HalftoneOptions o;
  o.pattern = halftone::HalftonePattern::sketch;
  return halftone::sanitize_options(o);
}

// A dark disc on white, darker towards its middle.
halftone::DarknessField disc(std::uint32_t size) {
  return testpath::field_of(size, size, [size](std::uint32_t i, std::uint32_t j) {
    // The distance is taken from the pixel centre in units of the radius, 0.4 of the size.
    // Darkness falls from about 1 in the middle to 0.5 at the rim, then drops straight to 0.
    const double r = std::hypot(i + 0.5 - size / 2.0, j + 0.5 - size / 2.0) / (size * 0.4);
    return r < 1 ? 1 - 0.5 * r : 0.0;
  });
}

TEST(Sketch, NothingDarkEnoughIsTheUniformSentence) {
  struct Row {
    const char* name;
    halftone::DarknessField field;
  };
  // A dot smaller than one step averages below 0.04 on every way out.
  const std::vector<Row> rows = {
      {"white", testpath::uniform_field(30, 30, 0.03)},
      {"speck", testpath::field_of(40, 40, [](std::uint32_t i, std::uint32_t j) { return i == 20 && j == 20 ? 0.9 : 0.0; })},
  };
  for (const Row& r : rows) {
    auto got = sketch::render_sketch(r.field, sketch_opts(), 1);
    ASSERT_FALSE(got) << r.name;
    EXPECT_EQ(got.message(), too_uniform) << r.name;
  }
}

// A stroke of n steps has n + 1 points, so nodes minus strokes is the number of steps spent. Five
// strokes of one step give 10 nodes and 10 - 5 = 5 steps, the whole budget; a run of 40 allows 41
// points.
TEST(Sketch, BudgetRunAndFan) {
  const auto f = disc(64);
  struct Row {
    std::uint32_t segments, run, tests;
    bool curves;
    std::uint64_t strokes;  // 0: not checked
    std::uint64_t max_points;
  };
  const std::vector<Row> rows = {
      {1, 40, 24, true, 1, 2},      // one stroke of one step, straight even with curves
      {5, 1, 24, false, 5, 2},      // single straight steps until the budget is spent
      {200, 40, 4, false, 0, 41},
      {200, 40, 3, false, 0, 41},
  };
  for (const Row& r : rows) {
    HalftoneOptions o = sketch_opts();
    o.segments = r.segments;
    o.run = r.run;
    o.tests = r.tests;
    o.curves = r.curves;
    auto got = sketch::render_sketch(f, o, 1);
    ASSERT_TRUE(got) << got.message();
    const auto strokes = testpath::subpaths(got->d);
    EXPECT_EQ(strokes.size(), got->strokes);
    if (r.strokes) EXPECT_EQ(got->strokes, r.strokes) << r.segments;
    std::uint64_t nodes = 0;
    for (const auto& s : strokes) {
      nodes += s.size();
      EXPECT_LE(s.size(), r.max_points);
      EXPECT_EQ(got->d.find('C'), std::string::npos);
      // A turn needs two steps, hence three points, so strokes of two points skip this loop. The
      // absolute atan2 of cross and dot gives the angle from 0 to pi, whichever side the stroke
      // turns to.
      for (std::size_t k = 2; k < s.size(); ++k) {
        const curve::Point a = s[k - 1] - s[k - 2], b = s[k] - s[k - 1];
        const double turn = std::abs(std::atan2(curve::cross(a, b), curve::dot(a, b)));
        // Four directions: straight on or a right angle, never back. Three:
        // a 120 degree turn is never allowed, so the stroke runs straight.
        if (r.tests == 4) EXPECT_TRUE(turn < 0.01 || std::abs(turn - 1.5707963) < 0.01) << turn;
        if (r.tests == 3) EXPECT_LT(turn, 0.01);
      }
    }
    EXPECT_EQ(nodes, got->nodes);
    EXPECT_LE(got->nodes - got->strokes, r.segments);
  }
}

TEST(Sketch, FirstStrokeStartsAtTheDarkestPixel) {
  auto f = testpath::uniform_field(40, 40, 0.3);
  f.values[17 * 40 + 23] = 0.9;
  // Writing into the values leaves the sums derived from them out of date, so the field is built
  // again. Index 17 * 40 + 23 is column 23, row 17, whose centre is 23.50 17.50.
  f = halftone::integral_images(f.values, 40, 40);
  HalftoneOptions o = sketch_opts();
  o.segments = 1;
  auto got = sketch::render_sketch(f, o, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->d.substr(0, 12), "M23.50 17.50");
  EXPECT_EQ(got->nodes, 2u);
}

TEST(Sketch, CurvesSeedsAndTheFieldUntouched) {
  const auto f = disc(48);
  // The same field serves several renders below, so the erasing has to work on the renderer's own
  // copy; otherwise the repeat with the same seed would start from a lighter field.
  const auto before = f.values;
  HalftoneOptions o = sketch_opts();
  o.segment = 4;
  o.curves = true;
  auto a = sketch::render_sketch(f, o, 1);
  ASSERT_TRUE(a);
  EXPECT_EQ(f.values, before);
  EXPECT_NE(a->d.find('C'), std::string::npos);
  EXPECT_EQ(sketch::render_sketch(f, o, 1)->d, a->d);
  o.rng_seed = 99;
  EXPECT_NE(sketch::render_sketch(f, o, 1)->d, a->d);
  // More erasing per pass leaves less for later strokes.
  o.curves = false;
  // Both renders keep seed 99 and straight strokes, so the erase strength is the only difference
  // between the two node counts.
  o.erase = 1;
  const auto bold = sketch::render_sketch(f, o, 1)->nodes;
  o.erase = 0.05;
  const auto light = sketch::render_sketch(f, o, 1)->nodes;
  EXPECT_LT(bold, light);
}

}  // namespace
