/*
 * Checks the HPGL writer against exact command strings for two machine dialects: one packs points
 * into a single PD and puts commands on lines, the other writes one D per point with no line
 * breaks. Toolpaths are given in millimetres and come out at 40 units per millimetre, so most
 * expected numbers can be worked out by hand. emit_hpgl returns chunks and a cancel text or an
 * error, and generate_hpgl_text joins the chunks. Later tests cover tool changes, speed handling
 * and the frame for print-and-cut jobs.
 */
#include "zarvik-plot/hpgl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using toolpath::Pen;
using toolpath::SegmentAttrs;
using toolpath::Toolpath;
using zarvik_plot::EndAction;
using zarvik_plot::PlotOptions;

// In plotter units the travel ends at 400,800 and the cut runs through 1200,800 to 1200,1600.
Toolpath worked_example() {
  Toolpath t;
  t.segments.push_back({Pen::up, {{0, 0}, {10, 20}}, std::nullopt, std::nullopt});
  t.segments.push_back({Pen::down, {{10, 20}, {30, 20}, {30, 40}},
                        SegmentAttrs{model::Role::Cut, std::nullopt, 50.0, 10.0}, std::nullopt});
  return t;
}

PlotOptions on(std::string machine, EndAction end = EndAction::return_home) {
  PlotOptions o;
  o.profile_id = std::move(machine);
  o.end_action = end;
  return o;
}

TEST(Hpgl, WorkedExample) {
  struct Row {
    std::string machine;
    EndAction end;
    std::string text;
  };
  // The endings differ only in the last move: home goes to 0,0, stay repeats the last point
  // 1200,1600, and advance goes 30 mm further on both axes, 1200 + 1200 and 1600 + 1200. On
  // generic-hpgl, returning home is just a PU.
  const Row rows[] = {
      {"generic-hpgl", EndAction::return_home, "IN;SP1;\nPU400,800;\nFS50;\nVS10;\nPD1200,800,1200,1600;\nPU;\n"},
      {"skycut-c", EndAction::return_home, "IN;PA;P0;U400,800;FS50;VS10;D1200,800;D1200,1600;U0,0;@;"},
      {"skycut-c", EndAction::stay, "IN;PA;P0;U400,800;FS50;VS10;D1200,800;D1200,1600;U1200,1600;@;"},
      {"skycut-c", EndAction::advance, "IN;PA;P0;U400,800;FS50;VS10;D1200,800;D1200,1600;U2400,2800;@;"},
      {"generic-hpgl", EndAction::advance, "IN;SP1;\nPU400,800;\nFS50;\nVS10;\nPD1200,800,1200,1600;\nPU2400,2800;\nPU;\n"},
  };
  for (const Row& r : rows) {
    auto text = hpgl::generate_hpgl_text(worked_example(), on(r.machine, r.end));
    ASSERT_TRUE(text.ok()) << text.message();
    EXPECT_EQ(*text, r.text) << r.machine;
  }
  EXPECT_EQ(hpgl::emit_hpgl(worked_example(), on("generic-hpgl"))->cancel, "PU;\n");
  EXPECT_EQ(hpgl::emit_hpgl(worked_example(), on("skycut-c"))->cancel, "U0,0;@;");
}

// The toolpath is empty, so these errors come from the machine and options alone. Messages use the
// machine's display name, not its id.
TEST(Hpgl, Errors) {
  EXPECT_EQ(hpgl::emit_hpgl(Toolpath{}, on("generic-gcode")).message(),
            "Generic G-code plotter does not use HPGL.");
  PlotOptions marks = on("generic-hpgl");
  marks.reg_marks.enabled = true;
  EXPECT_EQ(hpgl::emit_hpgl(Toolpath{}, marks).message(),
            "Generic HPGL cutter has no registration camera, so it cannot run a print-and-cut job.");
  EXPECT_FALSE(hpgl::emit_hpgl(Toolpath{}, on("no-such-machine")).ok());
}

