/*
 * Checks how halftone options and their companion records are read from JSON, clamped and written
 * back. Text is parsed first and then converted to a typed record, and a failure carries a message
 * that several tests inspect. Reading and clamping are separate steps: reading accepts a maxSize
 * of 10 as it stands, and only sanitize_options raises it to 64. The tables put one input in each
 * row, so a failing row names itself.
 */
#include "zarvik-trace/halftone/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using halftone::HalftoneOptions;

// A syntax error and a type mismatch come back through the same result, so a false ok() alone does
// not tell which stage refused the text.
kv::Result<HalftoneOptions> read(const char* text) {
  auto v = json::parse(text);
  if (!v) return v.error();
  return json::from_value<HalftoneOptions>(v.value());
}

TEST(HalftoneOptions, ReadingAcceptsAndRefuses) {
  struct Row {
    const char* text;
    bool ok;
  };
  // Integer fields refuse a number written with a fraction or exponent even when its value is
  // whole (600.0, 3e3), while the real field gamma takes a plain 2. Limits are those of the field
  // type: levels stops at 2^32 - 1 and rngSeed at 2^64 - 1. Keys are case-sensitive and unknown
  // ones are ignored whatever they hold, but null in a known field is refused.
  const std::vector<Row> rows = {
      {"{}", true},
      {"[]", true},
      {R"({"maxSize":10})", true},
      {R"({"maxSize":600.0})", false},
      {R"({"count":3e3})", false},
      {R"({"passes":-1})", false},
      {R"({"levels":4294967296})", false},
      {R"({"levels":4294967295})", true},
      {R"({"gamma":2})", true},
      {R"({"rngSeed":18446744073709551615})", true},
      {R"({"rngSeed":-1})", false},
      {R"({"rngSeed":1.5})", false},
      {R"({"pattern":{"hatch":null}})", true},
      {R"({"pattern":{"hatch":1}})", false},
      {R"({"pattern":{}})", false},
      {R"({"pattern":null})", false},
      {R"({"invert":1})", false},
      {R"({"invert":null})", false},
      {R"({"invert":true})", true},
      {R"({"MaxSize":"x","max_size":[1],"nothing":{}})", true},
      {R"(["hatch","grid"])", true},
      {R"(["hatch",null])", false},
      {R"("hatch")", false},
  };
  for (const auto& row : rows) EXPECT_EQ(read(row.text).ok(), row.ok) << row.text;
}

TEST(HalftoneOptions, ErrorsNameWhatWasExpected) {
  // Enum names match by exact case. The message has to repeat the bad name and list the accepted
  // ones in this order, so adding or reordering a pattern changes this test.
  auto capital = read(R"({"pattern":"Hatch"})");
  ASSERT_FALSE(capital.ok());
  EXPECT_NE(capital.message().find("Hatch"), std::string::npos) << capital.message();
  EXPECT_NE(capital.message().find("`shapes`, `hatch`, `density`, `squiggle`, `scribble`, `spiral`, `sketch`, "
                                   "`flow`, `stipple`, `cells`, `dashes`, `triangles`, `tree`, `tour`, `vexel`"),
            std::string::npos)
      << capital.message();
  auto whole = read(R"("hatch")");
  ASSERT_FALSE(whole.ok());
  EXPECT_NE(whole.message().find("struct HalftoneOptions"), std::string::npos) << whole.message();
  // 48 entries: one more than the record has fields.
  std::string long_array = "[" + std::string("\"hatch\",\"grid\",\"circle\"");
  // These 44 values follow the three strings above, making 47 in field order. Each must suit the
  // type at its position, so inserting or moving a field in the record means moving its value here
  // too.
  const char* rest[] = {"600", "1", "false", "1", "0", "0.1", "16", "4", "48", "0.04", "0.95", "2", "0", "0",
                        "false", "0", "4", "8", "4", "1", "false", "4", "200", "180", "0", "12", "24", "40",
                        "6000", "0.25", "false", "8", "3", "3000", "1", "6", "2", "\"hatch\"", "4", "16",
                        "true", "false", "true", "1"};
  for (const char* r : rest) long_array += std::string(",") + r;
  ASSERT_TRUE(read((long_array + "]").c_str()).ok()) << long_array;
  EXPECT_FALSE(read((long_array + ",1]").c_str()).ok());
}

