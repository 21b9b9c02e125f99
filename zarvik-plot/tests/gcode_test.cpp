/*
 * Compares generated G-code with complete expected programs, so a change in wording, order or
 * number format shows at once. Small hand-made toolpaths go through emit_gcode, which returns the
 * job as chunks plus a cancel text, or through generate_gcode_text, which gives the same job as
 * one string. Both pen styles are covered, Z moves and M3/M5 commands.
 */
#include "zarvik-plot/gcode.h"

#include <gtest/gtest.h>

namespace {

using toolpath::Pen;
using toolpath::Segment;
using toolpath::Toolpath;
using zarvik_plot::PlotOptions;

// The cut begins at the point where the travel ends, so its first point gives no move of its own
// in the output.
Toolpath example() {
  Toolpath t;
  t.segments.push_back({Pen::up, {{0, 0}, {10, 10}}, std::nullopt, std::nullopt});
  t.segments.push_back({Pen::down, {{10, 10}, {20, 10}, {20, 20}}, std::nullopt, std::nullopt});
  return t;
}

// The doubled pen up is expected: one belongs to the opening lines and one to the travel. In the
// empty job below, the second comes from the ending.
TEST(Gcode, DefaultOptionsExample) {
  EXPECT_EQ(zarvik_plot::generate_gcode_text(example(), PlotOptions{}),
            "; Korvantile G-code\nG21 ; units (mm)\nG90 ; absolute positioning\n"
            "G0 Z5 ; pen up\nG0 Z5 ; pen up\nG0 X10 Y10\n; cut\nG1 Z0 F1500 ; pen down\n"
            "G1 X20 Y10\nG1 X20 Y20\nG0 Z5 ; pen up\nM2 ; program end\n");
}

TEST(Gcode, EmptyToolpathAndCancel) {
  const auto job = zarvik_plot::emit_gcode(Toolpath{}, PlotOptions{});
  ASSERT_EQ(job.chunks.size(), 1u);
  EXPECT_EQ(job.chunks[0].text,
            "; Korvantile G-code\nG21 ; units (mm)\nG90 ; absolute positioning\n"
            "G0 Z5 ; pen up\nG0 Z5 ; pen up\nM2 ; program end\n");
  EXPECT_EQ(job.cancel, "G0 Z5 ; pen up\nM2 ; program end\n");
}

// M3 carries no feed, so the feed goes on the first G1 after it. A segment's own speed, 800,
// replaces the default 1500. The travel rate, up speed and advance ending set here leave no trace
// in the text.
TEST(Gcode, CommandModeCarriesFeedOnFirstMoveAndForceAsS) {
  PlotOptions o;
  o.use_z_axis = false;
  o.units = zarvik_plot::Units::inch;
  o.travel_rate = 99;
  o.end_action = zarvik_plot::EndAction::advance;
  Toolpath t = example();
  t.up_speed = 7;
  t.segments.push_back({Pen::up, {{20, 20}, {1, 1}}, std::nullopt, std::nullopt});
  t.segments.push_back({Pen::down, {{1, 1}, {2, 2}, {3, 3}},
                        toolpath::SegmentAttrs{model::Role::Draw, std::nullopt, 40.5, 800},
                        std::nullopt});
  EXPECT_EQ(zarvik_plot::generate_gcode_text(t, o),
            "; Korvantile G-code\nG20 ; units (inch)\nG90 ; absolute positioning\n"
            "M5 ; pen up\nM5 ; pen up\nG0 X10 Y10\n; cut\nM3 ; pen down\n"
            "G1 X20 Y10 F1500\nG1 X20 Y20\nM5 ; pen up\nG0 X1 Y1\n; draw\nM3 S40.5 ; pen down\n"
            "G1 X2 Y2 F800\nG1 X3 Y3\nM5 ; pen up\nM2 ; program end\n");
}

TEST(Gcode, ToolChangeClosesTheChunkAfterItsTravel) {
  Toolpath t = example();
  toolpath::JobTool pen{"Pen", "#ff0000", std::nullopt, {"A"}};
  t.segments.push_back({Pen::up, {{20, 20}, {50, 50}}, std::nullopt, pen});
  // A path of one point still writes its travel, and a tool change with no work after it still
  // opens a last chunk.
  t.segments.push_back({Pen::up, {{50, 50}}, std::nullopt, toolpath::JobTool{"Blade"}});
  const auto job = zarvik_plot::emit_gcode(t, PlotOptions{});
  ASSERT_EQ(job.chunks.size(), 3u);
  EXPECT_TRUE(job.chunks[0].text.ends_with("G0 X50 Y50\n; tool change: Pen #ff0000\n"));
  EXPECT_EQ(job.chunks[0].next_tool, pen);
  EXPECT_EQ(job.chunks[1].text, "G0 Z5 ; pen up\nG0 X50 Y50\n; tool change: Blade\n");
  EXPECT_FALSE(job.chunks[2].next_tool);
  EXPECT_EQ(zarvik_plot::joined_text(job.chunks), zarvik_plot::generate_gcode_text(t, PlotOptions{}));
}

// The segment has force but no speed, so the plunge falls back to F1500, while the force appears
// only as a note rounded to three decimals, 12.34567 to 12.346.
TEST(Gcode, ZModePlungeCarriesFeedAndForceNote) {
  Toolpath t;
  const toolpath::SegmentAttrs a{model::Role::Cut, std::nullopt, 12.34567, std::nullopt};
  for (int i = 0; i < 2; ++i) {
    t.segments.push_back({Pen::up, {{0, 0}, {1, 1}}, std::nullopt, std::nullopt});
    t.segments.push_back({Pen::down, {{1, 1}, {2, 1}}, a, std::nullopt});
  }
  const std::string text = zarvik_plot::generate_gcode_text(t, PlotOptions{});
  EXPECT_NE(text.find("; cut\n; force 12.346\nG1 Z0 F1500 ; pen down\nG1 X2 Y1\nG0 Z5"), std::string::npos);
}

}  // namespace
