// Our G-code read back by an independent G-code reader (the npm packages
// gcode-parser and gcode-toolpath under node, installed by scripts/setup.sh
// into tools/gcode-check), its pen-down moves compared with the planned
// pen-down steps of the preview.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "plot_fixtures.h"
#include "zarvik-core/json/json.h"
#include "zarvik-plot/plot.h"

namespace {

namespace fs = std::filesystem;
using zarvik_plot::PlotOptions;

// Works on its own copy of the object. Without a stroke argument the object keeps the stroke it
// came with; force and speed left out stay unset rather than zero.
model::Object with_plot(model::Object o, model::Role role, std::optional<model::Color> stroke,
                        std::optional<double> force = std::nullopt,
                        std::optional<double> speed = std::nullopt) {
  o.plot = model::ObjectPlot{role, std::nullopt, force, speed, std::nullopt};
  if (stroke) o.style.stroke = model::Stroke{*stroke};
  return o;
}

// Straight sides, cubic curves, an open path and two pen colours.
std::string fixture_project() {
  // Gets no plot settings of its own, so the job also covers an object without a role, force or
  // speed.
  model::Object blob;
  blob.id = 5;
  blob.name = "Blob";
  model::SubPath curve;
  curve.anchors = {{{400, 300}, model::Point{380, 250}, model::Point{420, 350}},
                   {{520, 380}, model::Point{470, 400}, model::Point{560, 360}},
                   {{600, 260}, model::Point{610, 300}, model::Point{560, 220}}};
  curve.closed = true;
  blob.geometry.value = model::VectorPath{{curve}};

  model::Object wave;
  wave.id = 6;
  wave.name = "Wave";
  model::SubPath open;
  // The first stretch has a handle at both ends and is a curve; the second has none and is
  // straight. The path is never marked closed, so no line back to the start is expected.
  open.anchors = {{{100, 600}, std::nullopt, model::Point{150, 520}},
                  {{250, 640}, model::Point{200, 700}, std::nullopt},
                  {{330, 590}, std::nullopt, std::nullopt}};
  wave.geometry.value = model::VectorPath{{open}};

  return plot_fixtures::project_text(plot_fixtures::doc_with({
      plot_fixtures::square(1, 100, 100, 120),
      with_plot(plot_fixtures::square(2, 300, 120, 80), model::Role::Draw,
                model::Color{255, 0, 0, 255}, 40.5, 800),
      blob,
      with_plot(wave, model::Role::Draw, model::Color{0, 0, 255, 255}),
  }));
}

struct Check {
  // Stays -1 if the reader could not be started or did not exit normally, which keeps that case
  // apart from the exit codes 0 and 1 the tests expect.
  int status = -1;
  std::string output;
};

Check run_reader(const fs::path& dir, const std::string& job, const std::string& preview,
                 const PlotOptions& o) {
  const fs::path job_file = dir / "job.gcode", preview_file = dir / "toolpath.json";
  // Both streams are temporaries, destroyed at the end of their statement, so the files are
  // flushed and closed before the reader starts.
  std::ofstream(job_file) << job;
  std::ofstream(preview_file) << preview;
  char z[64];
  // Seventeen significant digits bring a double back exactly, so the reader compares against the
  // same pen-down height the job was made with.
  std::snprintf(z, sizeof z, "%.17g", o.pen_down_z);
  // In Z mode this is two words, such as "z 0", which the shell splits into two arguments;
  // otherwise the single word tells the reader to follow pen commands.
  const std::string mode = o.use_z_axis ? std::string("z ") + z : "command";
  // Error output is merged into the pipe, so a crash of the script shows up in the failure
  // message.
  const std::string cmd = std::string(KV_NODE) + " " + KV_GCODE_CHECK_DIR + "/check.js " +
                          job_file.string() + " " + preview_file.string() + " " + mode + " 2>&1";
  Check c;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return c;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) c.output += buf;
  // Called only after the output is read to its end. The result is a wait status, not an exit
  // code, and has to be unpacked; death by a signal becomes -1.
  const int raw = ::pclose(pipe);
  c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return c;
}

// The generator returns its text as a JSON string, so the quotes and escapes must be decoded
// before the reader can use it. A failed job has no value to take and fails the test here.
std::string gcode_text(const std::string& doc, const PlotOptions& o) {
  return json::from_json<std::string>(plot::generate_gcode(doc, o, std::nullopt).value()).value();
}

