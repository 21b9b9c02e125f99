/*
 * Runs the tracer from encoded image bytes to SVG text and judges much of the output by drawing it
 * again. Sources are painted pixel by pixel, encoded and traced; rsvg-convert then draws the SVG
 * and the pixels are compared with the source. Where that program is not available, the drawing
 * comparisons are skipped. Other tests pin messages, SVG text, equal results across threads, and
 * outlines for cutting. The drawing helpers share one directory per process and remove it after
 * each drawing, so within a process they must run one after another.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "image_files.h"
#include "pbm.h"
#include "zarvik-trace/cluster.h"
#include "zarvik-trace/trace.h"

namespace {

using namespace zarvik_trace;

// Black ring (outer radius 20, inner 9) on white, 60 x 50, or k times that.
image::Raster ring(std::uint32_t k = 1) {
  auto r = testimg::solid(60 * k, 50 * k, 255, 255, 255);
  for (std::uint32_t y = 0; y < 50 * k; ++y)
    for (std::uint32_t x = 0; x < 60 * k; ++x) {
      // Samples the pixel centre and divides by k, so the shape is the same at each scale: with k
      // = 5, x = 150 gives dx = 0.1. The limits 81 and 400 are the squared radii.
      const double dx = (x + 0.5) / k - 30, dy = (y + 0.5) / k - 25, d2 = dx * dx + dy * dy;
      if (d2 <= 400 && d2 >= 81) testimg::set(r, x, y, 0, 0, 0, 255);
    }
  return r;
}

// Pixel mode follows the pixel edges, which allows tight limits when comparing masks. Speckle
// filter, denoise and threshold keep their defaults, so a test that needs an exact mask sets them
// itself.
TraceOptions binary_pixels() {
  TraceOptions o;
  o.color_mode = ColorMode::binary;
  o.mode = CurveMode::pixel;
  return o;
}

std::string render_dir() {
  // The process id keeps test processes that run side by side out of each other's files.
  auto d = std::filesystem::temp_directory_path() / ("kv-trace-render-" + std::to_string(getpid()));
  // An existing directory is no error, so this can be called again before or after a drawing has
  // removed it.
  std::filesystem::create_directories(d);
  return d.string();
}

// The SVG as rsvg-convert draws it at w x h, on white or on nothing.
std::optional<image::Raster> render_rgba(const std::string& svg, std::uint32_t w, std::uint32_t h,
                                         bool on_white = true) {
  const std::string dir = render_dir();
  const std::string in = dir + "/t.svg", out = dir + "/t.png";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command below reads it.
  std::ofstream(in) << svg;
  const std::string cmd = std::string("rsvg-convert ") + (on_white ? "-b white " : "") + "-w " + std::to_string(w) +
                          " -h " + std::to_string(h) + " -o " + out + " " + in + " 2>/dev/null";
  // A missing program also gives a nonzero status, so it ends as "not drawn" and the caller can
  // skip.
  const bool drawn = std::system(cmd.c_str()) == 0;
  // The PNG must be read and decoded before the next line removes the directory.
  auto png = drawn ? image::decode(testimg::read_all(out)) : kv::Result<image::Raster>(kv::fail("not drawn"));
  std::filesystem::remove_all(dir);
  if (!png) return std::nullopt;
  return std::move(*png);
}

// The same on white, as a dark-pixel mask.
std::optional<std::vector<bool>> render(const std::string& svg, std::uint32_t w, std::uint32_t h) {
  auto png = render_rgba(svg, w, h);
  if (!png) return std::nullopt;
  std::vector<bool> dark;
  // Only red is looked at. The white background makes undrawn areas 255, so they count as light.
  for (std::size_t i = 0; i < png->rgba.size(); i += 4) dark.push_back(png->rgba[i] < 128);
  return dark;
}

// Intersection over union of two masks: 90 shared pixels out of 100 set in either give 0.9. Two
// empty masks count as equal, which also avoids a division by zero. b must be at least as long as
// a.
double iou(const std::vector<bool>& a, const std::vector<bool>& b) {
  std::size_t both = 0, any = 0;
  for (std::size_t i = 0; i < a.size(); ++i) both += a[i] && b[i], any += a[i] || b[i];
  return any ? static_cast<double>(both) / any : 1.0;
}

// Alpha is ignored, so a transparent black pixel would count as dark. The sources passed here are
// opaque.
std::vector<bool> dark_of(const image::Raster& r) {
  std::vector<bool> d;
  for (std::size_t i = 0; i < r.rgba.size(); i += 4) d.push_back(r.rgba[i] < 128);
  return d;
}

TEST(Pipeline, BinaryPixelTraceMatchesTheMask) {
  const auto src = ring();
  auto out = trace_image(testimg::png(src), binary_pixels());
  ASSERT_TRUE(out.ok()) << out.message();
  // The ring is a single path, so its hole is a contour of that path and not a white shape laid on
  // top.
  EXPECT_EQ(out->paths, 1u);
  EXPECT_NE(out->svg.find("width=\"60\" height=\"50\" viewBox=\"0 0 60 50\""), std::string::npos);
  auto drawn = render(out->svg, 60, 50);
  if (!drawn) GTEST_SKIP() << "rsvg-convert not available";
  EXPECT_GE(iou(*drawn, dark_of(src)), 0.99);
  // Pixels are stored row by row: this is x = 30, y = 25, the centre of the ring.
  EXPECT_FALSE((*drawn)[25 * 60 + 30]);  // the hole stays open

  auto o = binary_pixels();
  o.blackout = true;
  auto filled = trace_image(testimg::png(src), o);
  ASSERT_TRUE(filled.ok());
  auto solid = render(filled->svg, 60, 50);
  // Blackout fills the hole, so the same centre pixel is now dark.
  EXPECT_TRUE((*solid)[25 * 60 + 30]);
}

// potrace -s on the same bitmap: an independent tracer as the anchor.
std::optional<std::string> potrace_svg(const image::Raster& r) {
  // Looks for the program before any file is written; the caller skips when nothing comes back.
  if (std::system("command -v potrace >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string dir = render_dir(), pbm = dir + "/in.pbm", svg = dir + "/out.svg";
  testimg::write_pbm(r, pbm);
  if (std::system(("potrace -s -o " + svg + " " + pbm).c_str()) != 0) return std::nullopt;
  // The text is held in memory from here on, so a later drawing may remove the shared directory.
  auto text = testimg::read_all(svg);
  return std::string(text.begin(), text.end());
}

TEST(Pipeline, BinaryPixelTraceAgreesWithPotrace) {
  // Large enough that potrace's rounding of pixel corners stays below 1 %.
  const auto src = ring(5);
  auto ours = trace_image(testimg::png(src), binary_pixels());
  ASSERT_TRUE(ours.ok());
  auto theirs = potrace_svg(src);
  if (!theirs) GTEST_SKIP() << "potrace not available";
  // Both SVGs are drawn at the source size, 60 * 5 by 50 * 5, so the two masks have equal length
  // and line up.
  auto a = render(ours->svg, 300, 250), b = render(*theirs, 300, 250);
  if (!a || !b) GTEST_SKIP() << "rsvg-convert not available";
  EXPECT_GE(iou(*a, *b), 0.99);
}

// A 2-pixel ruled line with pen strokes standing on it, as in handwriting on
// ruled paper, between two blots: the curves keep the line between the
// strokes.
TEST(Pipeline, SplinesKeepHairlines) {
  struct Row {
    const char* name;
    double spacing;  // between the feet of the strokes on the line
  };
  for (const Row row : {Row{"no strokes", 0}, Row{"strokes 26 px apart", 26}, Row{"strokes 40 px apart", 40}}) {
    auto r = testimg::solid(300, 80, 255, 255, 255);
    // Paints the pixels whose centre lies within half of the line from a to b. Clamping t to 0..1
    // measures beyond the ends from the end point itself, which gives round caps. The two ends
    // must differ, since the squared length is the divisor.
    auto stroke = [&](double ax, double ay, double bx, double by, double half) {
      for (std::uint32_t y = 0; y < 80; ++y)
        for (std::uint32_t x = 0; x < 300; ++x) {
          const double px = x + 0.5 - ax, py = y + 0.5 - ay, vx = bx - ax, vy = by - ay;
          const double t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0, 1.0);
          if (std::hypot(px - t * vx, py - t * vy) <= half) testimg::set(r, x, y, 0, 0, 0);
        }
    };
    for (std::uint32_t y = 20; y < 60; ++y)
      for (std::uint32_t x = 0; x < 40; ++x) testimg::set(r, 10 + x, y, 0, 0, 0), testimg::set(r, 250 + x, y, 0, 0, 0);
    // The line covers rows 40 and 41 from x = 50 to 249, exactly the gap between the blots, and
    // touches both.
    for (std::uint32_t x = 50; x < 250; ++x) testimg::set(r, x, 40, 0, 0, 0), testimg::set(r, x, 41, 0, 0, 0);
    // A spacing of 0 must not reach the loop, whose step it is: foot would never advance.
    if (row.spacing > 0)
      for (double foot = 70; foot + row.spacing < 240; foot += row.spacing) {
        // The two strokes meet on the line and form a V. A spacing of 26 gives six feet, from 70
        // to 200; a spacing of 40 gives four, from 70 to 190.
        stroke(foot - 8, 22, foot, 40, 2.2);
        stroke(foot, 40, foot + 9, 24, 2.2);
      }
    TraceOptions o;
    o.color_mode = ColorMode::binary;
    auto out = trace_image(testimg::png(r), o);
    ASSERT_TRUE(out.ok()) << out.message();
    auto drawn = render(out->svg, 300, 80);
    if (!drawn) GTEST_SKIP() << "rsvg-convert not available";
    // Both rows must be dark in each column, so a line thinned to one pixel fails too. ADD_FAILURE
    // does not stop the test, and all gaps get reported.
    for (std::uint32_t x = 50; x < 250; ++x)
      if (!(*drawn)[40 * 300 + x] || !(*drawn)[41 * 300 + x]) ADD_FAILURE() << row.name << ": a gap at x = " << x;
  }
}

// Lettering at a scanner's small print: letters 9 px high whose stems,
// arches, serifs and bowls are one or two pixels wide, on grey paper with
// grain and single specks of dust. The default black-and-white trace keeps
// the strokes (recall of the ink) without filling the counters (precision),
// and the dust stays out.
TEST(Pipeline, SmallLetteringSurvivesTheDefaultTrace) {
  struct Row {
    const char* name;
    std::uint32_t stroke;  // pixels
  };
  for (const Row row : {Row{"one-pixel strokes", 1}, Row{"two-pixel strokes", 2}}) {
    const std::uint32_t w = 240, h = 40, sw = row.stroke;
    // The true ink, kept apart from the scan so that grain and dust cannot alter what the trace is
    // measured against.
    std::vector<std::uint8_t> ink(std::size_t{w} * h, 0);
    // The right and lower bounds are exclusive: box(10, 14, 11, 23) is a stem one pixel wide and
    // nine high.
    auto box = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
      for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) ink[std::size_t{y} * w + x] = 1;
    };
    const std::uint32_t top = 14, base = 23;  // x-height 9
    // Each step places an "n" and an "o". Starting at 10 keeps x - 1 from wrapping below zero, and
    // the condition ends the row at x = 208, whose bowl reaches only to 225.
    for (std::uint32_t x = 10; x + 16 < w; x += 22) {
      // An "n": two stems under an arch, serifs at the feet.
      box(x, top, x + sw, base), box(x + 6, top, x + 6 + sw, base), box(x, top, x + 6 + sw, top + sw);
      box(x - 1, base - 1, x + sw + 1, base), box(x + 5, base - 1, x + 7 + sw, base);
      // An "o": a bowl with a counter.
      const double cx = x + 13.5, cy = (top + base) / 2.0, r = 4.5;
      for (std::uint32_t y = top; y < base; ++y)
        for (std::uint32_t xx = x + 9; xx < x + 18; ++xx) {
          const double d = std::hypot(xx + 0.5 - cx, y + 0.5 - cy);
          // The bowl is the band of width sw just inside the radius: for one-pixel strokes,
          // distances above 3.5 and up to 4.5.
          if (d <= r && d > r - sw) ink[std::size_t{y} * w + xx] = 1;
        }
    }
    // Seeded anew for each row, so both stroke widths get the same grain.
    std::mt19937 rng(7);
    std::normal_distribution<double> grain(0, 5);
    auto scan = testimg::solid(w, h, 255, 255, 255);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        // Ink lies around 28 and paper around 246. Grain can push paper past 255, and a value
        // outside the byte range must be clamped before the cast.
        const auto g = static_cast<std::uint8_t>(std::clamp((ink[std::size_t{y} * w + x] ? 28 : 246) + grain(rng), 0.0, 255.0));
        testimg::set(scan, x, y, g, g, g);
      }
    const std::pair<std::uint32_t, std::uint32_t> dust[] = {{30, 4}, {120, 33}, {200, 6}, {77, 35}};
    // Painted after the grain, so the specks are exactly 60. They lie above or below the lettering
    // and are not in ink; a speck that is traced counts against the precision.
    for (auto [x, y] : dust) testimg::set(scan, x, y, 60, 60, 60);

    TraceOptions o;
    o.color_mode = ColorMode::binary;
    auto out = trace_image(testimg::png(scan), o);
    ASSERT_TRUE(out.ok()) << row.name << ": " << out.message();
    auto drawn = render(out->svg, w, h);
    if (!drawn) GTEST_SKIP() << "rsvg-convert not available";
    std::size_t both = 0, inked = 0, dark = 0;
    // Counts the pixels that are both ink and drawn, the ink alone and the drawing alone; the two
    // shares below are built from these.
    for (std::size_t i = 0; i < ink.size(); ++i) both += ink[i] && (*drawn)[i], inked += ink[i], dark += (*drawn)[i];
    EXPECT_GE(double(both) / inked, 0.93) << row.name << ": share of the ink traced";
    // The divisor is at least 1, so an empty drawing gives 0 and fails instead of dividing by
    // zero.
    EXPECT_GE(double(both) / std::max<std::size_t>(dark, 1), 0.9) << row.name << ": share of the drawing on ink";
    for (auto [x, y] : dust) EXPECT_FALSE((*drawn)[std::size_t{y} * w + x]) << row.name << ": dust at " << x << "," << y;
  }
}

TEST(Pipeline, SplineAndPolygonStayClose) {
  const auto src = ring();
  for (auto mode : {CurveMode::spline, CurveMode::polygon}) {
    auto o = binary_pixels();
    o.mode = mode;
    auto out = trace_image(testimg::png(src), o);
    ASSERT_TRUE(out.ok()) << out.message();
    auto drawn = render(out->svg, 60, 50);
    if (!drawn) GTEST_SKIP();
    // Curves and straight chords leave the pixel staircase, so the limit is lower than the 0.99 of
    // pixel mode.
    EXPECT_GE(iou(*drawn, dark_of(src)), 0.93) << int(mode);
  }
}

TEST(Pipeline, WorkingSizeScaledToTheInput) {
  struct Row {
    std::uint32_t w, h;
    const char* root;
    const char* group;
  };
  // The longer side is brought down to the default max_size of 1000 and a group scales the drawing
  // back, while the root keeps the input size. 3000 x 1500 is traced at 1000 x 500 and scaled by
  // 3. For 1001 x 333 the height works out at 332.67 and rounds to 333, hence 1.001 across but 1
  // down.
  const std::vector<Row> rows = {
      {3000, 1500, "width=\"3000\" height=\"1500\" viewBox=\"0 0 3000 1500\"", "<g transform=\"scale(3,3)\">"},
      {1001, 333, "width=\"1001\" height=\"333\"", "<g transform=\"scale(1.001,1)\">"},
  };
  for (const auto& row : rows) {
    auto r = testimg::solid(row.w, row.h, 255, 255, 255);
    for (std::uint32_t y = row.h / 4; y < row.h / 2; ++y)
      for (std::uint32_t x = row.w / 4; x < row.w / 2; ++x) testimg::set(r, x, y, 0, 0, 0);
    auto out = trace_image(testimg::png(r), binary_pixels());
    ASSERT_TRUE(out.ok()) << out.message();
    EXPECT_NE(out->svg.find(row.root), std::string::npos);
    EXPECT_NE(out->svg.find(row.group), std::string::npos);
  }
}

TEST(Pipeline, Sentences) {
  const std::string no_shapes = "tracing produced no shapes (try a different mode or lower the filter speckle)";
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  // Only the start is compared; the rest of the message is the decoder's own.
  EXPECT_EQ(trace_image(text, {}).message().rfind("failed to decode image: ", 0), 0u);
  EXPECT_EQ(trace_image(testimg::png(testimg::solid(20, 20, 255, 255, 255)), binary_pixels()).message(), no_shapes);
  TraceOptions alpha;
  alpha.color_mode = ColorMode::alpha;
  // The same empty picture gives two different messages: with an offset set the offset is blamed,
  // and at 0 the general sentence appears.
  alpha.offset = 0.3;
  const auto clear = testimg::png(testimg::solid(20, 20, 0, 0, 0, 0));
  EXPECT_EQ(trace_image(clear, alpha).message(), "the inward offset removed the whole silhouette. Try a smaller offset");
  alpha.offset = 0;
  EXPECT_EQ(trace_image(clear, alpha).message(), no_shapes);
  // Colour mode: paper and nothing else is background to remove, not a
  // matter of mode or speckles; a picture that was transparent already is.
  const std::string only_paper = "tracing found nothing but background (try switching off Remove background)";
  const auto white = testimg::png(testimg::solid(20, 20, 255, 255, 255));
  EXPECT_EQ(trace_image(white, {}).message(), only_paper);
  // Paper need not be pure white: this slightly warm tone is taken for background as well.
  EXPECT_EQ(trace_image(testimg::png(testimg::solid(20, 20, 250, 248, 245)), {}).message(), only_paper);
  EXPECT_EQ(trace_image(clear, {}).message(), no_shapes);
  TraceOptions keep_paper;
  keep_paper.remove_background = false;
  // With the removal switched off the paper itself becomes a shape, so the same white picture now
  // traces.
  EXPECT_TRUE(trace_image(white, keep_paper).ok());
  EXPECT_EQ(trace_file("/nonexistent/x.png", {}).message(),
            "failed to read /nonexistent/x.png: No such file or directory (os error 2)");
}

TEST(Pipeline, ColourBarsWithTransparentMargin) {
  auto r = testimg::solid(40, 20, 0, 0, 0, 0);
  const std::uint8_t bars[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {20, 20, 20}};
  // Bars are 8 pixels wide: x = 4 to 11 selects bar 0 and x = 28 to 35 bar 3. Starting at 4 keeps
  // the unsigned x - 4 from wrapping.
  for (std::uint32_t y = 4; y < 16; ++y)
    for (std::uint32_t x = 4; x < 36; ++x) testimg::set(r, x, y, bars[(x - 4) / 8][0], bars[(x - 4) / 8][1], bars[(x - 4) / 8][2]);
  TraceOptions o;
  o.mode = CurveMode::pixel;
  auto out = trace_image(testimg::png(r), o);
  ASSERT_TRUE(out.ok()) << out.message();
  // One path for each bar and none for the transparent margin.
  EXPECT_EQ(out->paths, 4u);
  auto drawn = render(out->svg, 40, 20);
  if (!drawn) GTEST_SKIP();
  for (std::uint32_t x = 0; x < 40; ++x) EXPECT_FALSE((*drawn)[1 * 40 + x]);  // nothing over the margin
}

TEST(Pipeline, SpecklesMergeIntoTheirNeighbour) {
  auto r = testimg::solid(30, 30, 255, 255, 255);
  testimg::set(r, 5, 5, 0, 0, 0);  // 1 pixel < 4 x 4
  for (std::uint32_t y = 10; y < 20; ++y)
    for (std::uint32_t x = 10; x < 20; ++x) testimg::set(r, x, y, 0, 0, 0);
  testimg::set(r, 15, 15, 255, 255, 255);  // a pinhole is filled
  auto svg = cluster::to_svg(r, {false, true, 4, cluster::PathMode::none});
  ASSERT_TRUE(svg.ok());
  // Neither the speck nor the pinhole leaves a contour, and the white surroundings get no path.
  // Coordinates start at the shape's own corner, and translate moves it to (10, 10).
  EXPECT_EQ(*svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"30\">\n"
            "<path d=\"M0 0 L10 0 L10 10 L0 10 Z\" fill=\"#000000\" transform=\"translate(10,10)\"/>\n</svg>\n");
}

TEST(Pipeline, EqualInputEqualOutputAlsoInParallel) {
  const auto png = testimg::png(ring());
  TraceOptions o;
  o.color_mode = ColorMode::binary;
  const auto first = trace_image(png, o);
  ASSERT_TRUE(first.ok());
  std::vector<std::string> got(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own element of got, whose size is fixed beforehand, so no lock is
  // needed. i is captured by value because the loop goes on changing it.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { got[i] = trace_image(png, o)->svg; });
  for (auto& t : threads) t.join();
  for (const auto& s : got) EXPECT_EQ(s, first->svg);
}

TEST(Outline, TransparencyTest) {
  auto opaque = testimg::jpeg(testimg::solid(20, 20, 200, 10, 10));
  EXPECT_FALSE(has_transparent_background(opaque).value());
  // Transparency alone is not enough: this strip is only 2 pixels wide, and the square below it
  // has no opaque pixel at all.
  EXPECT_FALSE(has_transparent_background(testimg::png(testimg::solid(2, 100, 0, 0, 0, 0))).value());
  EXPECT_FALSE(has_transparent_background(testimg::png(testimg::solid(10, 10, 0, 0, 0, 0))).value());
  // Builds a 10 x 10 picture of alpha 100, which counts as neither clear nor opaque, with some
  // clear pixels on the top edge and some opaque ones inside. The border has 36 pixels, so 9 clear
  // ones are a quarter and pass while 8 do not. Two opaque pixels in 100 pass, one does not.
  auto edge = [](int clear_border, int opaque) {
    auto r = testimg::solid(10, 10, 0, 0, 0, 100);
    for (int i = 0; i < clear_border; ++i) testimg::set(r, i, 0, 0, 0, 0, 16);
    for (int i = 0; i < opaque; ++i) testimg::set(r, 3 + i, 5, 0, 0, 0, 240);
    return has_transparent_background(testimg::png(r)).value();
  };
  EXPECT_TRUE(edge(9, 2));
  EXPECT_FALSE(edge(8, 2));
  EXPECT_FALSE(edge(9, 1));
}

TEST(Outline, CutoutOfAMotif) {
  auto r = testimg::solid(40, 30, 0, 0, 0, 0);
  for (std::uint32_t y = 10; y < 20; ++y)
    for (std::uint32_t x = 10; x < 30; ++x) testimg::set(r, x, y, 200, 30, 30);
  auto clip = cutout_outline(testimg::png(r), cutout_options());
  ASSERT_TRUE(clip.ok()) << clip.message();
  EXPECT_EQ(clip->d.rfind("M", 0), 0u);
  // Width and height are those of the whole picture, not of the 20 x 10 motif, so the outline can
  // be laid over the original.
  EXPECT_EQ(json::to_json_compact(*clip).find("\"width\":40.0,\"height\":30.0}") != std::string::npos, true);
}

TEST(Outline, SvgOutline) {
  auto two = svg_outline(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)"
                         R"(<rect x="0" y="0" width="10" height="10"/><rect x="20" y="0" width="5" height="5"/></svg>)");
  ASSERT_TRUE(two.ok()) << two.message();
  // Each closed contour begins with its own M, so counting them counts the shapes.
  EXPECT_EQ(std::count(two->d.begin(), two->d.end(), 'M'), 2);
  EXPECT_EQ(two->d.back(), 'Z');
  EXPECT_EQ(two->width, 100);
  // A valid drawing without shapes parses but has no outline; the text below fails as XML.
  EXPECT_EQ(svg_outline(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)").message(), "tracing produced no outline");
  EXPECT_FALSE(svg_outline("not xml <").ok());
  // Shapes the drawing does not show are no part of its outline.
  auto shown = svg_outline(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)"
                           R"(<rect width="10" height="10"/><rect width="5" height="5" visibility="hidden"/>)"
                           R"(<g display="none"><circle r="3"/></g></svg>)");
  ASSERT_TRUE(shown.ok()) << shown.message();
  EXPECT_EQ(std::count(shown->d.begin(), shown->d.end(), 'M'), 1);
  // display="none" on the root hides the whole drawing, which then gives the same message as an
  // empty one.
  EXPECT_EQ(svg_outline(R"(<svg xmlns="http://www.w3.org/2000/svg" display="none"><rect width="1" height="1"/></svg>)")
                .message(),
            "tracing produced no outline");
}

}  // namespace

namespace {

TEST(Pipeline, RandomImagesInEveryModeTraceOrSayWhy) {
  std::mt19937 rng(5);
  const ColorMode modes[] = {ColorMode::color, ColorMode::binary, ColorMode::alpha, ColorMode::white};
  const CurveMode curves[] = {CurveMode::pixel, CurveMode::polygon, CurveMode::spline};
  for (int round = 0; round < 60; ++round) {
    // Widths run from 3 to 16 and heights from 3 to 13.
    auto r = testimg::solid(3 + rng() % 14, 3 + rng() % 11, 0, 0, 0);
    // Few levels, so that regions touch diagonally and enclose each other.
    for (auto& b : r.rgba) b = static_cast<std::uint8_t>((rng() % 3) * 127);
    TraceOptions o;
    // The colour mode changes each round and the curve mode every fourth, so the 12 pairs repeat
    // every 12 rounds and each is run five times.
    o.color_mode = modes[round % 4];
    o.mode = curves[(round / 4) % 3];
    o.layering = round % 2 ? Layering::layered : Layering::separate;
    o.filter_speckle = rng() % 3;
    o.blackout = round % 3 == 0;
    auto out = trace_image(testimg::png(r), o);
    if (out.ok()) {
      EXPECT_GT(out->paths, 0u);
      EXPECT_NE(out->svg.find("</svg>"), std::string::npos);
    } else {
      // Finding nothing to draw is a valid result for noise, but only with one of these two
      // messages; any other error fails.
      EXPECT_TRUE(out.message().starts_with("tracing produced no shapes") ||
                  out.message().starts_with("tracing found nothing but background"))
          << out.message();
    }
  }
}

}  // namespace

namespace {

// Diagonal contacts, holes and islands: a pixel trace without speckle
// filtering draws exactly the dark pixels.
TEST(Pipeline, PixelOutlinesDrawExactlyTheMask) {
  std::mt19937 rng(11);
  for (int round = 0; round < 8; ++round) {
    auto r = testimg::solid(20, 15, 255, 255, 255);
    for (std::uint32_t y = 0; y < 15; ++y)
      for (std::uint32_t x = 0; x < 20; ++x)
        if (rng() % 2) testimg::set(r, x, y, 0, 0, 0);
    auto o = binary_pixels();
    // Each of these settings could turn a single pixel, so filtering is switched off and the
    // threshold fixed at the value the comparison below uses.
    o.filter_speckle = 0;
    o.denoise = false;
    o.threshold = 128;
    auto out = trace_image(testimg::png(r), o);
    ASSERT_TRUE(out.ok()) << out.message();
    // Drawn 4x larger so that anti-aliasing at the pixel edges cannot decide.
    auto drawn = render(out->svg, 80, 60);
    if (!drawn) GTEST_SKIP();
    // Each source pixel becomes a 4 x 4 block: drawn pixel (7, 9) belongs to source pixel (1, 2),
    // at index 2 * 20 + 1 = 41.
    std::size_t wrong = 0;
    for (std::uint32_t y = 0; y < 60; ++y)
      for (std::uint32_t x = 0; x < 80; ++x)
        if ((*drawn)[y * 80 + x] != (r.rgba[((y / 4) * 20 + x / 4) * 4] < 128)) ++wrong;
    EXPECT_EQ(wrong, 0u) << round;
  }
}

// Stacked layering draws every pixel in its own colour: nested shapes, a
// thin ring around a larger disk (drawn by area it would cover the disk),
// holes onto transparency, and random colour noise with diagonal contacts.
TEST(Pipeline, StackedLayeringDrawsEveryPixelInItsColour) {
  const std::uint8_t red[3] = {200, 30, 30}, blue[3] = {30, 40, 210}, green[3] = {20, 160, 60},
                     yellow[3] = {240, 210, 20};
  auto paint = [](image::Raster& r, std::uint32_t x, std::uint32_t y, const std::uint8_t* c, std::uint8_t a = 255) {
    testimg::set(r, x, y, c[0], c[1], c[2], a);
  };
  auto nested = [&] {
    auto r = testimg::solid(24, 20, red[0], red[1], red[2]);
    for (std::uint32_t y = 2; y < 18; ++y)
      for (std::uint32_t x = 2; x < 22; ++x) {
        // The clear rectangle lies inside the green box, so it has to be tested first in the
        // choice of colour.
        const bool green_box = x >= 5 && x < 19 && y >= 5 && y < 15, clear = x >= 8 && x < 16 && y >= 8 && y < 12;
        paint(r, x, y, clear ? red : green_box ? green : blue, clear ? 0 : 255);
      }
    paint(r, 11, 9, yellow), paint(r, 12, 10, yellow);  // diagonal dots inside the transparent hole
    return r;
  };
  auto ring_round_disk = [&] {
    auto r = testimg::solid(30, 30, 255, 255, 255, 0);
    for (std::uint32_t y = 0; y < 30; ++y)
      for (std::uint32_t x = 0; x < 30; ++x) {
        // The ring covers about 177 pixels and the disk about 314, although the ring is the outer
        // shape.
        const double d = std::hypot(x + 0.5 - 15, y + 0.5 - 15);
        if (d < 12.5) paint(r, x, y, d < 10 ? blue : red);
      }
    return r;
  };
  std::vector<std::pair<const char*, image::Raster>> cases = {{"nested", nested()}, {"ring round a disk", ring_round_disk()}};
  std::mt19937 rng(5);
  for (int round = 0; round < 4; ++round) {
    auto r = testimg::solid(16, 12, 0, 0, 0);
    const std::uint8_t* colours[4] = {red, blue, green, yellow};
    for (std::uint32_t y = 0; y < 12; ++y)
      for (std::uint32_t x = 0; x < 16; ++x) {
        // 0 to 3 choose an opaque colour; 4 gives a transparent pixel that still carries red
        // values, which must not show.
        const auto k = rng() % 5;
        paint(r, x, y, colours[k % 4], k == 4 ? 0 : 255);
      }
    cases.emplace_back("random colours", std::move(r));
  }
  for (const auto& [name, src] : cases) {
    // The raster is passed directly, with no encoding or decoding between the source and the
    // trace.
    auto svg = cluster::to_svg(src, {true, false, 1, cluster::PathMode::none});
    ASSERT_TRUE(svg.ok()) << name;
    // Drawn 4x larger on nothing, so that every drawn pixel lies inside one source pixel.
    const std::uint32_t w = src.width * 4, h = src.height * 4;
    auto drawn = render_rgba(*svg, w, h, false);
    if (!drawn) GTEST_SKIP() << "rsvg-convert not available";
    std::size_t wrong = 0;
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t* want = &src.rgba[((y / 4) * src.width + x / 4) * 4];
        const std::uint8_t* got = &drawn->rgba[(std::size_t{y} * w + x) * 4];
        // A transparent source pixel must stay completely undrawn, whatever its colour; any other
        // must be fully opaque and match in all three channels.
        const bool same = want[3] == 0 ? got[3] == 0
                                       : got[3] == 255 && got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
        wrong += !same;
      }
    EXPECT_EQ(wrong, 0u) << name;
  }
}

}  // namespace
