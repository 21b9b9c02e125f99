#include "zarvik-trace/halftone/dashes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../path_text.h"

namespace {

using halftone::HalftoneOptions;

halftone::StrokePath dash_at(const halftone::DarknessField& f, const HalftoneOptions& o,
                             std::vector<voronoi::Point> pts, double ws = 1) {
  return halftone::dash_strokes({f, o, ws}, pts);
}

TEST(Dashes, LengthFollowsThePixelAndAngleLeans) {
  // Left half black, right half white, a grey column at x = 5.
  const auto f = testpath::field_of(10, 4, [](std::uint32_t i, std::uint32_t) {
    return i == 5 ? 0.5 : i < 5 ? 1.0 : 0.0;
  });
  HalftoneOptions o;
  o.dash = 10;
  struct Row {
    double angle;
    voronoi::Point p;
    const char* d;
  };
  const std::vector<Row> rows = {
      {0, {2.5, 1.5}, "M-2.50 1.50L7.50 1.50"},      // black: F long, left to right
      {0, {8.5, 1.5}, "M7.00 1.50L10.00 1.50"},      // white: 0.3 F
      {0, {5.2, 1.5}, "M1.95 1.50L8.45 1.50"},       // darkness 0.5: 0.65 F
      {0, {-3, 1.5}, "M-4.50 1.50L-1.50 1.50"},      // outside: as on white
      {90, {2.5, 1.5}, "M2.50 -3.50L2.50 6.50"},     // vertical, drawn downward
  };
  for (const Row& r : rows) {
    o.angle = r.angle;
    const auto got = dash_at(f, o, {r.p});
    EXPECT_EQ(got.d, r.d) << r.p.x << " at " << r.angle;
    EXPECT_EQ(got.strokes, 1u);
    EXPECT_EQ(got.nodes, 2u);
  }
  // A dash shorter than half a working pixel is drawn at half a pixel.
  o.angle = 0;
  o.dash = 0.1;
  EXPECT_EQ(dash_at(f, o, {{2.5, 1.5}}, 2).d, "M2.25 1.50L2.75 1.50");
}

TEST(Dashes, EveryPointOneDashAlongTheContours) {
  // Darker to the right: with full edge weight every dash stands upright.
  const auto f = testpath::field_of(40, 40, [](std::uint32_t i, std::uint32_t) { return i / 40.0; });
  HalftoneOptions o;
  o.edge_power = 1;
  o.angle = 30;
  std::vector<voronoi::Point> pts;
  for (int k = 0; k < 25; ++k) pts.push_back({8.0 + k, 5.0 + k});
  const auto got = dash_at(f, o, pts);
  EXPECT_EQ(got.strokes, 25u);
  EXPECT_EQ(got.nodes, 2 * got.strokes);
  for (const auto& dash : testpath::subpaths(got.d)) {
    ASSERT_EQ(dash.size(), 2u);
    EXPECT_NEAR(dash[0].x, dash[1].x, 0.011);
  }
  // An even picture with partial weight keeps the angle, folded.
  o.edge_power = 0.5;
  o.angle = 180;
  const auto even = testpath::uniform_field(10, 10, 1);
  EXPECT_EQ(dash_at(even, o, {{5, 5}}).d, "M1.00 5.00L9.00 5.00");
}

TEST(Dashes, ThePlacementsSentencePassesUnchanged) {
  const auto f = testpath::uniform_field(4, 4, 1);
  HalftoneOptions o;
  const std::string sentence = "the image is too uniform to place anything in (try raising Contrast, or Invert)";
  const kv::Result<std::vector<voronoi::Point>> refused = kv::fail(sentence);
  auto got = halftone::dashes({f, o, 1}, refused);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.message(), sentence);
  const kv::Result<std::vector<voronoi::Point>> placed = std::vector<voronoi::Point>{{1, 1}, {2, 3}};
  auto drawn = halftone::dashes({f, o, 1}, placed);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->strokes, 2u);
  EXPECT_EQ(drawn->nodes, 4u);
}

}  // namespace