TEST(Hpgl, Numbers) {
  // Three decimals at most, with trailing zeros dropped. 0.0625 is an exact tie and goes to the
  // even digit, 0.062. A negative value that rounds to nothing loses its sign, and large values
  // are written without an exponent.
  const std::pair<double, std::string> numbers[] = {
      {50, "50"},       {1500, "1500"}, {12.34567, "12.346"}, {0.5, "0.5"},
      {0.0004, "0"},    {-0.0004, "0"}, {0.0625, "0.062"},        {0.0015, "0.002"},
      {-2.5, "-2.5"},   {NAN, "NaN"},   {INFINITY, "inf"},    {-INFINITY, "-inf"},
      {1e20, "100000000000000000000"}};
  for (const auto& [v, text] : numbers) EXPECT_EQ(zarvik_plot::format_number(v), text) << v;
  // 0.0125 mm is exactly half a unit and rounds away from zero on both sides. NaN becomes 0, and
  // values beyond the integer range stop at its limits instead of overflowing.
  const std::pair<double, std::int64_t> units[] = {
      {0.0125, 1}, {-0.0125, -1}, {NAN, 0}, {1e300, std::numeric_limits<std::int64_t>::max()},
      {-INFINITY, std::numeric_limits<std::int64_t>::min()}};
  for (const auto& [mm, pu] : units) EXPECT_EQ(hpgl::to_plotter_units(mm, 40), pu) << mm;
  // The smallest value has no positive counterpart, so a formatter that negates first would
  // overflow here.
  EXPECT_EQ(hpgl::format_int(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(Hpgl, ToolChangesSplitChunksAndResendForceAndSpeed) {
  Toolpath t = worked_example();
  toolpath::JobTool pen{"Pen", "#00ff00", std::nullopt, {"Leaf"}};
  // This travel carries the tool, so it still belongs to the first chunk, which ends at 60 and 70
  // mm, 2400,2800. Everything after it goes into the next chunk.
  t.segments.push_back({Pen::up, {{30, 40}, {60, 70}}, std::nullopt, pen});
  t.segments.push_back({Pen::up, {{60, 70}, {10, 20}}, std::nullopt, std::nullopt});
  // Force and speed equal those of the earlier cut on purpose: they would be left out as unchanged
  // if the tool change did not reset what was last sent.
  t.segments.push_back({Pen::down, {{10, 20}, {30, 20}},
                        SegmentAttrs{model::Role::Draw, std::nullopt, 50.0, 10.0}, std::nullopt});
  t.tools = {pen};
  auto job = hpgl::emit_hpgl(t, on("generic-hpgl"));
  ASSERT_TRUE(job.ok());
  ASSERT_EQ(job->chunks.size(), 2u);
  EXPECT_EQ(job->chunks[0].next_tool, pen);
  EXPECT_TRUE(job->chunks[0].text.ends_with("PU2400,2800;\n"));
  // Pen 2 selected before the travel to the new work; force and speed again.
  EXPECT_EQ(job->chunks[1].text, "SP2;\nPU400,800;\nFS50;\nVS10;\nPD1200,800;\nPU;\n");
  EXPECT_FALSE(job->chunks[1].next_tool);
  EXPECT_EQ(zarvik_plot::joined_text(job->chunks), *hpgl::generate_hpgl_text(t, on("generic-hpgl")));
  // The long pattern starts with the cancel key, so both searches land on the same place when the
  // tool list directly follows it.
  EXPECT_EQ(zarvik_plot::to_json(*job).find("\"cancel\":\"PU;\\n\",\"tools\":[{\"label\":\"Pen\""),
            zarvik_plot::to_json(*job).find("\"cancel\""));
}

// VS stays in force until the next VS. With a speed of its own, the cut sets VS10 after the
// travel's VS30; without one, the cut would run at 30, so the travel speed is not sent at all.
TEST(Hpgl, UpSpeedOnlyBeforeWorkWithASpeed) {
  Toolpath t = worked_example();
  t.up_speed = 30;
  EXPECT_EQ(*hpgl::generate_hpgl_text(t, on("generic-hpgl")),
            "IN;SP1;\nVS30;\nPU400,800;\nFS50;\nVS10;\nPD1200,800,1200,1600;\nPU;\n");
  t.segments[1].attrs->speed.reset();
  EXPECT_EQ(*hpgl::generate_hpgl_text(t, on("generic-hpgl")),
            "IN;SP1;\nPU400,800;\nFS50;\nPD1200,800,1200,1600;\nPU;\n");
}

// Even with nothing to draw, the opening and ending commands are sent, and the JSON has no tools
// key when the job has no tools.
TEST(Hpgl, EmptyToolpathStillMakesOneChunk) {
  auto job = hpgl::emit_hpgl(Toolpath{}, on("skycut-c"));
  ASSERT_EQ(job->chunks.size(), 1u);
  EXPECT_EQ(job->chunks[0].text, "IN;PA;P0;U0,0;@;");
  EXPECT_EQ(zarvik_plot::to_json(*job).find("tools"), std::string::npos);
}

// Drawing box (20,30)-(120,80) mm with the default mark options.
Toolpath box_job() {
  Toolpath t;
  t.segments.push_back({Pen::up, {{0, 0}, {20, 30}}, std::nullopt, std::nullopt});
  t.segments.push_back({Pen::down, {{20, 30}, {120, 30}, {120, 80}, {20, 80}, {20, 30}},
                        SegmentAttrs{}, std::nullopt});
  return t;
}

TEST(Hpgl, PrintAndCutPreambleAndFrame) {
  struct Row {
    zarvik_plot::MarkerOrient orient;
    bool swap;
    zarvik_plot::FsizeSource fsize;
    std::string start;
  };
  using zarvik_plot::FsizeSource;
  using zarvik_plot::MarkerOrient;
  // The box is 100 by 50 mm and the marks lie 10 mm outside it, giving 120 by 70 mm, or 4800 by
  // 2800 units. The shorter height comes first unless swapped. The design_box row changes FSIZE to
  // 2000,4000 but leaves TB26 alone. The box corner sits 10,10 mm inside the frame: r0 keeps it at
  // 400,400, r180 gives 120 - 10 and 70 - 10, so 4400,2400, and f180 gives the same two in the
  // other order.
  const Row rows[] = {
      {MarkerOrient::f180, false, FsizeSource::mark_rect, "IN;PA;FSIZE2800,4800;CMD:18,1;TB26,2800,4800;U2400,4400;"},
      {MarkerOrient::f180, true, FsizeSource::mark_rect, "IN;PA;FSIZE4800,2800;CMD:18,1;TB26,4800,2800;U2400,4400;"},
      {MarkerOrient::r0, false, FsizeSource::mark_rect, "IN;PA;FSIZE2800,4800;CMD:18,1;TB26,2800,4800;U400,400;"},
      {MarkerOrient::r180, false, FsizeSource::mark_rect, "IN;PA;FSIZE2800,4800;CMD:18,1;TB26,2800,4800;U4400,2400;"},
      {MarkerOrient::f180, false, FsizeSource::design_box, "IN;PA;FSIZE2000,4000;CMD:18,1;TB26,2800,4800;U2400,4400;"},
  };
  for (const Row& r : rows) {
    PlotOptions o = on("skycut-c");
    o.reg_marks.enabled = true;
    o.reg_marks.marker_orient = r.orient;
    o.reg_marks.swap_dims = r.swap;
    o.reg_marks.fsize_source = r.fsize;
    auto text = hpgl::generate_hpgl_text(box_job(), o);
    ASSERT_TRUE(text.ok()) << text.message();
    EXPECT_TRUE(text->starts_with(r.start)) << *text;
  }
}

TEST(Hpgl, PrintFramePagePlacementAndEmptyJob) {
  PlotOptions o = on("skycut-c");
  o.reg_marks.enabled = true;
  o.reg_marks.placement = zarvik_plot::MarkPlacement::page;
  o.scale = 0.2;
  // At scale 0.2 the artboard is 200 by 100 mm. Inset by 10 mm on each side, the frame starts at
  // 10,10 and measures 180 by 80, whatever the size of the drawing.
  o.artboard_size = zarvik_plot::ArtboardSize{1000, 500};
  const auto f = hpgl::marker_frame(box_job(), o, std::nullopt);
  EXPECT_DOUBLE_EQ(f.x, 10);
  EXPECT_DOUBLE_EQ(f.y, 10);
  EXPECT_DOUBLE_EQ(f.width, 180);
  EXPECT_DOUBLE_EQ(f.height, 80);
  o.reg_marks.placement = zarvik_plot::MarkPlacement::objects;
  // An empty job has a box of no size, so only the two 10 mm margins remain: 20 mm, or 800 units,
  // each way.
  EXPECT_TRUE(hpgl::generate_hpgl_text(Toolpath{}, o)->starts_with("IN;PA;FSIZE800,800;CMD:18,1;TB26,800,800;"));
}

}  // namespace
