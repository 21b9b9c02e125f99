/*
 * Runs the plot commands from project text to finished output and checks the answers and the
 * refusals a caller sees. A document is built with the fixtures, turned into text and handed to
 * the preview, job, HPGL or G-code command together with optional settings and an optional
 * selection. Without a selection the whole document is planned, while an empty selection is an
 * error. Results come back as JSON text, so HPGL has to be unquoted before its commands can be
 * compared from the start.
 */
#include "zarvik-plot/plot.h"

#include <gtest/gtest.h>

#include "plot_fixtures.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/svg/svg.h"
#include "zarvik-plot/hpgl.h"

namespace {

using plot::Selection;
using plot_fixtures::doc_with;
using plot_fixtures::project_text;
using plot_fixtures::square;
using zarvik_plot::PlotOptions;

PlotOptions marks_around_objects() {
  PlotOptions o;
  o.reg_marks.enabled = true;
  return o;
}

// The HPGL command answers with a JSON string literal; decoding it removes the quotes and escapes
// so that starts_with sees the first command.
std::string unquote(const std::string& json_text) {
  return json::from_json<std::string>(json_text).value();
}

TEST(PlotEntry, SelectionRulesAndErrorOrder) {
  const std::string doc = project_text(doc_with({square(1, 0, 0, 10)}));
  // Ties the refusal text to its exact length, so rewording it usually means changing this number
  // too.
  EXPECT_EQ(plot::kSelectionRefused.size(), 207u);
  struct Row {
    std::string doc;
    std::optional<PlotOptions> options;
    Selection only;
    std::string error;
  };
  // The first row has two faults, a selection combined with marks and a text that does not parse;
  // the selection error must win, so that check comes before parsing. With marks off, an empty
  // selection and an id that matches no object give the same message.
  const Row rows[] = {
      {"not json", marks_around_objects(), Selection{std::vector<std::uint64_t>{}},
       std::string(plot::kSelectionRefused)},
      {doc, std::nullopt, Selection{std::vector<std::uint64_t>{}}, std::string(plot::kNoneSelected)},
      {doc, std::nullopt, Selection{std::vector<std::uint64_t>{7}}, std::string(plot::kNoneSelected)},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(plot::plot_preview(r.doc, r.options, r.only).message(), r.error);
    EXPECT_EQ(plot::generate_job(r.doc, r.options, r.only).message(), r.error);
    EXPECT_EQ(plot::generate_hpgl(r.doc, r.options, r.only).message(), r.error);
    EXPECT_EQ(plot::generate_gcode(r.doc, r.options, r.only).message(), r.error);
  }
  const auto bad = plot::plot_preview("not json", std::nullopt, std::nullopt);
  ASSERT_FALSE(bad.ok());
  // With no selection to refuse, the project reader's own message must arrive unchanged.
  EXPECT_EQ(bad.message(), model::Project::from_json("not json").message());
}

TEST(PlotEntry, HiddenLayerSelectionPlansNothing) {
  auto d = doc_with({square(1, 0, 0, 10)});
  d.layers[0].visible = false;
  // The id exists, so this is not the "none selected" error: the command succeeds with an empty
  // plan because the layer is hidden.
  auto preview = plot::plot_preview(project_text(d), std::nullopt, Selection{{1}});
  ASSERT_TRUE(preview.ok()) << preview.message();
  EXPECT_NE(preview->find("\"segments\":[]"), std::string::npos);
}

// Shapes an SVG does not show come in as hidden objects; the cutter's job
// is the same as for the file without them.
TEST(PlotEntry, HiddenShapesOfAnImportAreNotCut) {
  // Failures are reported with EXPECT because ASSERT cannot be used in a lambda that returns a
  // value; a failed HPGL run yields an empty string.
  const auto job = [](const std::string& body) {
    auto doc = svg::import_svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                               R"(<rect x="10" y="10" width="20" height="20"/>)" + body + "</svg>");
    EXPECT_TRUE(doc.ok());
    auto hpgl = plot::generate_hpgl(project_text(doc.value()), std::nullopt, std::nullopt);
    EXPECT_TRUE(hpgl.ok()) << hpgl.message();
    return hpgl.ok() ? hpgl.value() : std::string();
  };
  const std::string alone = job("");
  EXPECT_EQ(job(R"(<rect x="50" y="50" width="20" height="20" visibility="hidden"/>)"), alone);
  EXPECT_EQ(job(R"(<g display="none"><circle cx="80" cy="20" r="5"/></g>)"), alone);
  // A visible second rectangle must change the job; without this check the equalities above would
  // also hold if added shapes were always dropped.
  EXPECT_NE(job(R"(<rect x="50" y="50" width="20" height="20"/>)"), alone);
}

