/*
 * Checks how view, registration mark and document settings replace values they cannot use. Each
 * table row starts from a fresh settings object, sets a few fields, calls normalize and compares
 * the outcome. An unusable value falls back to the default of its own field while usable ones
 * stay, and the last test pins those defaults.
 */
#include "zarvik-core/model/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using model::DocSettings;
using model::RegMarkSettings;
using model::ViewSettings;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Settings, ViewCorrections) {
  struct Row {
    std::string grid_style;
    double grid_factor, cam_tilt;
    std::string want_style;
    double want_factor, want_tilt;
  };
  // Grid styles must match exactly, so a capital letter or a trailing space gives "lines". The
  // grid factor has to be above zero but has no lower limit beyond that: 1e-300 stays. A camera
  // angle only has to be finite, so -45 stays.
  const Row rows[] = {
      {"dots", 2.5, 30.0, "dots", 2.5, 30.0},
      {"Dots", 0.0, kNaN, "lines", 1.0, 0.0},
      {"lines", -2.0, kInf, "lines", 1.0, 0.0},
      {"", kNaN, -kInf, "lines", 1.0, 0.0},
      {"dots ", 1e-300, -45.0, "lines", 1e-300, -45.0},
  };
  for (const auto& r : rows) {
    ViewSettings v;
    v.grid_style = r.grid_style;
    v.grid_factor = r.grid_factor;
    v.cam_tilt = r.cam_tilt;
    // The turn gets the same input as the tilt because both follow one rule.
    v.cam_turn = r.cam_tilt;
    v.normalize();
    EXPECT_EQ(v.grid_style, r.want_style) << r.grid_style;
    EXPECT_EQ(v.grid_factor, r.want_factor) << r.grid_factor;
    EXPECT_EQ(v.cam_tilt, r.want_tilt) << r.cam_tilt;
    EXPECT_EQ(v.cam_turn, r.want_tilt) << r.cam_tilt;
  }
}

TEST(Settings, MarkCorrectionsAreExactAndCaseSensitive) {
  struct Row {
    // A pointer to member lets one table and one loop cover all the text fields.
    std::string RegMarkSettings::*field;
    std::string given, want;
  };
  // The fallback depends on the field: "centre" becomes "bottom_right" as an origin but "objects"
  // as a placement.
  const Row rows[] = {
      {&RegMarkSettings::shape, "l9", "l9"},
      {&RegMarkSettings::shape, "L20", "l20"},
      {&RegMarkSettings::origin, "top_left", "top_left"},
      {&RegMarkSettings::origin, "centre", "bottom_right"},
      {&RegMarkSettings::placement, "page", "page"},
      {&RegMarkSettings::placement, "centre", "objects"},
      {&RegMarkSettings::fsize_source, "design_box", "design_box"},
      {&RegMarkSettings::fsize_source, "box", "mark_rect"},
      {&RegMarkSettings::marker_orient, "r90", "r90"},
      {&RegMarkSettings::marker_orient, "f270", "f270"},
      {&RegMarkSettings::marker_orient, "r45", "f180"},
  };
  for (const auto& r : rows) {
    RegMarkSettings m;
    m.*r.field = r.given;
    m.normalize();
    EXPECT_EQ(m.*r.field, r.want) << r.given;
  }
}

TEST(Settings, MarkNumbers) {
  struct Row {
    double offset, thickness, want_offset, want_thickness;
  };
  // Zero is a valid offset but not a valid thickness, so the limits differ: 0.0 stays for the
  // first and becomes 1.0 for the second. Infinity is refused for both.
  const Row rows[] = {
      {0.0, 0.5, 0.0, 0.5},   {-1.0, 0.0, 10.0, 1.0}, {-0.0, -1.0, -0.0, 1.0},
      {kNaN, kNaN, 10.0, 1.0}, {kInf, kInf, 10.0, 1.0}, {3.5, 1e-9, 3.5, 1e-9},
  };
  for (const auto& r : rows) {
    RegMarkSettings m;
    m.offset = r.offset;
    m.thickness = r.thickness;
    m.normalize();
    EXPECT_EQ(m.offset, r.want_offset) << r.offset;
    EXPECT_EQ(m.thickness, r.want_thickness) << r.thickness;
  }
}

TEST(Settings, DocumentSettingsCorrectUnitAndMarks) {
  DocSettings d;
  d.unit = "cm";
  d.show_margins = false;
  d.reg_marks.shape = "big";
  d.reg_marks.enabled = true;
  // The call has to reach the nested marks too, while the two flags keep the values set above.
  d.normalize();
  EXPECT_EQ(d.unit, "in");
  EXPECT_EQ(d.reg_marks.shape, "l20");
  EXPECT_TRUE(d.reg_marks.enabled);
  EXPECT_FALSE(d.show_margins);

  // A second pass on the same object shows that "mm" is accepted and that the unit is not simply
  // forced to "in".
  d.unit = "mm";
  d.normalize();
  EXPECT_EQ(d.unit, "mm");
}

TEST(Settings, DefaultsAreTheTableDefaults) {
  const auto v = ViewSettings::defaults();
  EXPECT_TRUE(v.snap_to_centers);
  EXPECT_FALSE(v.show_grid || v.snap_to_grid || v.snap_to_guides || v.show_3d);
  EXPECT_FALSE(v.cam_pivot);
  EXPECT_EQ(v.grid_style, "lines");
  EXPECT_EQ(v.grid_factor, 1.0);
  const auto m = RegMarkSettings::defaults();
  EXPECT_EQ(m.shape, "l20");
  EXPECT_EQ(m.offset, 10.0);
  EXPECT_EQ(m.thickness, 1.0);
  EXPECT_EQ(m.origin, "bottom_right");
  EXPECT_EQ(m.placement, "objects");
  EXPECT_EQ(m.fsize_source, "mark_rect");
  EXPECT_EQ(m.marker_orient, "f180");
  const auto d = DocSettings::defaults();
  EXPECT_EQ(d.unit, "in");
  EXPECT_TRUE(d.show_margins);
  // Ties the marks inside the document defaults to the standalone ones, so the two cannot drift
  // apart.
  EXPECT_EQ(d.reg_marks, m);
}

}  // namespace
