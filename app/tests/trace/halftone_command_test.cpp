/*
 * Drives the halftone commands with tiny in-memory images and checks the text that comes back,
 * whether JSON or an error sentence. Two tests go through the app's dispatcher: one pins the
 * sentences for bad input, the other shows that different spellings of one request give identical
 * answers. The last calls the job function directly and compares concurrent runs with a run made
 * alone.
 */
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "app/trace/halftone.h"
#include "dispatch_call.h"

namespace {

// 8 x 6 grey (60) and white PNG files, as base64.
const std::string grey_png =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAAAAADbboAnAAAADklEQVR4nGOwgQIGUhgAMAULQXbQ/S4AAAAASUVORK5CYII=";
const std::string white_png =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAAAAADbboAnAAAADklEQVR4nGP4DwUMpDAAC3Ev0Y5SCEEAAAAASUVORK5CYII=";

// The JSON text of a success or the sentence of a failure.
std::string call(const std::string& name, const std::string& json) {
  auto a = dispatch_call(headless_app(), name, json);
  // An empty result becomes a marker that no expectation matches, so the test fails with readable
  // text instead of dereferencing nothing.
  return a ? a->text : "<unhandled>";
}

// Both arguments are spliced into the JSON unescaped, so a caller must pass text already valid
// inside a JSON string, and rest as whole members.
std::string png_call(const std::string& png, const std::string& rest = R"("opts":{"pattern":"hatch"})") {
  return call("halftone_from_png", "{\"png\":\"" + png + "\"," + rest + "}");
}

TEST(HalftoneCommands, AnswersAndSentences) {
  const std::string sel = "could not read the rendered selection: ";
  const std::string padless = grey_png.substr(0, grey_png.size() - 1);
  struct Row {
    std::string name, args, expected;
  };
  // Several rows fix which check comes first: a malformed source is reported although the empty
  // png could not be decoded either, and a blank font family is reported before the nonexistent
  // path is read. In the second row the space, code 32, goes in after ten characters, hence offset
  // 10.
  const std::vector<Row> rows = {
      {"halftone_from_png", R"({"png":""})", "command halftone_from_png missing required key opts"},
      {"halftone_from_png", "{\"png\":\"" + grey_png.substr(0, 10) + " " + grey_png.substr(10) + "\",\"opts\":{}}",
       sel + "Invalid symbol 32, offset 10."},
      {"halftone_from_png", "{\"png\":\"" + padless + "\",\"opts\":{}}", sel + "Invalid padding"},
      {"halftone_from_png", "{\"png\":\"" + white_png + "\",\"opts\":{\"pattern\":\"hatch\"}}",
       "that produced nothing to draw (try raising Contrast, or Invert)"},
      {"halftone_from_png", R"({"png":"","opts":{"pattern":"hatch"}})", ""},
      {"halftone_from_png", R"({"png":"","opts":{"pattern":"hatch"},"source":["","",0,false,[],1]})",
       "invalid args `source` for command `halftone_from_png`: "},
      {"halftone_from_png", R"({"png":"","opts":{"pattern":"Hatch"}})",
       "invalid args `opts` for command `halftone_from_png`: "},
      {"halftone_from_image", R"({"path":"/nonexistent/x.png","opts":{}})",
       "failed to read /nonexistent/x.png: "},
      {"halftone_from_image", R"({"path":"/nonexistent/x.png","opts":{"stamp":"text"},"source":{"family":"  "}})",
       "choose a font for the text stamp"},
      {"halftone_from_image", R"({"path":"/nonexistent/x.png","opts":{"stamp":"custom"},"source":{"svgs":["<a"]}})",
       "could not read the selected objects: "},
      {"halftone_from_image", R"({"path":"/nonexistent/x.png","opts":{"pattern":"hatch","stamp":"text"}})",
       "failed to read /nonexistent/x.png: "},
  };
  for (const auto& row : rows) {
    const std::string got = call(row.name, row.args);
    // An empty expectation stands for a decode failure; otherwise only the prefix is compared,
    // leaving the detail after a trailing colon open.
    if (row.expected.empty())
      EXPECT_EQ(got.rfind("failed to decode image: ", 0), 0u) << got;
    else
      EXPECT_EQ(got.substr(0, row.expected.size()), row.expected) << row.args;
  }
}

TEST(HalftoneCommands, HeaderWhiteSpaceAndSourceFormsAnswerAlike) {
  const std::string bare = png_call(grey_png);
  // Stops here on an error sentence, since the comparisons below would also hold between equal
  // errors.
  ASSERT_EQ(bare.rfind("{\"svg\":\"<svg xmlns=", 0), 0u) << bare;
  EXPECT_NE(bare.find("\",\"strokes\":"), std::string::npos);
  EXPECT_NE(bare.find(",\"nodes\":"), std::string::npos);
  EXPECT_EQ(png_call("data:image/png;base64," + grey_png), bare);
  EXPECT_EQ(png_call("a,b,c," + grey_png), bare);
  // The doubled backslashes leave JSON escapes, which become real white space only when the
  // arguments are parsed.
  EXPECT_EQ(png_call(" \\n\\t" + grey_png + "\\r\\n "), bare);
  for (const char* source : {R"(,"source":null)", R"(,"source":{})", R"(,"source":[])"})
    EXPECT_EQ(png_call(grey_png, std::string(R"("opts":{"pattern":"hatch"})") + source), bare) << source;
}

// The blocking pool runs several jobs at once: each answer depends on its
// own input only (no shared generator or cache state between calls).
TEST(HalftoneCommands, EightJobsSideBySideAnswerAlike) {
  using halftone::HalftonePattern;
  for (HalftonePattern pattern : {HalftonePattern::hatch, HalftonePattern::stipple, HalftonePattern::shapes,
                                  HalftonePattern::tour, HalftonePattern::flow}) {
    halftone::HalftoneOptions o;
    o.pattern = pattern;
    o.count = 200;
    auto text = [&] {
      auto r = trace::halftone_png_job(grey_png, o, std::nullopt);
      return r ? r.value() : r.message();
    };
    // The reference answer is finished before any thread starts.
    const std::string alone = text();
    std::vector<std::future<std::string>> side;
    for (int k = 0; k < 8; ++k) side.push_back(std::async(std::launch::async, text));
    // get() waits for each job, so the options that the lambda holds by reference outlive their
    // use.
    for (auto& f : side) EXPECT_EQ(f.get(), alone) << static_cast<int>(pattern);
  }
}

}  // namespace