TEST(PlotEntry, JobLanguageAndMachineErrors) {
  const std::string doc = project_text(doc_with({square(1, 0, 0, 10)}));
  PlotOptions gcode;
  gcode.profile_id = "generic-gcode";
  EXPECT_EQ(plot::generate_hpgl(doc, gcode, std::nullopt).message(),
            "Generic G-code plotter does not use HPGL.");
  // The general job command takes its language from the profile, where generate_hpgl refuses a
  // G-code machine.
  EXPECT_NE(plot::generate_job(doc, gcode, std::nullopt)->find("\"format\":\"gcode\""), std::string::npos);
  PlotOptions marks = marks_around_objects();
  marks.profile_id = "generic-hpgl";
  EXPECT_EQ(plot::generate_hpgl(doc, marks, std::nullopt).message(),
            "Generic HPGL cutter has no registration camera, so it cannot run a print-and-cut job.");
  PlotOptions unknown;
  unknown.profile_id = "nope";
  // An unknown profile stops the general job command, but generate_gcode still succeeds with it.
  EXPECT_FALSE(plot::generate_job(doc, unknown, std::nullopt).ok());
  EXPECT_TRUE(plot::generate_gcode(doc, unknown, std::nullopt).ok());
  EXPECT_NE(plot::generate_job(doc, std::nullopt, std::nullopt)->find("\"format\":\"hpgl\""), std::string::npos);
}

// Numbers that put the job off any machine never reach the job text.
TEST(PlotEntry, JobsOutsideTheDeviceRangeAreRefused) {
  const std::string range =
      "This job reaches beyond the machine's working range of 10000 mm from the origin. "
      "Check the scale, the offsets and the blade offset.";
  const std::string artboard =
      "This artboard cannot be plotted: its width and height must be positive numbers.";
  // These values are finite doubles, but 1e308 times 40 plotter units per mm is already infinite.
  PlotOptions huge_scale, far_offset, huge_blade, fine;
  huge_scale.scale = 1e300;
  far_offset.offset_x = 1e308;
  huge_blade.blade_offset = 1e308;
  const std::string doc = project_text(doc_with({square(1, 0, 0, 10)}));
  struct Row {
    std::string doc;
    PlotOptions options;
    std::string error;  // empty: the job is written
  };
  // At scale 1 a document unit is 1 mm, so the last row's 8000-unit square stays inside the 10000
  // mm limit. The negative width must give the artboard message and not the range one.
  const Row rows[] = {
      {doc, huge_scale, range},
      {doc, far_offset, range},
      {doc, huge_blade, range},
      {project_text(doc_with({square(1, 0, 0, 1e308)})), fine, range},
      {project_text(doc_with({square(1, 0, 0, 10)}, -1000)), fine, artboard},
      // A job 9 m long still plots.
      {project_text(doc_with({square(1, 0, 0, 8000)}, 9000, 9000)), fine, ""},
  };
  PlotOptions gcode;
  gcode.profile_id = "generic-gcode";
  for (const Row& r : rows) {
    for (const auto& [name, result] :
         {std::pair{"job", plot::generate_job(r.doc, r.options, std::nullopt)},
          std::pair{"hpgl", plot::generate_hpgl(r.doc, r.options, std::nullopt)},
          std::pair{"gcode", plot::generate_gcode(r.doc, r.options, std::nullopt)}}) {
      // Names the command and the expected error in a failure, since three commands share the
      // checks below.
      SCOPED_TRACE(std::string(name) + " " + r.error);
      if (r.error.empty()) {
        EXPECT_TRUE(result.ok()) << result.message();
      } else {
        EXPECT_EQ(result.message(), r.error);
      }
    }
  }
  // The marks command has its own message for the same kind of overflow; the default options then
  // show that the document itself is fine.
  EXPECT_EQ(plot::registration_marks(doc, {.offset = 1e308}, false).message(),
            "The registration marks cannot be placed: their size, offset or thickness is too large.");
  EXPECT_TRUE(plot::registration_marks(doc, {}, false).ok());
}

