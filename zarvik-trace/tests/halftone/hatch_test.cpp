#include "zarvik-trace/halftone/hatch.h"

#include <gtest/gtest.h>

namespace {

using halftone::DarknessField;
using halftone::HalftoneOptions;

DarknessField row_field(std::vector<double> row) {
  const auto w = static_cast<std::uint32_t>(row.size());
  return halftone::integral_images(std::move(row), w, 1);
}

TEST(ScanLine, RunsFromFirstToLastDarkSample) {
  struct Row {
    std::vector<double> values;
    const char* d;
  };
  // Horizontal line through y = 0.5: samples at x = 0, 0.5, 1.0, ...
  const std::vector<Row> rows = {
      {{0, 0, 0, 0}, ""},
      {{1, 1, 1, 1}, "M0.00 0.50L3.50 0.50"},     // dark to the end: drawn up to the last sample
      {{0, 1, 1, 0}, "M1.50 0.50L2.50 0.50"},
      {{1, 0, 0, 1, 1}, "M0.00 0.50L0.50 0.50M3.50 0.50L4.50 0.50"},
  };
  for (const auto& row : rows) {
    const auto f = row_field(row.values);
    const auto frame = halftone::hatch_frame(0, f.width, f.height);
    halftone::StrokePath out;
    halftone::scan_line(f, frame, 0.5, 0.6, out);
    EXPECT_EQ(out.d, row.d);
  }
  // A single dark sample between light ones is shorter than half a pixel.
  std::vector<double> spike(9, 0.0);
  spike[4] = 1;
  auto f = row_field(spike);
  halftone::StrokePath out;
  halftone::scan_line(f, halftone::hatch_frame(0, f.width, 1), 0.5, 0.9, out);
  EXPECT_EQ(out.d, "");
  EXPECT_EQ(out.nodes, 0u);
}

TEST(HatchFrame, VerticalLinesRunDownFromTheRight) {
  const auto frame = halftone::hatch_frame(90, 10, 4);
  EXPECT_NEAR(frame.normal_min, -10, 1e-12);
  EXPECT_NEAR(frame.normal_max, 0, 1e-12);
  const auto f = halftone::integral_images(std::vector<double>(40, 1.0), 10, 4);
  HalftoneOptions o;
  o.levels = 1;
  o.spacing = 4;
  o.angle = 90;
  auto recs = halftone::hatch({f, o, 1.0});
  ASSERT_EQ(recs.size(), 1u);
  // First line at x = W - pitch / 2, drawn top to bottom; cos 90 is not quite
  // 0, so the samples fall just off the pixel rows and a last line grazes x = 0.
  EXPECT_EQ(recs[0].d, "M8.00 0.50L8.00 4.00M4.00 0.50L4.00 4.00M0.00 0.00L0.00 3.50");
}

TEST(Hatch, FamiliesThresholdsAndPitch) {
  struct Row {
    double darkness;
    std::uint32_t levels;
    std::size_t drawn;
  };
  // Darkness d draws family i where d >= i / (L + 1).
  const std::vector<Row> rows = {{0.2, 3, 0}, {0.3, 3, 1}, {0.5, 3, 2}, {0.8, 3, 3}, {0.5, 1, 1}, {0.4, 1, 0}};
  for (const auto& row : rows) {
    const auto f = halftone::integral_images(std::vector<double>(400, row.darkness), 20, 20);
    HalftoneOptions o;
    o.levels = row.levels;
    auto recs = halftone::hatch({f, o, 1.0});
    ASSERT_EQ(recs.size(), row.levels);
    std::size_t drawn = 0;
    for (const auto& r : recs) drawn += !r.d.empty();
    EXPECT_EQ(drawn, row.drawn) << row.darkness << " L" << row.levels;
  }
  // Below 1.5 working pixels the pitch is 1.5.
  HalftoneOptions o;
  o.spacing = 0.5;
  const auto f = halftone::integral_images(std::vector<double>(9, 1.0), 3, 3);
  EXPECT_EQ(halftone::line_pitch({f, o, 0.5}), 1.5);
  o.levels = 1;
  EXPECT_EQ(halftone::hatch({f, o, 0.5})[0].d, "M0.00 0.75L2.50 0.75M0.00 2.25L2.50 2.25");
}

TEST(Density, LevelsBySetBits) {
  // levels 4: lines 0, 8, ... at 1/5; 4, 12 at 2/5; 2, 6 at 3/5; odd lines at 4/5.
  struct Row {
    double darkness;
    std::uint64_t strokes;
  };
  const std::vector<Row> rows = {{0.1, 0}, {0.3, 2}, {0.5, 4}, {0.7, 8}, {0.9, 16}};
  for (const auto& row : rows) {
    const auto f = halftone::integral_images(std::vector<double>(32 * 4, row.darkness), 4, 32);
    HalftoneOptions o;
    o.levels = 4;
    o.spacing = 2;
    const auto rec = halftone::density({f, o, 1.0});
    EXPECT_EQ(rec.strokes, row.strokes) << row.darkness;
  }
}

}  // namespace
