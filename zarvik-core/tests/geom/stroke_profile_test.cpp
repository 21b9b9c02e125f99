/*
 * Pins the outline that stroke_profile draws around a path whose width changes along its length.
 * The outline tests build a small path, pass it to profile_outline with width stops and a fallback
 * width, and read the resulting anchors by index. Those indexes hold because a segment's sample
 * count follows from its chord, which the first test fixes for the others.
 */
#include "zarvik-core/geom/stroke_profile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "path_builders.h"

namespace {

using model::StrokeProfile;
using model::WidthStop;
using testpaths::of;
using testpaths::polygon;

TEST(StrokeProfile, SamplesPerSegment) {
  // Half the chord, held between 6 and 48: 14 gives 7, 96 gives 48 and 200 stays there. NaN falls
  // to the lower bound.
  const std::vector<std::pair<double, int>> rows = {{0, 6}, {3, 6}, {12, 6}, {14, 7}, {20, 10}, {96, 48}, {200, 48}, {NAN, 6}};
  for (const auto& [chord, n] : rows) EXPECT_EQ(stroke_profile::samples_for(chord), n) << chord;
}

TEST(StrokeProfile, WideningLineGives116Anchors) {
  const model::VectorPath line = of({polygon({{0, 0}, {100, 0}}, false)});
  const StrokeProfile profile{{WidthStop{0, 0, 2}, WidthStop{0, 1, 10}}};
  const model::VectorPath out = stroke_profile::profile_outline(line, profile, 4);
  ASSERT_EQ(out.subpaths.size(), 1u);
  const auto& a = out.subpaths[0].anchors;
  ASSERT_EQ(a.size(), 116u);  // 49 + 9 + 49 + 9
  // One side runs from half-width 1 to 5, linearly over the 48 samples.
  for (std::size_t m = 0; m <= 48; ++m) {
    EXPECT_NEAR(a[m].point.x, 100.0 * m / 48, 1e-9);
    EXPECT_NEAR(a[m].point.y, 1 + 4.0 * m / 48, 1e-9);
  }
  // The fifth of a cap's nine anchors is its tip, hence the + 4: 100 + 5 here, 0 - 1 at the start.
  EXPECT_NEAR(a[49 + 4].point.x, 105, 1e-9);    // end cap of radius 5
  EXPECT_NEAR(a[58 + 49 + 4].point.x, -1, 1e-9);  // start cap of radius 1
}

TEST(StrokeProfile, StopRules) {
  const model::VectorPath line = of({polygon({{0, 0}, {12, 0}}, false)});  // 6 samples + the end
  auto half_widths = [&](const StrokeProfile& p, double w) {
    std::vector<double> out;
    const model::VectorPath o = stroke_profile::profile_outline(line, p, w);
    // The path lies on y = 0, so the y of the first seven anchors is the half-width itself.
    for (std::size_t m = 0; m < 7; ++m) out.push_back(o.subpaths.at(0).anchors.at(m).point.y);
    return out;
  };
  struct Case {
    const char* name;
    StrokeProfile profile;
    std::vector<double> half;
  };
  // Sample m sits at t = m / 6: with widths running from 0 to 12, m = 2 gives width 4 and
  // half-width 2.
  const std::vector<Case> cases = {
      {"stops of another subpath: constant w", {{WidthStop{3, 0.5, 9}}}, {2, 2, 2, 2, 2, 2, 2}},
      {"one stop", {{WidthStop{0, 0.5, 6}}}, {3, 3, 3, 3, 3, 3, 3}},
      {"t beyond 1 acts as 1", {{WidthStop{0, 0, 0}, WidthStop{0, 1.7, 12}}}, {0, 1, 2, 3, 4, 5, 6}},
      {"negative widths act as 0", {{WidthStop{0, 0, -3}, WidthStop{0, 1, 12}}}, {0, 1, 2, 3, 4, 5, 6}},
      {"equal t: first pair wins at t", {{WidthStop{0, 0.5, 2}, WidthStop{0, 0.5, 8}}}, {1, 1, 1, 1, 4, 4, 4}},
      {"sorted by t, stable", {{WidthStop{0, 1, 12}, WidthStop{0, 0, 0}}}, {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = half_widths(c.profile, 4);
    for (std::size_t m = 0; m < 7; ++m) EXPECT_NEAR(got[m], c.half[m], 1e-12) << m;
  }
  // Zero width all along leaves no outline at all.
  EXPECT_TRUE(stroke_profile::profile_outline(line, {{WidthStop{0, 0, 0}}}, 4).subpaths.empty());
}

TEST(StrokeProfile, ClosedSubpathsGiveTwoRingsOverEverySegment) {
  const model::VectorPath triangle = of({polygon({{0, 0}, {3, 0}, {0, 3}}), polygon({{9, 9}}, false)});
  const model::VectorPath out = stroke_profile::profile_outline(triangle, {{WidthStop{0, 0, 0}, WidthStop{0, 1, 6}}}, 1);
  ASSERT_EQ(out.subpaths.size(), 2u);
  // The one-point subpath adds nothing, and no closing anchor repeats the first.
  EXPECT_EQ(out.subpaths[0].anchors.size(), 18u);  // three segments of 6 samples
  EXPECT_TRUE(out.subpaths[0].closed && out.subpaths[1].closed);
}

}  // namespace