TEST(HalftoneOptions, KeysBindAndIntegersStayExact) {
  auto r = read(R"({"pattern":"stipple","rngSeed":18446744073709551615,"gamma":2,"maxSize":10})");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->pattern, halftone::HalftonePattern::stipple);
  // A double would round this seed to 2^64, so exact equality shows that it is read as an integer
  // all the way.
  EXPECT_EQ(r->rng_seed, 18446744073709551615ull);
  EXPECT_EQ(r->gamma, 2.0);
  EXPECT_EQ(r->max_size, 10u);
  auto a = read(R"(["hatch","grid"])");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->pattern, halftone::HalftonePattern::hatch);
  EXPECT_EQ(a->layout, halftone::StampLayout::grid);
  // The array stops after two entries, so the third field keeps its default.
  EXPECT_EQ(a->stamp, halftone::StampShape::circle);
}

TEST(HalftoneOptions, SanitisingClampsEachFieldAlone) {
  // Static storage lets the lambdas in the table use these names without a capture, which they
  // need in order to convert to plain function pointers.
  static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  static constexpr double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    void (*set)(HalftoneOptions&);
    double (*get)(const HalftoneOptions&);
    double expected;
  };
// Builds the row label from the source text, such as "max_size 10", and widens the field to double
// so that integer and real fields share one expected column.
#define ROW(field, value, expected) \
  {#field " " #value, [](HalftoneOptions& o) { o.field = value; }, [](const HalftoneOptions& o) { return double(o.field); }, expected}
  // Infinities clamp to the nearer end of the range, while NaN, which has no nearer end, must
  // still give a usable number. The lower bounds differ: passes and relax may stay 0, but tests
  // rises to 2 and count to 3.
  const std::vector<Row> rows = {
      ROW(max_size, 10, 64),        ROW(max_size, 5000, 2000),     ROW(gamma, 9, 5),
      ROW(angle, -500, -360),       ROW(turn, 200, 180),           ROW(erase, 0, 0.02),
      ROW(oversample, 0, 0.01),     ROW(max_cell, nan, 48),        ROW(turn, inf, 180),
      ROW(jitter, -inf, 0),         ROW(edge_power, nan, 0),       ROW(rings, 0, 1),
      ROW(levels, 0, 1),            ROW(run, 0, 1),                ROW(segments, 0, 1),
      ROW(tests, 0, 2),             ROW(count, 0, 3),              ROW(passes, 0, 0),
      ROW(relax, 0, 0),             ROW(relax, 99, 20),            ROW(count, 99999, 20000),
      ROW(min_cell, 500, 500),      ROW(threshold, 1, 0.99),       ROW(line_width, 0, 0.05),
  };
#undef ROW
  for (const auto& row : rows) {
    HalftoneOptions o;
    row.set(o);
    const HalftoneOptions s = halftone::sanitize_options(o);
    EXPECT_EQ(row.get(s), row.expected) << row.name;
  }
  HalftoneOptions o;
  // The seed is kept out of the table because its double column could not tell 2^64 - 1 from 2^64.
  o.rng_seed = 18446744073709551615ull;
  EXPECT_EQ(halftone::sanitize_options(o).rng_seed, o.rng_seed);
  EXPECT_EQ(json::to_json_compact(halftone::sanitize_options(HalftoneOptions{}).max_size), "600");
}

TEST(HalftoneOutput, WireFormKeepsItsOrder) {
  halftone::HalftoneOutput out{"<svg>\"</svg>", 3, 10};
  EXPECT_EQ(json::to_json_compact(out), R"({"svg":"<svg>\"</svg>","strokes":3,"nodes":10})");
}

TEST(StampSource, ReadsBothForms) {
  auto two = json::from_value<halftone::StampSource>(json::parse(R"(["A","Serif"])").value());
  ASSERT_TRUE(two.ok()) << two.message();
  EXPECT_EQ(two->text, "A");
  EXPECT_EQ(two->family, "Serif");
  EXPECT_EQ(two->weight, 0);
  // A sixth array entry is one too many. The weight is a 16-bit integer, so 400.0 fails for its
  // form and 65536 for its size.
  EXPECT_FALSE(json::from_value<halftone::StampSource>(json::parse(R"(["","",0,false,[],1])").value()).ok());
  EXPECT_FALSE(json::from_value<halftone::StampSource>(json::parse(R"({"weight":400.0})").value()).ok());
  EXPECT_FALSE(json::from_value<halftone::StampSource>(json::parse(R"({"weight":65536})").value()).ok());
  EXPECT_FALSE(json::from_value<halftone::StampSource>(json::parse(R"({"text":null})").value()).ok());
  auto s = json::from_value<halftone::StampSource>(json::parse(R"("x")").value());
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.message().find("struct StampSource"), std::string::npos) << s.message();
}

}  // namespace
