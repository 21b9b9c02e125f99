// Line drawings traced end to end through the pipeline of the tracing command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "drawing.h"
#include "zarvik-trace/svgtext.h"
#include "zarvik-trace/trace.h"

namespace {

using namespace zarvik_trace;

// Gap joining is off unless a test asks for it, so stroke counts depend on junction pairing alone.
TraceOptions centre(double join_gaps = 0) {
  TraceOptions o;
  o.color_mode = ColorMode::centerline;
  o.join_gaps = join_gaps;
  return o;
}

// Goes through an encoded PNG, so decoding is part of what is tested. The Result is returned
// unchecked because some tests expect a failure.
kv::Result<TraceOutput> traced(const image::Raster& r, const TraceOptions& o = centre()) {
  return trace_image(testimg::png(r), o);
}

// Counts are taken after pairing at junctions. The T has three arms, of which the two opposite
// ones merge, giving 2; the X has four arms in two pairs. The arms of the Y lie 120 degrees apart,
// so none pair and 3 remain.
TEST(CenterlineShapes, StrokeCountsOfSimpleFigures) {
  using drawing::Seg;
  struct {
    const char* name;
    image::Raster img;
    std::uint64_t paths;
  } cases[] = {
      {"bar", drawing::lines(130, 30, {{15, 15, 115, 15}}, 2.5), 1},
      {"T", drawing::lines(130, 100, {{10, 15, 120, 15}, {65, 15, 65, 90}}, 2.5), 2},
      {"X", drawing::lines(120, 120, {{15, 15, 105, 105}, {105, 15, 15, 105}}, 2.5), 2},
      {"Y", drawing::lines(140, 140, {{70, 70, 70, 15}, {70, 70, 117.6, 97.5}, {70, 70, 22.4, 97.5}}, 2.5), 3},
      {"ring", drawing::ring(100, 100, 50, 50, 30, 2.5), 1},
  };
  for (const auto& c : cases) {
    auto out = traced(c.img);
    ASSERT_TRUE(out.ok()) << c.name << ": " << out.message();
    EXPECT_EQ(out->paths, c.paths) << c.name << "\n";
    EXPECT_TRUE(out->palette.empty());
    // Holds only if some path has more than one node, so a result of single points would fail.
    EXPECT_GT(out->nodes, out->paths);
    EXPECT_EQ(out->svg.find("version=\"1.1\""), std::string::npos) << "the wrap replaces the working root";
    EXPECT_NE(out->svg.find("fill=\"none\" stroke=\"#000000\""), std::string::npos);
    EXPECT_NE(out->svg.find("stroke-linecap=\"round\" stroke-linejoin=\"round\""), std::string::npos);
  }
  auto bar = traced(cases[0].img);
  // Cutting the text at the first path keeps the attributes of the svg root out of the search.
  const auto width = svg_attr(bar->svg.substr(bar->svg.find("<path")), "stroke-width");
  ASSERT_TRUE(width);
  // The bar was drawn with half width 2.5, so its full width is 5. The size check below relies on
  // one digit before the point, as in 5.00.
  EXPECT_NEAR(std::stod(std::string(*width)), 5, 1);
  EXPECT_EQ(width->size(), 4u) << "two decimals";
  // Index 4 is the ring; the rows of the table above must keep their order.
  auto ring = traced(cases[4].img);
  const auto d = svg_attr(ring->svg.substr(ring->svg.find("<path")), "d");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->back() == 'Z' || d->back() == 'z') << *d;
}

// The two sentences separate a page with no ink at all from ink that yields no stroke, as each
// needs different advice.
TEST(CenterlineShapes, FailureSentences) {
  auto white = traced(testimg::solid(50, 40, 255, 255, 255));
  ASSERT_FALSE(white.ok());
  EXPECT_EQ(white.message(), "found no lines to trace (try a higher Ink cutoff, or Black & white for solid artwork)");
  // A 2 x 2 block is ink, but thinning leaves no skeleton and so no stroke.
  auto o = centre();
  // A speck size above 2 would remove the block from the mask, and the test would then meet the
  // other sentence.
  o.filter_speckle = 0;
  auto block = testimg::solid(30, 20, 255, 255, 255);
  for (std::uint32_t y = 5; y < 7; ++y)
    for (std::uint32_t x = 5; x < 7; ++x) testimg::set(block, x, y, 0, 0, 0);
  auto dash = traced(block, o);
  ASSERT_FALSE(dash.ok());
  EXPECT_EQ(dash.message(), "found no lines to trace (try a higher Ink cutoff or a lower Filter speckle)");
}

