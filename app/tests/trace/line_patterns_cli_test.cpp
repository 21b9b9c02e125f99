// The line patterns end to end: kv-invoke halftone_from_png on tiny PNG
// files, answer or sentence as the front end receives it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>

#include "testdir.h"

namespace {

// 32 x 24 grey, dark in the middle fading to white; 16 x 12 white.
const std::string disc_png =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAYCAAAAAC+OKDoAAABeUlEQVR42o3SsYuCUBwH8P6Gttsb3IPA0S2IBmedXAIhF51aEnJyEHJwqKYK3qCboUQQCAa"
    "FkIsumUEghqA0lDjJ3eB13B0c79704/Hhx3u/37f2/jrlM42vYXAKwmucPsvXde1VFFl09l3nsD84rn+OsuIXyJOL59jbtWmY663teJck/wHyW+DuNroGlo"
    "sl0PTNzg1u+TdQJMHRMtT5VJHHsjKdq4Z1DJLiC5TZxbVWYCaLAj/kBVGegZXlXrLyBZ6RtzPARBoNWKbPsIORNAHGzouen6BMz85GnUk8R1MkQVI0x0szd"
    "eOc07ICRezb+lwecT0C77Q7ONHjRvJct/24qMDj6m61qTigiS6GtlCsS9ADcapt3eujAvfQWQNFYCkcayINpInhFCsoYO2E9wpkwcFcyjxDdlDkrf6GoB2S"
    "4eWleQiyCqSnvbEYD/tEu9Wo1+qNVpvoD8cLY39K/9kB+gboL6BzgE4Sugv4NqF5gCcKnsm/U/0BrIYx9SZ6Ro4AAAAASUVORK5CYII=";
const std::string white_png =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAMCAAAAABOjGJdAAAAD0lEQVR42mP4jwYYhq4AADjAv0HKpQN7AAAAAElFTkSuQmCC";

// A status of -1 means the shell did not exit normally; it lies outside the 0 to 255 of real exit
// codes, so neither expected status can match it by accident.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// The JSON goes through a file and a double-quoted command substitution, so it reaches the program
// as one argument with its own quotes untouched by the shell. Each call overwrites the same three
// files: calls can share a folder one after another, but not at the same time. The paths stand in
// single quotes, so the folder's path must not contain one.
Outcome invoke(const std::string& json, const TestDir& dir) {
  const std::string args = dir / "args.json", out = dir / "stdout", err = dir / "stderr";
  spit(args, json);
  const std::string cmd = "XDG_CONFIG_HOME='" + dir.path.string() + "' " + KV_INVOKE_BIN +
                          " halftone_from_png \"$(cat '" + args + "')\" >'" + out + "' 2>'" + err + "'";
  // system() gives a wait status rather than an exit code, so an exit with 1 comes back as 256 on
  // Linux and has to be unpacked before it is compared.
  const int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

TEST(KvInvoke, LinePatternsFromPng) {
  TestDir dir;
  // The newline belongs here because standard error is compared whole. The rows keep pointers into
  // this string, so it has to outlive them and stay unchanged.
  const std::string uniform = "the image is too uniform to place anything in (try raising Contrast, or Invert)\n";
  struct Row {
    const char* opts;
    const std::string* png;
    const char* err;  // empty: an answer is expected
    const char* counts = "";  // the answer's exact counts, where they are known
  };
  const std::vector<Row> rows = {
      {R"({"pattern":"squiggle","spacing":4})", &disc_png, ""},
      {R"({"pattern":"scribble","spacing":4,"linkEnds":true})", &disc_png, ""},
      {R"({"pattern":"spiral","spacing":3})", &disc_png, ""},
      {R"({"pattern":"sketch","segment":3})", &disc_png, ""},
      {R"({"pattern":"flow","spacing":2,"swirl":20})", &disc_png, ""},
      // White lines are still lines for the patterns laid over everything.
      {R"({"pattern":"squiggle","spacing":4})", &white_png, ""},
      {R"({"pattern":"sketch"})", &white_png, uniform.c_str()},
      {R"({"pattern":"flow"})", &white_png, uniform.c_str()},
      // Through the weighted points: one dot, one dash, one tour.
      {R"({"pattern":"stipple","count":40,"relax":0})", &disc_png, "", R"("strokes":40,"nodes":200})"},
      {R"({"pattern":"dashes","count":40,"relax":0})", &disc_png, "", R"("strokes":40,"nodes":80})"},
      {R"({"pattern":"tour","count":40,"relax":0})", &disc_png, "", R"("strokes":1,"nodes":40})"},
      {R"({"pattern":"cells","count":40})", &disc_png, ""},
      {R"({"pattern":"triangles","count":40})", &disc_png, ""},
      {R"({"pattern":"tree","count":40})", &disc_png, ""},
      {R"({"pattern":"tree"})", &white_png, uniform.c_str()},
      {R"({"pattern":"vexel","levels":3,"smooth":1,"minRegion":2})", &disc_png, ""},
      {R"({"pattern":"vexel","levels":3,"colors":true,"fill":"flat"})", &disc_png, ""},
      {R"({"pattern":"shapes"})", &disc_png, ""},
      {R"({"pattern":"shapes","layout":"grid","stamp":"star","cell":4,"angle":30,"interleave":true})", &disc_png, ""},
      {R"({"pattern":"shapes","stamp":"text"},"source":{"text":"Kv","family":"DejaVu Sans"})", &disc_png, ""},
      {R"({"pattern":"shapes","stamp":"text"},"source":{"text":" ","family":"DejaVu Sans"})", &disc_png,
       "type some text to use as the stamp\n"},
      {R"({"pattern":"shapes","layout":"scatter","count":40,"relax":2})", &disc_png, ""},
      {R"({"pattern":"shapes"})", &white_png, "that produced nothing to draw (try raising Contrast, or Invert)\n"},
  };
  // Only the tail goes through the pattern: documents run to many kilobytes.
  const std::regex counts(R"(","strokes":([0-9]+),"nodes":([0-9]+)\}\n$)");
  for (const Row& row : rows) {
    // The options are pasted in as raw text, so a row can close the opts object itself and add a
    // sibling key, as the text stamp rows do with "source". The last brace then closes the outer
    // object.
    const Outcome r = invoke(std::string(R"({"png":")") + *row.png + R"(","opts":)" + row.opts + "}", dir);
    // A row with an error text expects a refusal: exit code 1 and exactly that text. It skips the
    // document checks, which have no answer to look at.
    if (*row.err) {
      EXPECT_EQ(r.status, 1) << row.opts;
      EXPECT_EQ(r.err, row.err) << row.opts;
      continue;
    }
    EXPECT_EQ(r.status, 0) << row.opts << r.err;
    EXPECT_EQ(r.out.rfind(R"({"svg":"<svg xmlns=)", 0), 0u) << row.opts;
    // The backslash is part of the searched text: the SVG sits inside a JSON string, where its
    // quotes arrive escaped.
    EXPECT_NE(r.out.find(R"(<path d=\"M)"), std::string::npos) << row.opts;
    // The size test keeps the subtraction from wrapping round when an answer is shorter than 80
    // characters.
    const std::string tail = r.out.substr(r.out.size() > 80 ? r.out.size() - 80 : 0);
    std::smatch m;
    // This one is an ASSERT because the lines below convert the captured groups, which are empty
    // without a match. The groups point into tail, so tail has to be a named string that lives as
    // long as they do.
    ASSERT_TRUE(std::regex_search(tail, m, counts)) << row.opts << "\n" << tail;
    EXPECT_GT(std::stoull(m[1]), 0u) << row.opts;
    // A stroke needs at least two nodes to draw a line. The 40 dashes with 80 nodes meet this
    // bound exactly.
    EXPECT_GE(std::stoull(m[2]), 2 * std::stoull(m[1])) << row.opts;
    // The expected text ends in the closing brace, so 40 nodes cannot be mistaken for 400.
    if (*row.counts) EXPECT_NE(tail.find(row.counts), std::string::npos) << row.opts << "\n" << tail;
  }
  // Same bytes and options, same document.
  const std::string flow = std::string(R"({"png":")") + disc_png + R"(","opts":{"pattern":"flow","spacing":2}})";
  EXPECT_EQ(invoke(flow, dir).out, invoke(flow, dir).out);
}

}  // namespace
