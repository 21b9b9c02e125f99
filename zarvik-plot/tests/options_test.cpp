/*
 * Pins how plot and registration mark options are read from JSON: which inputs are accepted, what
 * they become and how a refusal is worded. The tests are tables of rows, each holding a JSON text
 * with either an edit to the default options or a message fragment. Two helpers parse the text and
 * pass the value to the reader, so a row exercises both steps. Accepted rows compare the whole
 * struct, which means a field the text leaves out must still hold its default.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "zarvik-plot/options_json.h"

using namespace zarvik_plot;

namespace {

// A text that does not parse marks the test as failed and also returns an error, so the caller's
// ASSERT stops before the result is dereferenced. EXPECT is used because ASSERT cannot be used in
// a function that returns a value.
kv::Result<PlotOptions> read_text(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.ok()) << text;
  if (!v.ok()) return kv::fail("unparsable test input");
  return read_plot_options(&*v);
}

kv::Result<RegMarkOptions> read_marks(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.ok()) << text;
  if (!v.ok()) return kv::fail("unparsable test input");
  // This reader takes a reference, so it has no form for an absent argument;
  // read_optional_reg_mark_options covers that case.
  return read_reg_mark_options(*v);
}

// Every field's default in array form, in declaration order.
const std::string kDefaultsArray =
    R"(["mm",null,"generic",{},"none","artboard",0,0,1,0,0,true,false,1500,3000,true,5,0,)"
    R"("M5","M3",0.1,true,null,null,null,null,null,null,"return_home",false,null,1,[])";
// Both default arrays lack the closing bracket so that a test can end them with "]" for a full
// array or ",0]" for one element too many. This one has 9 elements, so the longer form is refused
// with length 10; the plot options have 33 and are refused with 34. A new field must be added here
// at its own position, and the lengths in the refusal rows change with it.
const std::string kMarkDefaultsArray =
    R"([false,"L20",10,1,"bottom_right","objects",false,"mark_rect","f180")";

}  // namespace

TEST(PlotOptionsRead, AbsentNullAndEmptyGiveTheDefaults) {
  const PlotOptions d = PlotOptions::defaults();
  EXPECT_TRUE(d.flip_y && d.use_z_axis && d.optimize_order);
  EXPECT_EQ(d.scale, 1.0);
  EXPECT_EQ(d.tolerance, 0.1);
  EXPECT_EQ(d.feed_rate, 1500.0);
  EXPECT_EQ(d.travel_rate, 3000.0);
  EXPECT_EQ(d.pen_up_z, 5.0);
  EXPECT_EQ(d.pen_up_command, "M5");
  EXPECT_EQ(d.pen_down_command, "M3");
  EXPECT_EQ(d.passes, 1u);
  EXPECT_EQ(d.end_action, EndAction::return_home);
  // These are optionals, so the check is that none of them holds a value; a cut_head of 0 would
  // already count as set.
  EXPECT_FALSE(d.profile_id || d.force || d.cut_head || d.artboard_size);

  auto absent = read_plot_options(nullptr);
  ASSERT_TRUE(absent.ok());
  EXPECT_EQ(*absent, d);
  // A JSON null, an empty object, an empty array and a fully written array must all give the same
  // options as a null pointer.
  for (const std::string& text : {std::string("null"), std::string("{}"), std::string("[]"),
                                  kDefaultsArray + "]"}) {
    auto r = read_text(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.message();
    EXPECT_EQ(*r, d) << text;
  }
}

TEST(PlotOptionsRead, ReadsValues) {
  struct Row {
    std::string text;
    std::function<void(PlotOptions&)> expect;  // applied to the defaults
  };
  // The reader checks types but not sense: a negative scale and zero passes come through
  // unchanged. Keys it does not know are skipped and names are case-sensitive, which is why
  // "Scale":null is harmless while "scale":null is refused below. An enumeration may be a word or
  // an object with that word as its one key and null as its value. An array fills the fields from
  // the front and leaves the rest at their defaults, as with ["inch","skycut-d"].
  const Row rows[] = {
      {R"({"units":"in"})", [](PlotOptions& o) { o.units = Units::inch; }},
      {R"({"units":"inches"})", [](PlotOptions& o) { o.units = Units::inch; }},
      {R"({"units":"millimeters"})", [](PlotOptions&) {}},
      {R"({"units":{"mm":null}})", [](PlotOptions&) {}},
      {R"({"force":null,"up_speed":2})", [](PlotOptions& o) { o.up_speed = 2.0; }},
      {R"({"scale":-2,"overcut":-1})",
       [](PlotOptions& o) {
         o.scale = -2;
         o.overcut = -1;
       }},
      {R"({"passes":0})", [](PlotOptions& o) { o.passes = 0; }},
      {R"({"cut_head":255,"draw_head":null})", [](PlotOptions& o) { o.cut_head = 255; }},
      {R"({"profile_id":""})", [](PlotOptions& o) { o.profile_id = ""; }},
      {R"({"profile_id":" skycut-d "})", [](PlotOptions& o) { o.profile_id = " skycut-d "; }},
      {R"({"nonsense":{"scale":null},"Scale":null})", [](PlotOptions&) {}},
      {R"({"tool_offsets":[{"label":"Pen","offset":[1,2]}]})",
       [](PlotOptions& o) { o.tool_offsets = {{"Pen", std::nullopt, {1, 2}}}; }},
      {R"({"tool_offsets":[["Pen","#ff0000",[1.5,-2]]]})",
       [](PlotOptions& o) { o.tool_offsets = {{"Pen", "#ff0000", {1.5, -2}}}; }},
      {R"({"reg_marks":{"enabled":true}})", [](PlotOptions& o) { o.reg_marks.enabled = true; }},
      {R"(["inch","skycut-d"])",
       [](PlotOptions& o) {
         o.units = Units::inch;
         o.profile_id = "skycut-d";
       }},
      {R"({"end_action":"stay","rotate":"cw270","cut_mode":"center","dialect":"skycut"})",
       [](PlotOptions& o) {
         o.end_action = EndAction::stay;
         o.rotate = Rotate::cw270;
         o.cut_mode = CutMode::center;
         o.dialect = Dialect::skycut;
       }},
  };
  for (const auto& row : rows) {
    // Each row starts from fresh defaults, so an edit made by one row cannot leak into the next.
    PlotOptions expected;
    row.expect(expected);
    auto r = read_text(row.text);
    ASSERT_TRUE(r.ok()) << row.text << ": " << r.message();
    EXPECT_EQ(*r, expected) << row.text;
  }
}

TEST(PlotOptionsRead, RefusalMessages) {
  // For a short array the length in the message is the index of the first required element that is
  // missing, not the number of elements given. ["Pen"] lacks the color, which may be left out, and
  // then the offset at index 2, so it reports 2; [] already fails on the label and reports 0. The
  // row with both a bad tolerance and a null scale expects the scale's error although tolerance
  // comes first in the text. A whole number written as 1.0 is still refused for an integer field.
  const std::pair<std::string, std::string> rows[] = {
      {R"({"units":"Inch"})",
       "unknown variant `Inch`, expected one of `millimeter`, `millimeters`, `mm`, `in`, "
       "`inch`, `inches`"},
      {R"({"units":{"mm":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"units":{}})", "invalid value: map, expected map with a single key"},
      {R"({"units":{"mm":null,"in":null}})", "invalid value: map, expected map with a single key"},
      {R"({"units":5})", "invalid type: integer `5`, expected string or map"},
      {R"({"dialect":"Skycut"})", "unknown variant `Skycut`, expected `generic` or `skycut`"},
      {R"({"tolerance":"x","scale":null})", "invalid type: null, expected f64"},
      {R"({"scale":"2"})", "invalid type: string \"2\", expected f64"},
      {R"({"flip_y":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"passes":1.0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"passes":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"passes":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"cut_head":256})", "invalid value: integer `256`, expected u8"},
      {R"({"profile_id":3})", "invalid type: integer `3`, expected a string"},
      {R"({"reg_marks":null})", "invalid type: null, expected struct RegMarkOptions"},
      {R"({"tool_offsets":null})", "invalid type: null, expected a sequence"},
      {R"({"tool_offsets":[["Pen"]]})",
       "invalid length 2, expected struct ToolOffset with 3 elements"},
      {R"({"tool_offsets":[[]]})", "invalid length 0, expected struct ToolOffset with 3 elements"},
      {R"({"tool_offsets":[{"offset":[1,2]}]})", "missing field `label`"},
      {R"({"tool_offsets":[{"color":null}]})", "missing field `label`"},
      {R"({"tool_offsets":[{"label":"Pen"}]})", "missing field `offset`"},
      {R"({"tool_offsets":[{"label":"Pen","offset":[1]}]})",
       "invalid length 1, expected an array of length 2"},
      {R"({"tool_offsets":[{"label":"Pen","offset":[1,2,3]}]})",
       "invalid length 3, expected fewer elements in array"},
      {kDefaultsArray + ",0]", "invalid length 34, expected fewer elements in array"},
      {"true", "invalid type: boolean `true`, expected struct PlotOptions"},
      {"\"mm\"", "invalid type: string \"mm\", expected struct PlotOptions"},
  };
  for (const auto& [text, message] : rows) {
    auto r = read_text(text);
    ASSERT_FALSE(r.ok()) << text;
    // The wanted text is searched for inside the message, so the reader may put the place of the
    // error around it.
    EXPECT_NE(r.message().find(message), std::string::npos)
        << text << "\n  got: " << r.message() << "\n  want: " << message;
  }
}

TEST(RegMarkOptionsRead, ReadsValuesAndDefaults) {
  // The defaults are spelled out one by one because the rows below only compare against a
  // default-built struct and would follow a changed default without failing.
  const RegMarkOptions d;
  EXPECT_FALSE(d.enabled);
  EXPECT_EQ(d.shape, MarkShape::L20);
  EXPECT_EQ(d.offset, 10.0);
  EXPECT_EQ(d.thickness, 1.0);
  EXPECT_EQ(d.origin, MarkCorner::bottom_right);
  EXPECT_EQ(d.placement, MarkPlacement::objects);
  EXPECT_FALSE(d.swap_dims);
  EXPECT_EQ(d.fsize_source, FsizeSource::mark_rect);
  EXPECT_EQ(d.marker_orient, MarkerOrient::f180);

  struct Row {
    std::string text;
    std::function<void(RegMarkOptions&)> expect;
  };
  // As with the plot options, numbers are not range-checked: an offset of 0 and a thickness of -5
  // are kept. The shape has two spellings, so "l9" and "L9" give the same value.
  const Row rows[] = {
      {"{}", [](RegMarkOptions&) {}},
      {"[]", [](RegMarkOptions&) {}},
      {kMarkDefaultsArray + "]", [](RegMarkOptions&) {}},
      {"[true]", [](RegMarkOptions& o) { o.enabled = true; }},
      {R"({"shape":"l9"})", [](RegMarkOptions& o) { o.shape = MarkShape::L9; }},
      {R"({"shape":"L9"})", [](RegMarkOptions& o) { o.shape = MarkShape::L9; }},
      {R"({"shape":"l20"})", [](RegMarkOptions&) {}},
      {R"({"placement":"page"})", [](RegMarkOptions& o) { o.placement = MarkPlacement::page; }},
      {R"({"offset":0,"thickness":-5})",
       [](RegMarkOptions& o) {
         o.offset = 0;
         o.thickness = -5;
       }},
      {R"({"marker_orient":{"r90":null},"origin":"top_left","fsize_source":"design_box"})",
       [](RegMarkOptions& o) {
         o.marker_orient = MarkerOrient::r90;
         o.origin = MarkCorner::top_left;
         o.fsize_source = FsizeSource::design_box;
       }},
      {R"({"colour":"red","swap_dims":true})", [](RegMarkOptions& o) { o.swap_dims = true; }},
  };
  for (const auto& row : rows) {
    RegMarkOptions expected;
    row.expect(expected);
    auto r = read_marks(row.text);
    ASSERT_TRUE(r.ok()) << row.text << ": " << r.message();
    EXPECT_EQ(*r, expected) << row.text;
  }
}

TEST(RegMarkOptionsRead, RefusalMessages) {
  // A top-level null is refused here, whereas read_plot_options turns it into the defaults.
  // Enumeration words must match exactly, so "Page" and "L 20" fail, and the message lists every
  // accepted spelling.
  const std::pair<std::string, std::string> rows[] = {
      {R"({"shape":"L 20"})",
       "unknown variant `L 20`, expected one of `L20`, `l20`, `L9`, `l9`"},
      {R"({"shape":"20"})", "unknown variant `20`, expected one of `L20`, `l20`, `L9`, `l9`"},
      {R"({"placement":"Page"})", "unknown variant `Page`, expected `objects` or `page`"},
      {R"({"marker_orient":"r45"})",
       "unknown variant `r45`, expected one of `r0`, `r90`, `r180`, `r270`, `f0`, `f90`, "
       "`f180`, `f270`"},
      {R"({"origin":"middle"})",
       "unknown variant `middle`, expected one of `top_left`, `top_right`, `bottom_left`, "
       "`bottom_right`"},
      {R"({"offset":null})", "invalid type: null, expected f64"},
      {R"({"offset":"10"})", "invalid type: string \"10\", expected f64"},
      {R"({"enabled":null})", "invalid type: null, expected a boolean"},
      {R"({"swap_dims":"true"})", "invalid type: string \"true\", expected a boolean"},
      {kMarkDefaultsArray + ",0]", "invalid length 10, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct RegMarkOptions"},
      {"3", "invalid type: integer `3`, expected struct RegMarkOptions"},
  };
  for (const auto& [text, message] : rows) {
    auto r = read_marks(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_NE(r.message().find(message), std::string::npos)
        << text << "\n  got: " << r.message() << "\n  want: " << message;
  }
}

// A null pointer and a JSON null both succeed with an empty optional, so a caller can tell "no
// mark options given" from options that hold defaults.
TEST(RegMarkOptionsRead, OptionalArgument) {
  auto none = read_optional_reg_mark_options(nullptr);
  ASSERT_TRUE(none.ok());
  // The first dereference reaches the optional inside the result, so this checks that it is empty
  // and not that enabled is false.
  EXPECT_FALSE(*none);
  const json::Value null_value;
  auto null_read = read_optional_reg_mark_options(&null_value);
  ASSERT_TRUE(null_read.ok());
  EXPECT_FALSE(*null_read);
  auto v = json::parse(R"({"enabled":true})");
  ASSERT_TRUE(v.ok());
  auto some = read_optional_reg_mark_options(&*v);
  // Both layers are checked before the double dereference below: the read succeeded, and it
  // produced options.
  ASSERT_TRUE(some.ok() && *some);
  EXPECT_TRUE((*some)->enabled);
}
