/*
 * Checks the alignment patterns both as documents and after they have gone through build_toolpath.
 * The second half matters because a pattern is of use only if its distances come out at true size
 * under the job's scale, rotation and units.
 */
#include "zarvik-plot/alignment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zarvik-core/json/json.h"
#include "zarvik-plot/plot.h"

namespace {

using alignment::AlignmentStage;

// The scale is 25.4 / 96, millimetres per unit at 96 units to the inch. Flipping is off so that
// positions are easy to follow.
zarvik_plot::PlotOptions mm_options() {
  zarvik_plot::PlotOptions o;
  o.scale = 0.26458333333333334;
  o.flip_y = false;
  return o;
}

TEST(Alignment, CheckStageReadsBackAndPlotsAtNominalSize) {
  const auto answer = plot::alignment_pattern(AlignmentStage::check, mm_options());
  ASSERT_TRUE(answer.ok());
  // The answer is a JSON string that itself holds the project's JSON, hence two decoding steps.
  const auto project = model::Project::from_json(json::from_json<std::string>(*answer).value());
  ASSERT_TRUE(project.ok()) << project.message();
  const auto& doc = project->sheets.at(0).doc;
  ASSERT_EQ(doc.layers.size(), 2u);
  EXPECT_EQ(doc.layers[0].id, 2u);
  EXPECT_EQ(doc.layers[0].objects[0].id, 1u);
  EXPECT_EQ(doc.layers[0].name, "Pen square");
  EXPECT_EQ(doc.layers[1].id, 4u);
  EXPECT_EQ(doc.layers[1].objects[0].name, "Cut square");
  // The next id must lie above those in use, here past layer 4, or a later object could repeat an
  // id.
  EXPECT_EQ(doc.next_id, 5u);
  const auto& first = std::get<model::VectorPath>(doc.layers[0].objects[0].geometry.value)
                          .subpaths.at(0).anchors.at(0).point;
  // 37.7953 units times 0.264583 is 10 mm, the square's corner.
  EXPECT_DOUBLE_EQ(first.x, 37.795275590551185);
  EXPECT_DOUBLE_EQ(first.y, 37.795275590551185);

  const auto path = toolpath::build_toolpath(doc, mm_options());
  for (const auto& s : path.segments) {
    if (s.pen != toolpath::Pen::down) continue;
    // Four corners plus the repeated start. The side lengths are compared as absolute values, so
    // the direction of travel does not matter.
    ASSERT_EQ(s.points.size(), 5u);
    EXPECT_NEAR(std::fabs(s.points[1].x - s.points[0].x), 30, 1e-9);
    EXPECT_NEAR(std::fabs(s.points[2].y - s.points[1].y), 30, 1e-9);
  }
}

TEST(Alignment, CoarseTicksAreOneMillimetreApartUnderAnyPlacement) {
  struct Row {
    bool flip_y;
    zarvik_plot::Rotate rotate;
    zarvik_plot::Units units;
    double scale;
  };
  // The rows mix flips, quarter turns and both units. A placement that distorted lengths would
  // show up as a wrong tick distance.
  for (const Row& r : {Row{false, zarvik_plot::Rotate::none, zarvik_plot::Units::mm, 25.4 / 96},
                       Row{true, zarvik_plot::Rotate::cw90, zarvik_plot::Units::mm, 25.4 / 96},
                       Row{true, zarvik_plot::Rotate::cw270, zarvik_plot::Units::inch, 1.0 / 96}}) {
    zarvik_plot::PlotOptions o;
    o.flip_y = r.flip_y;
    o.rotate = r.rotate;
    o.units = r.units;
    o.scale = r.scale;
    // Ordering is off because the test picks ticks by their position in the pattern.
    o.optimize_order = false;
    const auto doc = alignment::build_alignment_pattern(AlignmentStage::coarse, o);
    ASSERT_EQ(doc.layers.size(), 4u);
    const auto path = toolpath::build_toolpath(doc, o);
    // Ruler A: base line, then ticks i = -20, -19, ...
    std::vector<toolpath::Point> starts;
    for (const auto& s : path.segments)
      if (s.pen == toolpath::Pen::down && s.attrs->role == model::Role::Draw) starts.push_back(s.points[0]);
    ASSERT_GT(starts.size(), 3u);
    const double unit = r.units == zarvik_plot::Units::inch ? 1 / 25.4 : 1.0;
    // Entry 0 is the base line, so 1 and 2 are neighbouring ticks. The distance is measured with
    // hypot because a rotation may lay the ruler along either axis; in inches it is 1 / 25.4,
    // about 0.0394.
    const auto d = starts[2] - starts[1];
    EXPECT_NEAR(std::hypot(d.x, d.y), unit, 1e-9);
  }
}

TEST(Alignment, StageWords) {
  EXPECT_EQ(alignment::stage_from_word("fine").value(), AlignmentStage::fine);
  // An unknown word must fail instead of falling back to some stage.
  EXPECT_FALSE(alignment::stage_from_word("medium").ok());
  const auto doc = alignment::build_alignment_pattern(AlignmentStage::fine, {});
  EXPECT_EQ(doc.layers.size(), 3u);
  EXPECT_EQ(doc.next_id, 7u);
}

}  // namespace
