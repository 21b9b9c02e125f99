/*
 * Passes literal JSON through the view and settings readers and compares the records, exact error
 * messages and written text. A reader's result must be tested with ok() before it is dereferenced,
 * and its message is read once ok() is false. Three kinds of input are told apart: a value of the
 * wrong JSON type fails and names its field, a value of the right type outside the allowed choices
 * falls back to the default, and a null number falls back or drops the item it belongs to. The
 * tests share no state.
 */
#include "zarvik-editor/editor/boundary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(BoundaryView, DefaultsAndWrittenFields) {
  EXPECT_EQ(boundary::write_view(model::ViewSettings{}),
            R"({"showGrid":false,"snapToGrid":false,"snapToGuides":false,"snapToCenters":true,)"
            R"("show3d":false,"camTilt":0.0,"camTurn":0.0,"camPivot":null,"gridStyle":"lines","gridFactor":1.0,"guides":[]})");
  // An empty record is valid input: each missing key takes its default, so the result equals a
  // default-constructed ViewSettings.
  auto empty = boundary::read_view("{}");
  ASSERT_TRUE(empty.ok()) << empty.message();
  EXPECT_EQ(*empty, model::ViewSettings{});
}

TEST(BoundaryView, ReadsEveryFieldAndWritesItBack) {
  // The text follows the writer's key order and number form (30.0, not 30) because the last check
  // compares it byte for byte. Each value differs from its default, so a field that is skipped on
  // reading or writing shows up.
  const std::string text =
      R"({"showGrid":true,"snapToGrid":true,"snapToGuides":true,"snapToCenters":false,"show3d":true,)"
      R"("camTilt":30.0,"camTurn":-15.5,"camPivot":[10.0,20.0],"gridStyle":"dots","gridFactor":2.0,)"
      R"("guides":[{"kind":"h","pos":5.0},{"kind":"v","pos":7.0},{"kind":"line","a":[0.0,1.0],"b":[2.0,3.0]}]})";
  auto view = boundary::read_view(text);
  ASSERT_TRUE(view.ok()) << view.message();
  EXPECT_TRUE(view->show_grid);
  EXPECT_FALSE(view->snap_to_centers);
  ASSERT_TRUE(view->cam_pivot.has_value());
  EXPECT_EQ((*view->cam_pivot)[1], 20.0);
  ASSERT_EQ(view->guides.size(), 3u);
  EXPECT_EQ(boundary::write_view(*view), text);
}

TEST(BoundaryView, UnknownKeysAreIgnoredAndChoicesCorrected) {
  // "Dots" differs from the valid "dots" only in case and still counts as unknown. The factor -1
  // is a proper number but not usable. Both end at their defaults without an error.
  auto view = boundary::read_view(R"({"gridStyle":"Dots","gridFactor":-1,"zoom":3,"camPivot":null})");
  ASSERT_TRUE(view.ok()) << view.message();
  EXPECT_EQ(view->grid_style, "lines");
  EXPECT_EQ(view->grid_factor, 1.0);
  EXPECT_FALSE(view->cam_pivot.has_value());
}

// JSON.stringify wrote these numbers as null: each setting falls back to
// what it can keep instead of storing NaN into the project.
TEST(BoundaryView, NullNumbersAreGuarded) {
  // A pair with one null half is dropped whole, so no pivot remains. The h guide and the line
  // guide each hold a null and go as well, which leaves the v guide at index 0.
  auto view = boundary::read_view(
      R"({"camTilt":null,"camTurn":null,"gridFactor":null,"camPivot":[null,4],)"
      R"("guides":[{"kind":"h","pos":null},{"kind":"v","pos":3},{"kind":"line","a":[0,0],"b":[null,1]}]})");
  ASSERT_TRUE(view.ok()) << view.message();
  EXPECT_EQ(view->cam_tilt, 0.0);
  EXPECT_EQ(view->cam_turn, 0.0);
  EXPECT_EQ(view->grid_factor, 1.0);
  EXPECT_FALSE(view->cam_pivot.has_value());
  ASSERT_EQ(view->guides.size(), 1u);
  EXPECT_EQ(std::get<model::Guide::Vertical>(view->guides[0].value).pos, 3.0);
}

