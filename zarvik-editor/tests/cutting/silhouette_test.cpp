/*
 * Runs the silhouette and inversion cuts on small documents and compares the area of what comes
 * back with figures worked out by hand. Each table row gets a Fixture of its own, since a
 * successful cut can delete the shapes it started from. Paint is set or stripped before the call
 * because it decides what counts as artwork. silhouette_selection gives a result that tests false
 * when there is nothing to cut, while invert_selection gives either the new object's id or an
 * InvertRefusal with a sentence for the user, so the two need different checks before the result
 * is read.
 */
#include "zarvik-editor/cutting/silhouette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cutting_fixture.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/edit/styles.h"

namespace silhouette_test {

using cutting_tests::Fixture;
constexpr double kPi = std::numbers::pi;

// A ring 60 x 60 with a 20 x 20 counter (an "O"), unfilled, no stroke.
constexpr const char* kRing = "M0 0H60V60H0Z M20 20V40H40V20Z";

TEST(SilhouetteTest, AreasGapsStrokesAndBlackout) {
  struct Row {
    const char* name;
    const char* d;
    bool stroke;  // 2 px black
    double gap;
    bool blackout;
    double area;  // 0: no result
  };
  // The half width of a band is the gap plus half the stroke. A stroke of 2 gives 100 * 2 plus two
  // round ends of radius 1, so 200 + pi; a gap of 1 on top doubles the half width to 2, giving 400
  // + 4 * pi. The ring's outer square gains 4 * 60 * 1 along its sides and pi at its rounded
  // corners, while its counter shrinks from 20 to 18.
  const std::vector<Row> rows = {
      {"unfilled ring encloses its area", kRing, false, 0, false, 3600 - 400},
      {"blackout fills the counter", kRing, false, 0, true, 3600},
      {"open path without stroke gives nothing", "M0 0L100 0", false, 0, false, 0},
      {"stroked open path gives its band, round ends", "M0 0L100 0", true, 0, false, 200 + kPi},
      {"gap thickens an open path", "M0 0L100 0", false, 1, false, 200 + kPi},
      {"gap adds half the stroke", "M0 0L100 0", true, 1, false, 400 + 4 * kPi},
      {"gap grows the ring and shrinks its counter", kRing, false, 1, false, (3600 + 240 + kPi) - 18 * 18},
      {"not a number counts as no gap", kRing, false, std::nan(""), false, 3600 - 400},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixture f;
    auto id = f.path(r.d);
    // Both paints are cleared before set_stroke, so that the row's stroke flag alone decides what
    // is drawn; clearing afterwards would wipe the stroke again.
    f.obj(id).style.fill.reset();
    f.obj(id).style.stroke.reset();
    if (r.stroke) edit::set_stroke(f.doc, id, "#000000", 2);
    auto made = cutting::silhouette_selection(f.doc, {id}, true, r.blackout, r.gap, false);
    if (r.area == 0) {
      EXPECT_FALSE(made);
      continue;
    }
    ASSERT_TRUE(made);
    // One percent is tight enough to notice the round ends: of 203.14 it is 2.03, less than the
    // 3.14 they add.
    EXPECT_NEAR(f.area(*made), r.area, 0.01 * r.area);
  }
}

TEST(SilhouetteTest, PlacedBelowTheLowestSelectedObjectAndOriginalsRemoved) {
  Fixture f;
  auto other = f.path("M500 500H510V510H500Z");
  auto low = f.path("M0 0H10V10H0Z");
  auto high = f.path("M5 5H15V15H5Z");
  f.obj(low).style.stroke.reset();
  f.obj(high).style.stroke.reset();
  // Read before the cut, because low is gone afterwards and its layer could no longer be looked
  // up.
  const std::size_t low_layer = f.layer_index(low);
  // The ids are passed top first, so the result's place has to come from the stacking order and
  // not from the order of the selection.
  auto made = cutting::silhouette_selection(f.doc, {high, low}, false, false, 0, true);
  ASSERT_TRUE(made);
  EXPECT_EQ(f.layer_index(*made), low_layer);
  EXPECT_EQ(f.layer_index(other), low_layer - 1);
  EXPECT_EQ(f.obj(*made).name, "Cut line");
  EXPECT_EQ(f.layer_of(*made).name, "Cut line");
  EXPECT_FALSE(f.obj(*made).style.fill);
  EXPECT_TRUE(f.obj(*made).style.stroke);
  EXPECT_EQ(f.ed.find(low), nullptr);
  EXPECT_EQ(f.ed.find(high), nullptr);
  EXPECT_NEAR(f.area(*made), 100 + 100 - 25, 1e-6);
}

TEST(InvertTest, ModesAndTheirRefusals) {
  struct Row {
    const char* name;
    std::string mode;
    double value;
    const char* d;
    double area;             // when made
    const char* refusal;     // else the sentence's start
  };
  // The border of 5 turns the 10 x 10 bounds into 20 x 20, and taking the square away leaves 400 -
  // 100. The artboard is 500 x 500, so the last path overshoots it by 1 on every side to leave no
  // rest.
  const std::vector<Row> rows = {
      {"a filled square encloses nothing", "shape", 0, "M0 0H10V10H0Z", 0, "The artwork encloses nothing"},
      {"the ring's counter", "shape", 0, kRing, 400, nullptr},
      {"a border of 0 leaves no room", "border", 0, "M0 0H10V10H0Z", 0, "The artwork fills its own bounds"},
      {"a border of 5", "border", 5, "M0 0H10V10H0Z", 400 - 100, nullptr},
      {"the artboard", "artboard", 0, "M0 0H10V10H0Z", 500 * 500 - 100, nullptr},
      {"the whole artboard covered", "artboard", 0, "M-1 -1H501V501H-1Z", 0, "The artwork covers the whole artboard"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixture f;
    auto id = f.path(r.d);
    edit::set_fill(f.doc, id, "#000000");
    f.obj(id).style.stroke.reset();
    auto made = cutting::invert_selection(f.doc, {id}, false, r.mode, r.value, true);
    if (r.refusal) {
      ASSERT_TRUE(std::holds_alternative<cutting::InvertRefusal>(made));
      // rfind with position 0 can only match at the very start, which makes this a prefix test.
      EXPECT_EQ(std::get<cutting::InvertRefusal>(made).sentence.rfind(r.refusal, 0), 0u);
      EXPECT_TRUE(f.ed.find(id));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::uint64_t>(made));
    const auto out = std::get<std::uint64_t>(made);
    EXPECT_EQ(f.obj(out).name, "Inverted");
    EXPECT_NEAR(f.area(out), r.area, 1e-6);
    EXPECT_EQ(f.ed.find(id), nullptr);
  }
}

TEST(InvertTest, WhiteAsPaperAndInklessSelections) {
  struct Row {
    const char* name;
    const char* fill;  // on the square; a black ring lies under it
    bool white_as_paper;
    double area;  // of the inverse out to a 0 border around the ring
  };
  // Ring 0..60 with its counter 20..40; a 10 x 10 square at 0..10 on top of it.
  const std::vector<Row> rows = {
      {"240s are paper", "#f0f0f0", true, 400 + 100},
      {"a 239 is ink", "#f0efef", true, 400},
      {"white counts as ink when asked", "#ffffff", false, 400},
      {"a transparent fill is no ink", "#00000000", true, 400},
  };
  // The square lies wholly on the ring's black. As ink it changes nothing and only the counter's
  // 400 is left to invert; as paper it knocks its own 100 out of the ring, giving 500.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixture f;
    auto ring = f.path(kRing);
    edit::set_fill(f.doc, ring, "#000000");
    f.obj(ring).style.stroke.reset();
    auto square = f.path("M0 0H10V10H0Z");
    edit::set_fill(f.doc, square, r.fill);
    f.obj(square).style.stroke.reset();
    auto made = cutting::invert_selection(f.doc, {ring, square}, true, "border", 0, r.white_as_paper);
    ASSERT_TRUE(std::holds_alternative<std::uint64_t>(made));
    EXPECT_NEAR(f.area(std::get<std::uint64_t>(made)), r.area, 1e-6);
  }
  Fixture f;
  auto white = f.path("M0 0H10V10H0Z");
  edit::set_fill(f.doc, white, "#ffffff");
  f.obj(white).style.stroke.reset();
  auto img = edit::add_image(f.doc, 0, 0, 10, 10, "data:image/png;base64,AA", model::Origin{model::Origin::Image{}});
  auto paper = cutting::invert_selection(f.doc, {white, img}, false, "artboard", 0, true);
  ASSERT_TRUE(std::holds_alternative<cutting::InvertRefusal>(paper));
  // Compared in full, since both refusals start alike and differ only in whether white is
  // mentioned.
  EXPECT_EQ(std::get<cutting::InvertRefusal>(paper).sentence,
            "Nothing in the selection draws anything to invert. Shapes need a fill or a stroke that is not white, and "
            "images are left out.");
  auto none = cutting::invert_selection(f.doc, {img}, false, "artboard", 0, false);
  EXPECT_EQ(std::get<cutting::InvertRefusal>(none).sentence,
            "Nothing in the selection draws anything to invert. Shapes need a fill or a stroke, and images are left "
            "out.");
}

}  // namespace silhouette_test
