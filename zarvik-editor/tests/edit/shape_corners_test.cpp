/*
 * Reads and changes the corner count and inner ratio of polygons and stars. The setter reports
 * whether anything changed, and each case reads the shape back to confirm that a refused value
 * left it alone.
 */
#include "zarvik-editor/edit/shape_corners.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/editor/editor.h"

namespace {

TEST(ShapeCornersTest, ReadsPolygonsAndStarsOnly) {
  editor::Editor ed(500, 500);
  auto& doc = ed.document_mut();
  auto poly = edit::add_polygon(doc, 50, 50, 6, 20);
  auto star = edit::add_star(doc, 50, 50, 5, 40, 10);
  auto rect = edit::add_rect(doc, 0, 0, 10, 10);
  EXPECT_EQ(edit::write_corners(*edit::object_corners(doc, poly)),
            R"({"kind":"polygon","corners":6,"innerRatio":0.0})");
  // The ratio is the inner radius over the outer one, 10 / 40 = 0.25; a polygon has none and
  // writes 0.0.
  EXPECT_EQ(edit::write_corners(*edit::object_corners(doc, star)),
            R"({"kind":"star","corners":5,"innerRatio":0.25})");
  EXPECT_FALSE(edit::object_corners(doc, rect));
  EXPECT_FALSE(edit::object_corners(doc, 999));
}

TEST(ShapeCornersTest, SetRefusesFractionsAndOutOfRangeValues) {
  struct Case {
    bool star;
    double corners, ratio;
    bool changed;
    std::uint32_t count_after;
    double ratio_after;
  };
  // A star may have two corners, a polygon needs three. Star ratios 0.04 and 0.96 are refused
  // while 0.95 passes. A false result covers both a refused value and one equal to what is already
  // set.
  const Case cases[] = {
      {false, 8, 0, true, 8, 0},
      {false, 6, 0.5, false, 6, 0},  // same count: no change, ratio ignored
      {false, 2, 0, false, 6, 0},    // below a triangle
      {false, 65, 0, false, 6, 0},
      {false, 7.5, 0, false, 6, 0},  // fractions are refused, not rounded
      {false, NAN, 0, false, 6, 0},
      {true, 2, 0.5, true, 2, 0.5},
      {true, 5, 0.25, false, 5, 0.25},
      {true, 5, 0.04, false, 5, 0.25},
      {true, 5, 0.96, false, 5, 0.25},
      {true, 5, NAN, false, 5, 0.25},
      {true, 9, 0.95, true, 9, 0.95},
  };
  for (const Case& c : cases) {
    editor::Editor ed(500, 500);
    auto& doc = ed.document_mut();
    // Every case starts from a new shape with 6 corners, or 5 at ratio 0.25, which are the values
    // the unchanged rows expect to find.
    auto id = c.star ? edit::add_star(doc, 0, 0, 5, 40, 10) : edit::add_polygon(doc, 0, 0, 6, 20);
    SCOPED_TRACE(testing::Message() << (c.star ? "star " : "polygon ") << c.corners << " " << c.ratio);
    EXPECT_EQ(edit::set_object_corners(doc, id, c.corners, c.ratio), c.changed);
    auto after = edit::object_corners(doc, id);
    EXPECT_EQ(after->corners, c.count_after);
    EXPECT_NEAR(after->inner_ratio, c.ratio_after, 1e-12);
  }
}

}  // namespace
