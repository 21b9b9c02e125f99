/*
 * Follows an image from pixels to SVG: darkness values, lookups in the summed field, path text,
 * the document writer and finally the whole renderer. The early tests use tiny inputs whose
 * results can be worked out by hand. The later ones encode images in memory and pass the bytes to
 * render_halftone. Much of the output is compared as exact text, so digit counts, attribute order
 * and line breaks are part of what is fixed here.
 */
#include "zarvik-trace/halftone/render.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "../image_files.h"
#include "zarvik-trace/halftone/field.h"
#include "zarvik-trace/halftone/hatch.h"
#include "zarvik-trace/halftone/stroke.h"

namespace {

using halftone::HalftoneOptions;
using halftone::HalftonePattern;

HalftoneOptions hatch_opts() {
  HalftoneOptions o;
  o.pattern = HalftonePattern::hatch;
  return o;
}

// Returns the first lines without the last newline. Each search starts one past the previous hit,
// or the same newline would be found again. With too few newlines the position becomes npos and
// the whole text comes back.
std::string head_of(const std::string& svg, int lines) {
  std::size_t at = 0;
  for (int i = 0; i < lines && at != std::string::npos; ++i) at = svg.find('\n', at + 1);
  return svg.substr(0, at);
}

TEST(DarknessField, TablesSamplesAndBoxes) {
  // 3 x 2: 0.1 0.2 0.3 / 0.4 0.5 0.6
  const auto f = halftone::integral_images({0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 3, 2);
  // The table has an extra row and column, (3 + 1) x (2 + 1) = 12 entries, and its last entry is
  // the sum of all pixels.
  ASSERT_EQ(f.sums.size(), 12u);
  EXPECT_DOUBLE_EQ(f.sums.back(), 2.1);
  struct Sample {
    double x, y, expected;
  };
  // Pixel values sit at pixel centres, so x = 1.0 lies midway between 0.1 and 0.2 and gives 0.15.
  // Past the last centre but still inside, 2.9 holds the edge value 0.3. Outside the field,
  // including x = 3 itself, the answer is 0.
  for (const Sample& s : std::vector<Sample>{{0.5, 0.5, 0.1},
                                             {-0.01, 1, 0},
                                             {3, 0, 0},
                                             {2.9, 0.5, 0.3},
                                             {1.0, 0.5, 0.15},
                                             {0.5, 1.0, 0.25}})
    EXPECT_NEAR(halftone::sample_darkness(f, s.x, s.y), s.expected, 1e-12) << s.x << "," << s.y;
  // This lookup takes the pixel containing the point without blending: (2.99, 1.5) is column 2,
  // row 1. A NaN coordinate must not index out of range; here it reads column 0.
  EXPECT_EQ(halftone::darkness_at(f, 2.99, 1.5), 0.6);
  EXPECT_EQ(halftone::darkness_at(f, -0.5, 0), 0);
  EXPECT_EQ(halftone::darkness_at(f, std::nan(""), 0), 0.1);
  // The part of the box outside the field does not dilute the mean: only the first pixel counts,
  // so it stays 0.1.
  auto corner = halftone::box_sum(f, -5, -5, 0.5, 0.5);
  ASSERT_TRUE(corner);
  EXPECT_DOUBLE_EQ(corner->mean, 0.1);
  EXPECT_NEAR(corner->deviation, 0, 1e-9);
  // A box of zero width has no area to average over, so it gives no result instead of a division
  // by zero.
  EXPECT_FALSE(halftone::box_sum(f, 1, 1, 1, 10));
  auto all = halftone::box_sum(f, 0, 0, 30, 30);
  ASSERT_TRUE(all);
  EXPECT_NEAR(all->mean, 0.35, 1e-12);
  // The mean of the squares is 0.91 / 6 and the squared mean is 0.1225; the difference is 17.5 /
  // 600.
  EXPECT_NEAR(all->deviation, std::sqrt(17.5 / 600), 1e-9);
}

TEST(DarknessField, DarknessFromPixels) {
  struct Row {
    std::uint8_t r, g, b, a;
    double threshold, feather;
    bool invert;
    double expected;
  };
  // Grey 102 has darkness 1 - 102/255 = 0.6, which passes a cut at 0.5 without being rescaled,
  // while grey 153 has 0.4 and drops to 0. The last row shows that a threshold of 0 leaves a value
  // alone even with a wide feather.
  const std::vector<Row> rows = {
      {0, 0, 0, 255, 0, 0.1, false, 1},
      {255, 255, 255, 255, 0, 0.1, false, 0},
      {0, 0, 0, 0, 0, 0.1, false, 0},        // transparent is white
      {255, 255, 255, 0, 0, 0.1, true, 0},   // whatever the invert
      {255, 255, 255, 255, 0, 0.1, true, 1},
      {102, 102, 102, 255, 0.5, 0, false, 0.6},   // hard cut keeps d
      {153, 153, 153, 255, 0.5, 0, false, 0},
      {0x80, 0x80, 0x80, 255, 0, 0.5, false, 1 - 128 / 255.0},
  };
  for (const auto& row : rows) {
    HalftoneOptions o;
    o.threshold = row.threshold;
    o.feather = row.feather;
    o.invert = row.invert;
    const std::uint8_t px[4] = {row.r, row.g, row.b, row.a};
    EXPECT_NEAR(halftone::darkness_values(px, o)[0], row.expected, 1e-9) << int(row.r) << " a" << int(row.a);
  }
  // A feathered cut keeps half of a darkness on the threshold, all of one a band above.
  HalftoneOptions o;
  o.threshold = 0.5;
  o.feather = 0.2;
  // This pixel is black, darkness 1, which lies above the threshold plus the whole band, 0.7, so
  // nothing is taken off.
  const std::uint8_t mid[4] = {0, 0, 0, 255};
  o.gamma = 1;
  EXPECT_NEAR(halftone::darkness_values(mid, o)[0], 1.0, 1e-12);
}

TEST(StrokePath, PathDataWriter) {
  halftone::StrokePath p;
  curve::BezPath path;
  path.move_to({10, 5.5});
  path.line_to({12.25, 5.5});
  path.close_path();
  p.push_path(path, curve::Affine::identity());
  EXPECT_EQ(p.d, "M10.00 5.50L12.25 5.50Z");
  // Closing the path adds no node: the move and the line make two.
  EXPECT_EQ(p.nodes, 2u);
  EXPECT_EQ(p.strokes, 1u);
  halftone::StrokePath q;
  curve::BezPath quad;
  quad.move_to({0, 0});
  // SVG output uses cubics, so the quadratic is raised. After the shift its points are (-1,0),
  // (2,3), (5,0), and going two thirds of the way from each end to the middle one gives (1,2) and
  // (3,2). The curve counts as one node.
  quad.quad_to({3, 3}, {6, 0});
  q.push_path(quad, curve::Affine::translate({-1, 0}));
  EXPECT_EQ(q.d, "M-1.00 0.00C1.00 2.00 3.00 2.00 5.00 0.00");
  EXPECT_EQ(q.nodes, 2u);
}

TEST(Document, WriterSkipsEmptyRecordsAndColours) {
  halftone::StrokePath empty;
  // The record has a node count but no path data. The totals below must leave these 7 out and
  // reach 2 + 2 = 4.
  empty.nodes = 7;
  halftone::StrokePath a;
  a.d = "M0.00 0.00L1.00 1.00";
  a.nodes = 2;
  a.strokes = 1;
  halftone::StrokePath b = a;
  b.fill = halftone::Rgb{255, 16, 0};
  b.no_stroke = true;
  // The scale is document size over working size: 333.33 / 100 across and 2 / 1 down. Sizes and
  // scales keep full precision, while stroke widths are cut to three decimals.
  auto out = halftone::write_document({empty, a, b}, {1000.0 / 3, 2, 100, 1, 0.5});
  ASSERT_TRUE(out.ok()) << out.message();
  EXPECT_EQ(out->svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"333.3333333333333\" height=\"2\" viewBox=\"0 0 "
            "333.3333333333333 2\">\n"
            "<g transform=\"scale(3.333333333333333,2)\">\n"
            "\t<path d=\"M0.00 0.00L1.00 1.00\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.500\" "
            "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
            "\t<path d=\"M0.00 0.00L1.00 1.00\" fill=\"#ff1000\" stroke=\"none\" stroke-width=\"0.500\" "
            "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
            "</g>\n</svg>\n");
  EXPECT_EQ(out->strokes, 2u);
  EXPECT_EQ(out->nodes, 4u);
  auto none = halftone::write_document({empty}, {1, 1, 1, 1, 1});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.message(), halftone::nothing_to_draw);
}

TEST(Renderer, DocumentSizeAndWorkingScale) {
  struct Row {
    std::uint32_t w, h;
    double oversample;
    const char* head;
    const char* width;
  };
  // The default longest working side is 600, so 1200 x 800 is worked at 600 x 400 and scaled by 2.
  // The line width of 1 is divided by the horizontal scale to stay 1 in the document: 1 / 1.6683
  // gives 0.599. Oversampling by 2 halves the document but not the 600 x 90 working size, hence
  // scale 0.5 and width 2.
  const std::vector<Row> rows = {
      {1200, 800, 1,
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"800\" viewBox=\"0 0 1200 800\">\n"
       "<g transform=\"scale(2,2)\">",
       "0.500"},
      {1001, 333, 1,
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1001\" height=\"333\" viewBox=\"0 0 1001 333\">\n"
       "<g transform=\"scale(1.6683333333333332,1.665)\">",
       "0.599"},
      {600, 90, 2,
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"45\" viewBox=\"0 0 300 45\">\n"
       "<g transform=\"scale(0.5,0.5)\">",
       "2.000"},
  };
  for (const auto& row : rows) {
    HalftoneOptions o = hatch_opts();
    o.oversample = row.oversample;
    auto out = halftone::render_halftone(testimg::png(testimg::solid(row.w, row.h, 100, 100, 100)), o, {});
    ASSERT_TRUE(out.ok()) << out.message();
    EXPECT_EQ(head_of(out->svg, 2), row.head);
    EXPECT_NE(out->svg.find(std::string("stroke-width=\"") + row.width + "\""), std::string::npos) << row.w;
    // The path data class admits no letters but M, L, C and Z, so an exponent or a "nan" in a
    // coordinate fails the match.
    const std::regex element(
        "\t<path d=\"[-0-9. MLCZ]+\" fill=\"none\" stroke=\"#000000\" stroke-width=\"[0-9.]+\" "
        "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>");
    // Starts on the line after the group tag and walks the tab-indented lines; the closing tag has
    // no tab and ends the loop.
    std::size_t lines = 0, start = out->svg.find('\n', out->svg.find("<g ")) + 1;
    for (std::size_t end; (end = out->svg.find('\n', start)) != std::string::npos && out->svg[start] == '\t';
         start = end + 1, ++lines)
      EXPECT_TRUE(std::regex_match(out->svg.substr(start, end - start), element));
    EXPECT_GT(lines, 0u);
  }
}

TEST(Renderer, RefusalsInOrder) {
  struct Row {
    testimg::Bytes bytes;
    HalftonePattern pattern;
    const char* prefix;
  };
  testimg::Bytes huge = testimg::png(testimg::solid(1, 1, 0, 0, 0));
  // Claim 20000 x 20000 in the header; the decoder must refuse before it allocates.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x4e, huge[19] = 0x20;
  // PNG stores width and height as big-endian 32-bit numbers from byte 16 on, and 0x4e20 is 20000.
  huge[20] = 0, huge[21] = 0, huge[22] = 0x4e, huge[23] = 0x20;
  // A blank image fails differently by pattern: hatch and density end with an empty drawing, while
  // flow and sketch refuse because they find nowhere to place anything. For decoding only the
  // prefix is fixed, which leaves the decoder's own detail free.
  const std::vector<Row> rows = {
      {{}, HalftonePattern::hatch, "failed to decode image: "},
      {huge, HalftonePattern::hatch, "failed to decode image: "},
      {testimg::png(testimg::solid(40, 30, 255, 255, 255)), HalftonePattern::hatch, halftone::nothing_to_draw},
      {testimg::png(testimg::solid(40, 30, 255, 255, 255)), HalftonePattern::density, halftone::nothing_to_draw},
      {testimg::png(testimg::solid(1, 1, 0, 0, 0)), HalftonePattern::hatch, halftone::nothing_to_draw},
      {testimg::png(testimg::solid(40, 30, 255, 255, 255)), HalftonePattern::flow,
       "the image is too uniform to place anything in (try raising Contrast, or Invert)"},
      {testimg::png(testimg::solid(40, 30, 255, 255, 255)), HalftonePattern::sketch,
       "the image is too uniform to place anything in (try raising Contrast, or Invert)"},
  };
  for (const auto& row : rows) {
    HalftoneOptions o;
    o.pattern = row.pattern;
    auto out = halftone::render_halftone(row.bytes, o, {});
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.message().rfind(row.prefix, 0), 0u) << out.message();
  }
}

