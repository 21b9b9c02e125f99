#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "image_files.h"
#include "zarvik-trace/cluster.h"
#include "zarvik-trace/trace.h"

namespace {

using namespace zarvik_trace;

// Black ring (outer radius 20, inner 9) on white, 60 x 50.
image::Raster ring(std::uint8_t alpha_outside = 255) {
  auto r = testimg::solid(60, 50, 255, 255, 255, alpha_outside);
  for (std::uint32_t y = 0; y < 50; ++y)
    for (std::uint32_t x = 0; x < 60; ++x) {
      const double dx = x + 0.5 - 30, dy = y + 0.5 - 25, d2 = dx * dx + dy * dy;
      if (d2 <= 400 && d2 >= 81) testimg::set(r, x, y, 0, 0, 0, 255);
    }
  return r;
}

TraceOptions binary_pixels() {
  TraceOptions o;
  o.color_mode = ColorMode::binary;
  o.mode = CurveMode::pixel;
  return o;
}

std::string render_dir() {
  auto d = std::filesystem::temp_directory_path() / ("kv-trace-render-" + std::to_string(getpid()));
  std::filesystem::create_directories(d);
  return d.string();
}

// The SVG as rsvg-convert draws it on white, as a dark-pixel mask.
std::optional<std::vector<bool>> render(const std::string& svg, std::uint32_t w, std::uint32_t h) {
  const std::string dir = render_dir();
  const std::string in = dir + "/t.svg", out = dir + "/t.png";
  std::ofstream(in) << svg;
  const std::string cmd = "rsvg-convert -b white -w " + std::to_string(w) + " -h " + std::to_string(h) + " -o " +
                          out + " " + in + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  auto png = image::decode(testimg::read_all(out));
  std::filesystem::remove_all(dir);
  if (!png) return std::nullopt;
  std::vector<bool> dark;
  for (std::size_t i = 0; i < png->rgba.size(); i += 4) dark.push_back(png->rgba[i] < 128);
  return dark;
}

double iou(const std::vector<bool>& a, const std::vector<bool>& b) {
  std::size_t both = 0, any = 0;
  for (std::size_t i = 0; i < a.size(); ++i) both += a[i] && b[i], any += a[i] || b[i];
  return any ? static_cast<double>(both) / any : 1.0;
}

std::vector<bool> dark_of(const image::Raster& r) {
  std::vector<bool> d;
  for (std::size_t i = 0; i < r.rgba.size(); i += 4) d.push_back(r.rgba[i] < 128);
  return d;
}

TEST(Pipeline, BinaryPixelTraceMatchesTheMask) {
  const auto src = ring();
  auto out = trace_image(testimg::png(src), binary_pixels());
  ASSERT_TRUE(out.ok()) << out.message();
  EXPECT_EQ(out->paths, 1u);
  EXPECT_NE(out->svg.find("width=\"60\" height=\"50\" viewBox=\"0 0 60 50\""), std::string::npos);
  auto drawn = render(out->svg, 60, 50);
  if (!drawn) GTEST_SKIP() << "rsvg-convert not available";
  EXPECT_GE(iou(*drawn, dark_of(src)), 0.99);
  EXPECT_FALSE((*drawn)[25 * 60 + 30]);  // the hole stays open

  auto o = binary_pixels();
  o.blackout = true;
  auto filled = trace_image(testimg::png(src), o);
  ASSERT_TRUE(filled.ok());
  auto solid = render(filled->svg, 60, 50);
  EXPECT_TRUE((*solid)[25 * 60 + 30]);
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
    EXPECT_GE(iou(*drawn, dark_of(src)), 0.93) << int(mode);
  }
}

TEST(Pipeline, WorkingSizeScaledToTheInput) {
  struct Row {
    std::uint32_t w, h;
    const char* root;
    const char* group;
  };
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
  EXPECT_EQ(trace_image(text, {}).message().rfind("failed to decode image: ", 0), 0u);
  EXPECT_EQ(trace_image(testimg::png(testimg::solid(20, 20, 255, 255, 255)), binary_pixels()).message(), no_shapes);
  TraceOptions alpha;
  alpha.color_mode = ColorMode::alpha;
  alpha.offset = 0.3;
  const auto clear = testimg::png(testimg::solid(20, 20, 0, 0, 0, 0));
  EXPECT_EQ(trace_image(clear, alpha).message(), "the inward offset removed the whole silhouette. Try a smaller offset");
  alpha.offset = 0;
  EXPECT_EQ(trace_image(clear, alpha).message(), no_shapes);
  EXPECT_EQ(trace_file("/nonexistent/x.png", {}).message(),
            "failed to read /nonexistent/x.png: No such file or directory (os error 2)");
}

TEST(Pipeline, ColourBarsWithTransparentMargin) {
  auto r = testimg::solid(40, 20, 0, 0, 0, 0);
  const std::uint8_t bars[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {20, 20, 20}};
  for (std::uint32_t y = 4; y < 16; ++y)
    for (std::uint32_t x = 4; x < 36; ++x) testimg::set(r, x, y, bars[(x - 4) / 8][0], bars[(x - 4) / 8][1], bars[(x - 4) / 8][2]);
  TraceOptions o;
  o.mode = CurveMode::pixel;
  auto out = trace_image(testimg::png(r), o);
  ASSERT_TRUE(out.ok()) << out.message();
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
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { got[i] = trace_image(png, o)->svg; });
  for (auto& t : threads) t.join();
  for (const auto& s : got) EXPECT_EQ(s, first->svg);
}

TEST(Outline, TransparencyTest) {
  auto opaque = testimg::jpeg(testimg::solid(20, 20, 200, 10, 10));
  EXPECT_FALSE(has_transparent_background(opaque).value());
  EXPECT_FALSE(has_transparent_background(testimg::png(testimg::solid(2, 100, 0, 0, 0, 0))).value());
  EXPECT_FALSE(has_transparent_background(testimg::png(testimg::solid(10, 10, 0, 0, 0, 0))).value());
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
  EXPECT_EQ(json::to_json_compact(*clip).find("\"width\":40.0,\"height\":30.0}") != std::string::npos, true);
}

TEST(Outline, SvgOutline) {
  auto two = svg_outline(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)"
                         R"(<rect x="0" y="0" width="10" height="10"/><rect x="20" y="0" width="5" height="5"/></svg>)");
  ASSERT_TRUE(two.ok()) << two.message();
  EXPECT_EQ(std::count(two->d.begin(), two->d.end(), 'M'), 2);
  EXPECT_EQ(two->d.back(), 'Z');
  EXPECT_EQ(two->width, 100);
  EXPECT_EQ(svg_outline(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)").message(), "tracing produced no outline");
  EXPECT_FALSE(svg_outline("not xml <").ok());
}

}  // namespace