// Gives each test a scratch directory and skips the test when node or the reader package is
// absent. TearDown still runs after a skip, hence its check for a dir_ that was never set.
class GcodeReader : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(KV_NODE))
      GTEST_SKIP() << "node is not installed";
    if (!fs::exists(fs::path(KV_GCODE_CHECK_DIR) / "node_modules" / "gcode-toolpath"))
      GTEST_SKIP() << "the G-code reader is not installed: run scripts/setup.sh";
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    dir_ = fs::temp_directory_path() / ("kv-gcode-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

// Each row's job and preview come from the same document and options, so a disagreement points at
// the G-code writer or at the reader's view of it. The rows build on copies: inch and tools start
// from mm, and inch_tools starts from inch, so a change to mm reaches all of them.
TEST_F(GcodeReader, ReadsEveryJobAsThePlannedSteps) {
  const std::string doc = fixture_project();
  struct Row {
    const char* name;
    PlotOptions options;
  };
  std::vector<Row> rows;
  PlotOptions mm;
  mm.profile_id = "generic-gcode";
  // Takes 96 document units to the inch: 100 units become about 26.458 mm here and about 1.042 in
  // the inch rows.
  mm.scale = 25.4 / 96;
  mm.blade_offset = 0.25;
  mm.overcut = 1;
  rows.push_back({"mm, Z axis, blade offset and overcut", mm});

  PlotOptions inch = mm;
  inch.units = zarvik_plot::Units::inch;
  inch.scale = 1.0 / 96;
  inch.blade_offset = 0.01;
  inch.overcut = 0.04;
  inch.pen_up_z = 0.2;
  inch.pen_down_z = -0.02;
  inch.rotate = zarvik_plot::Rotate::cw90;
  rows.push_back({"inch, Z axis below zero, quarter turn", inch});

  PlotOptions tools = mm;
  tools.use_z_axis = false;
  tools.prompt_tool_change = true;
  tools.draw_speed = 900;
  tools.passes = 2;
  rows.push_back({"mm, pen commands, tool changes, two passes", tools});

  PlotOptions inch_tools = inch;
  inch_tools.use_z_axis = false;
  inch_tools.prompt_tool_change = true;
  inch_tools.flip_x = true;
  // The colour is the red stroke of object 2 in the fixture.
  inch_tools.tool_offsets = {{"Pen", "#ff0000", {0.5, -0.25}}};
  rows.push_back({"inch, pen commands, tool changes and a tool offset", inch_tools});

  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string job = gcode_text(doc, r.options);
    const std::string preview = plot::plot_preview(doc, r.options, std::nullopt).value();
    const Check c = run_reader(dir_, job, preview, r.options);
    EXPECT_EQ(c.status, 0) << c.output;
    // The exit code alone would also accept a script that ended without comparing anything, so the
    // message is required as well.
    EXPECT_NE(c.output.find("pen-down moves agree"), std::string::npos) << c.output;
  }
}

// Shows that the reader can fail, without which the agreement in the test above would mean little.
TEST_F(GcodeReader, NoticesAJobThatMissesThePlan) {
  const std::string doc = fixture_project();
  PlotOptions o;
  o.scale = 25.4 / 96;
  PlotOptions shifted = o;
  shifted.offset_x = 0.002;  // beyond the written precision
  // The job is shifted but the preview is not. A shift of 0.002 is two steps of the third decimal,
  // so rounding can't hide it.
  const Check moved = run_reader(dir_, gcode_text(doc, shifted),
                                 plot::plot_preview(doc, o, std::nullopt).value(), o);
  EXPECT_EQ(moved.status, 1) << moved.output;

  // A travel written while the pen is still down.
  std::string job = gcode_text(doc, o);
  const auto plunge = job.find(" ; pen down\n");
  ASSERT_NE(plunge, std::string::npos);
  // The searched text is 12 characters long including its newline, so the travel lands on a line
  // of its own between the plunge and the first cutting move.
  job.insert(plunge + 12, "G0 X1 Y1\n");
  const Check travel =
      run_reader(dir_, job, plot::plot_preview(doc, o, std::nullopt).value(), o);
  EXPECT_EQ(travel.status, 1) << travel.output;
  EXPECT_NE(travel.output.find("G0 move with the pen down"), std::string::npos) << travel.output;
}

}  // namespace