TEST(PlotEntry, ForceIsClampedToTheMachine) {
  const std::string doc = project_text(doc_with({square(1, 0, 0, 10)}));
  // The same force of 200 is lowered to 160 for one machine and passes unchanged for the other.
  for (auto [machine, text] : {std::pair{"skycut-c", "FS160;"}, {"generic-hpgl", "FS200;"}}) {
    PlotOptions o;
    o.profile_id = machine;
    o.force = 200;
    EXPECT_NE(unquote(*plot::generate_hpgl(doc, o, std::nullopt)).find(text), std::string::npos) << machine;
  }
}

TEST(PlotEntry, PrintAndCutIgnoresPlacementOptions) {
  const std::string doc = project_text(doc_with({square(1, 20, 30, 100)}));
  PlotOptions plain = marks_around_objects();
  plain.profile_id = "skycut-c";
  plain.scale = 25.4 / 96;
  // The copy is taken before the edits, so the two jobs share profile and scale and differ in
  // rotation, flip and offset alone.
  PlotOptions moved = plain;
  moved.rotate = zarvik_plot::Rotate::cw90;
  moved.flip_y = true;
  moved.offset_x = 5;
  plain.flip_y = false;
  EXPECT_EQ(*plot::generate_job(doc, plain, std::nullopt), *plot::generate_job(doc, moved, std::nullopt));
  EXPECT_TRUE(unquote(*plot::generate_hpgl(doc, plain, std::nullopt)).starts_with("IN;PA;FSIZE"));
}

TEST(PlotEntry, CutFrameIsThePrintedFrame) {
  // A blade offset widens the cut and an ignore-role object is printed but
  // not cut: the frame must still be the one the marks were printed around.
  auto printed_only = square(2, 500, 500, 100);
  printed_only.plot = model::ObjectPlot{model::Role::Ignore};
  // The printed content spans 100 to 600 px, while the part to be cut ends at 200 px.
  const auto d = doc_with({square(1, 100, 100, 100), printed_only});
  PlotOptions o = marks_around_objects();
  o.profile_id = "skycut-c";
  o.scale = 25.4 / 96;
  o.blade_offset = 0.5;
  o.reg_marks.marker_orient = zarvik_plot::MarkerOrient::r0;
  const std::string text = unquote(*plot::generate_hpgl(project_text(d), o, std::nullopt));
  // Content 100..600 px = 26.4583 .. 158.75 mm, plus 10 mm each side.
  const double side = (600 - 100) * 25.4 / 96 + 20;
  // The frame is square, so one number stands for both width and height in the expected text.
  const std::string size = std::to_string(hpgl::to_plotter_units(side, 40));
  EXPECT_TRUE(text.starts_with("IN;PA;FSIZE" + size + "," + size + ";CMD:18,1;TB26," + size + "," + size + ";"))
      << text;
}

TEST(PlotEntry, CatalogLists) {
  // The catalog is a JSON array with at least one machine object in it.
  EXPECT_TRUE(plot::machine_catalog().starts_with("[{"));
}

}  // namespace
