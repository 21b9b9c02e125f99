/*
 * Checks designs for trouble on a cutting machine and the repairs for it. A material name and an
 * optional minimum width make a profile in pixels, the check turns a document and that profile
 * into a list of typed issues, and the fix applies the named repairs and reports again. One scene
 * that triggers every issue kind serves both the report and the repair test, so moving a shape
 * there changes both and the golden file. Polygon refitting is tested on its own, without a
 * document.
 */
#include "zarvik-editor/cutting/cutcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../golden.h"
#include "cutting_fixture.h"
#include "zarvik-editor/cutting/refit.h"
#include "zarvik-editor/edit/styles.h"

namespace {

using cutting_tests::Fixture;

// One object or pair per issue kind, for vinyl (min width 1 mm, 3.78 px).
struct Scene {
  // The groups stand 100 px or more apart, or on rows of their own, so that only the intended
  // pairs overlap. Red and blue share x 320..340.
  Fixture f;
  std::uint64_t hairline, spiked, first, second, red, blue, open, dense, bare;
  Scene() {
    hairline = f.filled("M0 0H50V1H0Z", "#000000");
    spiked = f.filled("M100 0H150V20H180V21H150V50H100Z", "#000000");
    first = f.filled("M200 0H240V40H200Z", "#00ff00");
    second = f.filled("M200 0H240V40H200Z", "#00ff00");
    red = f.filled("M300 0H340V40H300Z", "#ff0000");
    blue = f.filled("M320 0H360V40H320Z", "#0000ff");
    open = f.path("M0 100L50 100L50 150");
    f.obj(open).style.fill.reset();
    edit::set_stroke(f.doc, open, "#000000", 4);
    // The extra anchor at 400.5 lies 0.5 px from the corner, under vinyl's spacing of 0.3 mm,
    // about 1.13 px.
    dense = f.filled("M400 0H400.5H440V40H400Z", "#000000");
    bare = f.path("M0 300L10 300");
    f.obj(bare).style.fill.reset();
    f.obj(bare).style.stroke.reset();
  }
};

std::vector<std::string> kinds_of(const cutting::CutReport& r) {
  // Indexed by the variant's alternative, so the names must keep the order in which the
  // alternatives are declared. The report itself lists its issues in a different order.
  static const char* names[] = {"thin_detail", "open_path", "duplicate", "overlap", "color_overlap", "dense_nodes"};
  std::vector<std::string> out;
  for (const auto& i : r.issues) out.push_back(names[i.index()]);
  return out;
}

TEST(CutCheckTest, MaterialsAndTheirMinimumWidth) {
  struct Row {
    const char* material;
    double min_width;
    double want_width, want_spacing;  // mm
  };
  // Zero, negative and NaN widths all fall back to the material's own. Defaults are in mm and
  // converted at 96 px per inch: 1 mm is 96 / 25.4, about 3.78 px.
  const std::vector<Row> rows = {
      {"vinyl", 0, 1.0, 0.3},   {"adhesive_vinyl", -2, 1.0, 0.3}, {"htv", std::nan(""), 1.25, 0.3},
      {"paper", 0, 1.5, 0.5},   {"cardstock", 0, 1.5, 0.5},       {"glitter", 0, 2.0, 0.4},
      {"glitter_htv", 0, 2.0, 0.4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.material);
    auto p = cutting::material_profile(r.material, r.min_width);
    ASSERT_TRUE(p.ok());
    EXPECT_NEAR(p->minWidth, r.want_width * 96 / 25.4, 1e-12);
    EXPECT_NEAR(p->minNodeSpacing, r.want_spacing * 96 / 25.4, 1e-12);
  }
  // A positive width is taken as pixels already, without conversion.
  EXPECT_EQ(cutting::material_profile("htv", 7)->minWidth, 7);
  EXPECT_EQ(cutting::material_profile("felt", 0).message(), "unknown material: felt");
}

TEST(CutCheckTest, GoldenReportWithEveryIssueKind) {
  Scene s;
  const auto profile = *cutting::material_profile("vinyl", 0);
  const auto report = cutting::cut_check(s.f.doc, {}, profile);
  // Nine objects exist, but the one with neither fill nor stroke leaves nothing to cut and is not
  // counted.
  EXPECT_EQ(report.checked, 8u);
  EXPECT_EQ(kinds_of(report), (std::vector<std::string>{"thin_detail", "thin_detail", "thin_detail", "duplicate",
                                                        "overlap", "color_overlap", "open_path", "dense_nodes",
                                                        "dense_nodes", "dense_nodes"}));
  const auto& hair = std::get<cutting::ThinDetail>(report.issues[0]);
  EXPECT_EQ(hair.id, s.hairline);
  EXPECT_TRUE(hair.whole);
  const auto& spike = std::get<cutting::ThinDetail>(report.issues[1]);
  EXPECT_EQ(spike.id, s.spiked);
  EXPECT_FALSE(spike.whole);
  EXPECT_EQ(spike.count, 1u);
  EXPECT_EQ(std::get<cutting::ThinDetail>(report.issues[2]).part, "stroke");
  EXPECT_EQ(std::get<cutting::Duplicate>(report.issues[3]).of, s.first);
  // The green pair is listed twice, as a duplicate and as a same-color overlap; red on blue is a
  // separate kind because the colors differ.
  EXPECT_EQ(std::get<cutting::Overlap>(report.issues[4]).color, "#00ff00");
  EXPECT_EQ(std::get<cutting::ColorOverlap>(report.issues[5]).ids, (std::vector<std::uint64_t>{s.red, s.blue}));
  const auto& open = std::get<cutting::OpenPath>(report.issues[6]);
  EXPECT_EQ(open.ends, (std::vector<std::array<double, 2>>{{0, 100}, {50, 150}}));
  // The hairline's and the spike's 1 px ends are dense too.
  EXPECT_EQ(std::get<cutting::DenseNodes>(report.issues[7]).id, s.hairline);
  EXPECT_EQ(std::get<cutting::DenseNodes>(report.issues.back()).spacing, 0.5);
  golden::expect_golden(cutting::cut_report_json(report), "cutcheck_report.json");
}

TEST(CutCheckTest, FixesRepairWhatIsNamed) {
  Scene s;
  const auto profile = *cutting::material_profile("vinyl", 0);
  auto kinds = cutting::read_issue_kinds(R"(["duplicate","overlap","open_path","dense_nodes","thin_detail"])");
  ASSERT_TRUE(kinds.ok());
  const auto fixed = cutting::cut_fix(s.f.doc, {}, profile, *kinds);
  // Of two equal objects the earlier one stays.
  EXPECT_EQ(fixed.removed, std::vector<std::uint64_t>{s.second});
  EXPECT_TRUE(s.f.vp(s.open).subpaths[0].closed);
  // The stroke must end up with a 5 % margin over the minimum: 1.05 * 3.78 is about 3.97 px.
  EXPECT_GE(s.f.obj(s.open).style.stroke->width, 1.05 * profile.minWidth - 1e-9);
  // Color overlap was not among the kinds asked for, so the new report may still contain issues.
  for (const auto& i : fixed.report.issues) {
    EXPECT_NE(i.index(), 1u) << "open paths stay";
    EXPECT_NE(i.index(), 2u) << "duplicates stay";
  }
  EXPECT_FALSE(cutting::read_issue_kinds(R"(["sharpen"])").ok());
  EXPECT_FALSE(cutting::read_issue_kinds(R"({"kind":1})").ok());
}

TEST(CutCheckTest, RefitKeepsTrianglesAndCurvesPolygonsWhenFewerNodes) {
  struct Row {
    const char* name;
    model::VectorPath path;
    bool refitted;
  };
  model::VectorPath circle;
  {
    model::SubPath sp;
    sp.closed = true;
    // The sides of this 64-gon stray from the true circle by at most 40 * (1 - cos(pi / 64)),
    // about 0.05, which is within the 0.1 passed below. Curves can therefore replace them with
    // fewer anchors.
    for (int i = 0; i < 64; ++i) {
      const double a = 2 * 3.141592653589793 * i / 64;
      sp.anchors.push_back({{50 + 40 * std::cos(a), 50 + 40 * std::sin(a)}, std::nullopt, std::nullopt});
    }
    circle.subpaths.push_back(sp);
  }
  const std::vector<Row> rows = {
      {"triangle", *edit::read_path_data("M0 0L10 0L0 10Z"), false},
      {"square with four corners", *edit::read_path_data("M0 0H10V10H0Z"), false},
      {"curves left alone", *edit::read_path_data("M0 0C10 0 10 10 0 10L-5 5L-6 2Z"), false},
      {"dense circle", circle, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto out = cutting::refit_polygons(r.path, 0.1);
    if (!r.refitted) {
      EXPECT_EQ(out, r.path);
      continue;
    }
    ASSERT_EQ(out.subpaths.size(), 1u);
    EXPECT_LT(out.subpaths[0].anchors.size(), 64u);
    EXPECT_TRUE(out.subpaths[0].closed);
  }
}

}  // namespace

namespace {

TEST(CutCheckTest, ThinDetailsByWidth) {
  struct Row {
    const char* d;
    std::size_t issues;  // thin_detail issues
    bool whole;
  };
  // Vinyl: 3.78 px.
  const std::vector<Row> rows = {
      {"M0 0H50V4H0Z", 0, false},
      {"M0 0H50V3H0Z", 1, true},
      {"M0 0H50V50H0Z", 0, false},
      {"M0 0H50V20H80V21H50V50H0Z", 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.d);
    Fixture f;
    f.filled(r.d, "#000000");
    const auto report = cutting::cut_check(f.doc, {}, *cutting::material_profile("vinyl", 0));
    std::size_t thin = 0;
    for (const auto& i : report.issues)
      if (const auto* t = std::get_if<cutting::ThinDetail>(&i)) {
        ++thin;
        EXPECT_EQ(t->whole, r.whole);
      }
    EXPECT_EQ(thin, r.issues);
  }
}

}  // namespace
