/*
 * Table-driven tests for checking a machine profile and for filling its command templates. Each
 * validation row changes a fresh valid profile and compares the complete problem list, so the
 * texts, their number and their order all count. The built-in profile texts are parsed and put
 * through the same validation. For filling, exact outputs fix what render_template does, and that
 * function then serves as the reference for the split form of a template.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zarvik-plot/profile.h"

using namespace profile;
using Problems = std::vector<std::string>;

namespace {

// The baseline must itself have no problems, because a row expects only what its own change
// causes. The header selects tool 0, the same as pen_cut, and pen_draw differs, so neither the
// header check nor the equal pens check fires.
MachineProfile valid_hpgl() {
  MachineProfile p;
  p.schema = 1;
  p.id = "t";
  p.brand = "B";
  HpglTokens t;
  t.header = "IN;PA;P0;";
  t.footer = "@;";
  t.move_up = "U{x},{y};";
  t.move_down = "D{x},{y};";
  t.tool_select = "P{n};";
  t.force = "FS{n};";
  t.speed = "VS{n};";
  t.pen_cut = 0;
  t.pen_draw = 1;
  p.language = t;
  return p;
}

// The reference lets a row edit the profile in place. std::get throws std::bad_variant_access when
// language holds another alternative, so this must not be called after a row has switched to
// Gcode.
HpglTokens& tokens(MachineProfile& p) { return std::get<HpglTokens>(p.language); }

}  // namespace

TEST(ProfileValidate, ProblemTexts) {
  struct Row {
    const char* name;
    std::function<void(MachineProfile&)> change;
    Problems expected;
  };
  const std::string header_problem =
      "header selects tool 1 but pen_cut is 0: a job would start cutting on tool 1 without ever "
      "selecting 0";
  // The header rows show how a select is found: the text around {n} in tool_select gives the
  // prefix P and the suffix ;, with digits between. In IN;PA;P1; the P of PA is passed over and
  // P1; is read as tool 1, which is not pen_cut 0.
  const Row rows[] = {
      {"valid", [](MachineProfile&) {}, {}},
      {"schema 2", [](MachineProfile& p) { p.schema = 2; }, {"schema 2 is not 1"}},
      {"blank id and brand",
       [](MachineProfile& p) {
         // A no-break space here and an ideographic space in the brand count as blank, so the
         // check goes beyond ASCII white space.
         p.id = " \t\u00a0";
         p.brand = "\u3000";
       },
       {"id is empty", "brand is empty"}},
      {"empty model is fine", [](MachineProfile& p) { p.model = ""; }, {}},
      {"header prefix followed by a letter, then a select",
       [](MachineProfile& p) { tokens(p).header = "IN;PA;P1;"; }, {header_problem}},
      {"header select out of tool range",
       [](MachineProfile& p) { tokens(p).header = "IN;PA;P300;"; }, {}},
      {"header without a select", [](MachineProfile& p) { tokens(p).header = "IN;PA;"; }, {}},
      {"only the first select counts",
       [](MachineProfile& p) { tokens(p).header = "IN;P0;P1;"; }, {}},
      {"leading zeros still a tool", [](MachineProfile& p) { tokens(p).header = "IN;P0001;"; },
       {header_problem}},
      {"prefix without the suffix is passed over",
       [](MachineProfile& p) { tokens(p).header = "P1,P0;"; }, {}},
      {"tool select without {n} skips the header check",
       [](MachineProfile& p) {
         tokens(p).tool_select = "P;";
         tokens(p).header = "P1;";
       },
       {}},
      {"equal pens with a tool select",
       [](MachineProfile& p) { tokens(p).pen_draw = 0; },
       {"pen_cut and pen_draw are the same, so a tool select can never fire"}},
      {"equal pens without a tool select",
       [](MachineProfile& p) {
         tokens(p).pen_draw = 0;
         tokens(p).tool_select.reset();
         tokens(p).header = "IN;P5;";
       },
       {}},
      {"equal pens and a wrong header both reported",
       [](MachineProfile& p) {
         tokens(p).pen_draw = 0;
         tokens(p).header = "IN;P1;";
       },
       {"pen_cut and pen_draw are the same, so a tool select can never fire", header_problem}},
      {"move_up with z", [](MachineProfile& p) { tokens(p).move_up = "U{x},{z};"; },
       {"move_up: unknown placeholder {z} (allowed: x, y)"}},
      {"header with n", [](MachineProfile& p) { tokens(p).header = "IN;{n}"; },
       {"header: unknown placeholder {n} (allowed: none)"}},
      {"unclosed brace is no placeholder", [](MachineProfile& p) { tokens(p).move_up = "PU{x,"; },
       {}},
      {"empty braces", [](MachineProfile& p) { tokens(p).footer = "{}"; },
       {"footer: unknown placeholder {} (allowed: none)"}},
      {"brace inside a name", [](MachineProfile& p) { tokens(p).footer = "{a{b}"; },
       {"footer: unknown placeholder {a{b} (allowed: none)"}},
      {"a name used twice is reported twice", [](MachineProfile& p) { tokens(p).speed = "{v}{v}"; },
       {"speed: unknown placeholder {v} (allowed: n)", "speed: unknown placeholder {v} (allowed: n)"}},
      {"coords with batch_draws false", [](MachineProfile& p) { tokens(p).move_down = "PD{coords};"; },
       {"move_down: unknown placeholder {coords} (allowed: x, y)"}},
      {"coords with batch_draws true",
       [](MachineProfile& p) {
         // batch_draws swaps the names allowed in move_down from x and y to coords; it does not
         // add coords to them, as the next row shows.
         tokens(p).batch_draws = true;
         tokens(p).move_down = "PD{coords};";
       },
       {}},
      {"x and y with batch_draws true", [](MachineProfile& p) { tokens(p).batch_draws = true; },
       {"move_down: unknown placeholder {x} (allowed: coords)",
        "move_down: unknown placeholder {y} (allowed: coords)"}},
      {"home is never examined", [](MachineProfile& p) { tokens(p).home = "{anything}"; }, {}},
      {"template order", [](MachineProfile& p) {
         // The edits run in the opposite order to the expected list: problems follow the fixed
         // order of the templates.
         tokens(p).force = "{a}";
         tokens(p).header = "{b}";
       },
       {"header: unknown placeholder {b} (allowed: none)", "force: unknown placeholder {a} (allowed: n)"}},
      {"heads with tools 0, 1, 0",
       [](MachineProfile& p) { p.capabilities.heads = {{"L", 0}, {"R", 1}, {"X", 0}}; },
       {"head 2 repeats tool 0"}},
      {"a tool three times",
       [](MachineProfile& p) { p.capabilities.heads = {{"A", 3}, {"B", 3}, {"C", 3}}; },
       {"head 1 repeats tool 3", "head 2 repeats tool 3"}},
      {"a blank label", [](MachineProfile& p) { p.capabilities.heads = {{"L", 0}, {" ", 1}}; },
       {"head 1 has no label"}},
      {"a single head", [](MachineProfile& p) { p.capabilities.heads = {{"L", 0}}; },
       {"a single head is not a choice: declare none, or declare them all"}},
      {"gcode checks schema, id, brand and heads only",
       [](MachineProfile& p) {
         // This replaces the HPGL tokens, so tokens(p) would throw from here on. The one head
         // yields two problems: its label is empty and it stands alone.
         p.language = Gcode{};
         p.schema = 2;
         p.id = " ";
         p.capabilities.heads = {{"", 0}};
       },
       {"schema 2 is not 1", "id is empty", "head 0 has no label",
        "a single head is not a choice: declare none, or declare them all"}},
  };
  for (const auto& row : rows) {
    MachineProfile p = valid_hpgl();
    row.change(p);
    EXPECT_EQ(HpglTokens::validate(p), row.expected) << row.name;
  }
}

TEST(ProfileValidate, BuiltInTextsHaveNoProblems) {
  for (auto text : builtin_texts()) {
    auto p = read_profile(text);
    // Stops at a text that cannot be read, since *p below needs a value.
    ASSERT_TRUE(p.ok()) << p.message();
    EXPECT_EQ(HpglTokens::validate(*p), Problems{}) << p->id;
  }
}

// A placeholder without a pair stays in the output: {x}{x}{y} with x = 1 gives 11{y}. Where the
// value of x is itself {x}{y}, the first pair yields {x}{y} and the second turns that into {x}7.
TEST(ProfileRender, FillsPlaceholdersPairByPair) {
  using Pairs = std::vector<std::pair<std::string_view, std::string>>;
  struct Row {
    std::string tmpl;
    Pairs values;
    std::string expected;
  };
  const Row rows[] = {
      {"P{n};", {{"n", "3"}}, "P3;"},
      {"U{x},{y};", {{"x", "10"}, {"y", "-2"}}, "U10,-2;"},
      {"IN;PA;", {{"n", "1"}}, "IN;PA;"},
      {"", {{"n", "1"}}, ""},
      {"{x}{x}{y}", {{"x", "1"}}, "11{y}"},
      // A value is not searched again by its own pair, but later pairs see it.
      {"{x}", {{"x", "{x}{y}"}, {"y", "7"}}, "{x}7"},
      {"PD{coords};", {{"coords", "1,2,3,4"}}, "PD1,2,3,4;"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(render_template(row.tmpl, row.values), row.expected) << row.tmpl;
}

// Nested braces are the hard cases: {x{y}} with y = 2 gives {x2}, because only {y} is a complete
// placeholder, and {{x}y} with x = 3 gives {3y}.
TEST(ProfileRender, SplitTemplateFillsLikeRender) {
  using Pairs = std::vector<std::pair<std::string_view, std::string>>;
  const std::pair<std::string, Pairs> rows[] = {
      {"U{x},{y};", {{"x", "10"}, {"y", "-2"}}},
      {"PD{coords};", {{"coords", "1,2,3,4"}}},
      {"{x}{x}{y}", {{"x", "1"}}},
      {"{y}{x}", {{"x", "1"}, {"y", "2"}}},
      {"{x{y}}", {{"x", "1"}, {"y", "2"}}},
      {"{{x}y}", {{"x", "3"}, {"y", "4"}}},
      {"D{z} {x},{y}", {{"x", "5"}, {"y", "6"}}},
      {"", {{"x", "1"}}},
      {"IN;", {}},
  };
  for (const auto& [tmpl, values] : rows) {
    std::vector<std::string_view> names, texts;
    for (const auto& [name, value] : values) {
      names.push_back(name);
      texts.push_back(value);
    }
    // The leading < proves that append_filled adds to the string instead of replacing it.
    std::string out = "<";
    append_filled(out, split_template(tmpl, names), texts);
    EXPECT_EQ(out, "<" + render_template(tmpl, values)) << tmpl;
  }
}
