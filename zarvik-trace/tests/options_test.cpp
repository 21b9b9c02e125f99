/*
 * Pins down the JSON form of the tracing types: which texts parse as TraceOptions, which are
 * refused, and the exact compact text written for results. Parsed options are compared through
 * their serialized form.
 */
#include "zarvik-trace/options.h"

#include <gtest/gtest.h>

namespace {

using zarvik_trace::TraceOptions;

TEST(TraceOptions, EmptyFormsGiveDefaults) {
  // The all-lowercase key colormode is skipped rather than refused, so its "binary" does not
  // replace the default colour mode.
  for (const char* text : {"{}", "[]", "{\"colormode\":\"binary\"}"}) {
    auto r = json::from_json<TraceOptions>(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.message();
    EXPECT_EQ(json::to_json_compact(*r), json::to_json_compact(TraceOptions{})) << text;
  }
  TraceOptions d;
  EXPECT_EQ(d.max_size, 1000u);
  EXPECT_EQ(d.white_threshold, 240);
}

TEST(TraceOptions, ReadsAndRefusesByKind) {
  struct Row {
    const char* text;
    bool ok;
  };
  // alphaThreshold takes whole numbers from 0 to 255, so 256, -1 and the decimal form 128.0 fail.
  // An enum value may also be an object whose payload is null.
  const std::vector<Row> rows = {
      {R"({"mode":{"polygon":null}})", true}, {R"({"mode":{"polygon":1}})", false},
      {R"({"mode":"Spline"})", false},        {R"({"alphaThreshold":255})", true},
      {R"({"alphaThreshold":256})", false},   {R"({"alphaThreshold":-1})", false},
      {R"({"alphaThreshold":128.0})", false}, {R"({"accuracy":"0.5"})", false},
      {R"({"resample":2})", true},            {R"({"denoise":null})", false},
      {R"({"cornerThreshold":-5})", true},    {R"(["binary","layered"])", true},
      {R"([0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0])", false},
      {"null", false},                        {"\"color\"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(json::from_json<TraceOptions>(row.text).ok(), row.ok) << row.text;
  // An array fills the fields by position, color_mode first and layering second.
  auto p = json::from_json<TraceOptions>(R"(["binary","layered"])");
  EXPECT_EQ(p->color_mode, zarvik_trace::ColorMode::binary);
  EXPECT_EQ(p->layering, zarvik_trace::Layering::layered);
  EXPECT_EQ(json::from_json<TraceOptions>("7").message().find("struct TraceOptions") != std::string::npos, true);
}

TEST(TraceOutput, JsonForm) {
  zarvik_trace::TraceOutput o{"<svg/>", 2, 9, {}};
  // Counts are written as 2 and 9, but a whole double keeps its decimal point, as 1000.0 below.
  EXPECT_EQ(json::to_json_compact(o), R"({"svg":"<svg/>","paths":2,"nodes":9,"palette":[]})");
  zarvik_trace::ClipOutline c{"M0,0 L1,0 Z", 1000, 20.5};
  EXPECT_EQ(json::to_json_compact(c), R"({"d":"M0,0 L1,0 Z","width":1000.0,"height":20.5})");
}

}  // namespace