TEST(Renderer, SameInputSameDocumentAlsoSideBySide) {
  auto img = testimg::solid(120, 90, 255, 255, 255);
  for (std::uint32_t y = 0; y < 90; ++y)
    for (std::uint32_t x = 0; x < 120; ++x) {
      const auto v = static_cast<std::uint8_t>((x * 2 + y) % 256);
      testimg::set(img, x, y, v, v, v, 255);
    }
  const auto bytes = testimg::png(img);
  for (auto pattern : {HalftonePattern::hatch, HalftonePattern::density}) {
    HalftoneOptions o;
    o.pattern = pattern;
    auto first = halftone::render_halftone(bytes, o, {});
    ASSERT_TRUE(first.ok()) << first.message();
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them. The index is captured by value because the loop goes on changing it.
    std::vector<std::string> svgs(8);
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&, i] { svgs[i] = halftone::render_halftone(bytes, o, {}).value().svg; });
    // The strings may be read only after every thread has joined.
    for (auto& t : threads) t.join();
    for (const auto& s : svgs) EXPECT_EQ(s, first->svg);
  }
}

TEST(Renderer, AJpegInsideIsReadAsAJpeg) {
  // Nothing in the call names a format, so it has to be recognised from the bytes.
  auto out = halftone::render_halftone(testimg::jpeg(testimg::solid(64, 64, 0, 0, 0)), hatch_opts(), {});
  ASSERT_TRUE(out.ok()) << out.message();
}

}  // namespace