// Five dashes 22 long, 2 px of paper between them, k times that size: their
// stroke ends lie about 6 px apart once lengthened by half the width.
image::Raster dashes(std::uint32_t k) {
  std::vector<drawing::Seg> segs;
  for (int i = 0; i < 5; ++i) {
    const double x0 = 10 + i * 24;
    // The centre line is inset by 1.5 at both ends because the half width adds 1.5 back. At k = 1
    // the first dash covers x 10 to 32 and the next begins at 34.
    segs.push_back({k * (x0 + 1.5), k * 20.0, k * (x0 + 22 - 1.5), k * 20.0});
  }
  return drawing::lines(150 * k, 40 * k, segs, 1.5 * k);
}

// The join distance is given in input pixels. At k = 2 the image is halved for tracing, so 8
// becomes 4 and no longer spans the gap of about 6, while at k = 1 it does.
TEST(CenterlineShapes, JoinGapsInInputPixels) {
  struct {
    std::uint32_t k;
    double join;
    std::uint64_t paths;
  } cases[] = {{1, 0, 5}, {1, 8, 1}, {2, 8, 5}};
  for (const auto& c : cases) {
    auto o = centre(c.join);
    o.max_size = 150;  // the doubled drawing is traced at half size
    auto out = traced(dashes(c.k), o);
    ASSERT_TRUE(out.ok()) << out.message();
    EXPECT_EQ(out->paths, c.paths) << "k " << c.k << " joinGaps " << c.join;
  }
}

TEST(CenterlineShapes, SameInputSameBytes) {
  // All three lines cross at (60, 60), so six arms compete for partners there. A choice that
  // depended on anything but the input could change the bytes.
  const auto img = drawing::lines(120, 120, {{15, 15, 105, 105}, {105, 15, 15, 105}, {10, 60, 110, 60}}, 2);
  auto a = traced(img), b = traced(img);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->svg, b->svg);
}

// Dark pixels of the SVG as rsvg-convert draws it.
std::optional<std::vector<bool>> render(const std::string& svg, std::uint32_t w, std::uint32_t h) {
  // The process id keeps test programs running side by side out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("kv-centre-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "t.svg").string(), out = (dir / "t.png").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the converter reads it.
  std::ofstream(in) << svg;
  // The white background makes unpainted pixels opaque and bright, so that the test on the red
  // value below picks out strokes only.
  const std::string cmd = "rsvg-convert -b white -w " + std::to_string(w) + " -h " + std::to_string(h) + " -o " +
                          out + " " + in + " 2>/dev/null";
  // A missing converter also gives a non-zero status, so the caller receives an empty optional and
  // skips the test.
  const bool ok = std::system(cmd.c_str()) == 0;
  std::optional<std::vector<bool>> dark;
  if (ok) {
    if (auto png = image::decode(testimg::read_all(out))) {
      dark.emplace();
      for (std::size_t i = 0; i < png->rgba.size(); i += 4) dark->push_back(png->rgba[i] < 128);
    }
  }
  std::filesystem::remove_all(dir);
  return dark;
}

TEST(CenterlineShapes, RenderedStrokesFollowTheDrawnCentre) {
  const std::vector<drawing::Seg> segs{{20, 20, 140, 20}, {20, 20, 20, 100}, {40, 100, 140, 40}};
  const auto img = drawing::lines(160, 120, segs, 3);
  auto out = traced(img);
  ASSERT_TRUE(out.ok()) << out.message();
  // Drawn one pixel wide, every stroke pixel must lie within 1 px of a drawn
  // centre line, plus the stroke's half width and a pixel's half diagonal.
  std::string thin = out->svg;
  // The attribute name, equals sign and opening quote take 14 characters, so p lands on the first
  // digit of the width. Searching then resumes from the replaced value and moves on to the next
  // path.
  for (std::size_t p = 0; (p = thin.find("stroke-width=\"", p)) != std::string::npos;) {
    p += 14;
    thin.replace(p, thin.find('"', p) - p, "1");
  }
  auto dark = render(thin, 160, 120);
  if (!dark) GTEST_SKIP() << "rsvg-convert not available";
  std::size_t on = 0;
  for (std::uint32_t y = 0; y < 120; ++y)
    for (std::uint32_t x = 0; x < 160; ++x) {
      if (!(*dark)[y * 160 + x]) continue;
      ++on;
      double best = 1e9;
      for (const auto& s : segs) {
        const double px = x + 0.5, py = y + 0.5, dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        // Clamping t measures to the segment and not to its endless line, so a stroke running past
        // an end is caught. No segment here has zero length, so the division holds.
        const double t = std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(px - s.x0 - t * dx, py - s.y0 - t * dy));
      }
      EXPECT_LE(best, 1 + 0.5 + 0.71) << x << "," << y;
    }
  // The segments are 120, 80 and about 117 long, 317 together. Without this lower bound a blank
  // rendering would pass, as the loop would have nothing to check.
  EXPECT_GT(on, 250u);
}

}  // namespace