TEST(BoundaryRecords, WrongTypesNameTheField) {
  struct Row {
    const char* input;
    const char* message;
  };
  // Paths count list items from zero, so a bad second guide reads guides[1].pos. An error at the
  // root has no path in front. A null boolean is an error here, unlike a null number.
  const Row view_rows[] = {
      {R"({"showGrid":"no"})", R"(showGrid: invalid type: string "no", expected a boolean)"},
      {R"({"showGrid":null})", "showGrid: invalid type: null, expected a boolean"},
      {R"({"camTilt":"3"})", R"(camTilt: invalid type: string "3", expected a number)"},
      {R"({"gridStyle":1})", "gridStyle: invalid type: integer `1`, expected a string"},
      {R"({"camPivot":[1]})", "camPivot: invalid length 1, expected a pair of numbers"},
      {R"({"camPivot":[1,"y"]})", R"(camPivot[1]: invalid type: string "y", expected a number)"},
      {R"({"guides":{}})", "guides: invalid type: map, expected a list of guides"},
      {R"({"guides":[{"kind":"h","pos":1},{"kind":"h","pos":"x"}]})",
       R"(guides[1].pos: invalid type: string "x", expected a number)"},
      {R"({"guides":[{"kind":"z"}]})", "guides[0].kind: unknown variant `z`, expected one of `h`, `v`, `line`"},
      {R"({"guides":[{"kind":"v"}]})", "guides[0].pos: missing field `pos`"},
      {R"({"guides":[{"kind":"line","a":[0,0]}]})", "guides[0].b: missing field `b`"},
      {R"("x")", R"(invalid type: string "x", expected a record)"},
      {"x", "expected value at line 1 column 1"},
  };
  for (const auto& row : view_rows) {
    auto view = boundary::read_view(row.input);
    ASSERT_FALSE(view.ok()) << row.input;
    EXPECT_EQ(view.message(), row.message) << row.input;
  }
  // Paths use the keys as they stand in the JSON, hence the mixed form regMarks.swap_dims.
  const Row settings_rows[] = {
      {R"({"unit":false})", "unit: invalid type: boolean `false`, expected a string"},
      {R"({"showMargins":1})", "showMargins: invalid type: integer `1`, expected a boolean"},
      {R"({"regMarks":[]})", "regMarks: invalid type: sequence, expected a record"},
      {R"({"regMarks":{"offset":"5"}})", R"(regMarks.offset: invalid type: string "5", expected a number)"},
      {R"({"regMarks":{"swap_dims":"yes"}})", R"(regMarks.swap_dims: invalid type: string "yes", expected a boolean)"},
  };
  for (const auto& row : settings_rows) {
    auto settings = boundary::read_settings(row.input);
    ASSERT_FALSE(settings.ok()) << row.input;
    EXPECT_EQ(settings.message(), row.message) << row.input;
  }
}

TEST(BoundarySettings, CamelCaseOutsideSnakeCaseMarksInside) {
  EXPECT_EQ(boundary::write_settings(model::DocSettings{}),
            R"({"unit":"in","regMarks":{"enabled":false,"shape":"l20","offset":10.0,"thickness":1.0,)"
            R"("origin":"bottom_right","placement":"objects","swap_dims":false,"fsize_source":"mark_rect",)"
            R"("marker_orient":"f180"},"showMargins":true})");
  // The marks record is partial and in another key order than the writer's. The integer 2 reads as
  // 2.0, and the missing origin keeps its default.
  auto settings = boundary::read_settings(
      R"({"unit":"mm","showMargins":false,"regMarks":{"enabled":true,"offset":null,"thickness":2,"swap_dims":true,"shape":"l9"}})");
  ASSERT_TRUE(settings.ok()) << settings.message();
  EXPECT_EQ(settings->unit, "mm");
  EXPECT_FALSE(settings->show_margins);
  EXPECT_TRUE(settings->reg_marks.enabled);
  EXPECT_TRUE(settings->reg_marks.swap_dims);
  EXPECT_EQ(settings->reg_marks.shape, "l9");
  EXPECT_EQ(settings->reg_marks.offset, 10.0);  // null: back to the default
  EXPECT_EQ(settings->reg_marks.thickness, 2.0);
  EXPECT_EQ(settings->reg_marks.origin, "bottom_right");

  // A unit that is a string but not a known choice is corrected to the default; a unit of another
  // type fails, as the rows above show.
  auto corrected = boundary::read_settings(R"({"unit":"cm"})");
  ASSERT_TRUE(corrected.ok());
  EXPECT_EQ(corrected->unit, "in");
}

}  // namespace
