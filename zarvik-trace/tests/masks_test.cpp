/*
 * Checks the mask functions and the SVG text helpers on inputs small enough to work out by hand. A
 * mask is a flat row-major array with 1 for a set pixel, so (x, y) is found at y * width + x. The
 * mask tests go from grey levels and thresholds to background, clean-up and offsets; the SVG tests
 * compare strings, including malformed input.
 */
#include "zarvik-trace/masks.h"

#include <gtest/gtest.h>

#include "image_files.h"
#include "zarvik-trace/svgtext.h"

namespace {

using namespace zarvik_trace;

TEST(Masks, GreyOnWhite) {
  struct Row {
    std::uint8_t r, g, b, a, grey;
  };
  // Pure red gives 0.299 * 255, about 76, and pure blue 0.114 * 255, about 29. Black at alpha 128
  // lets 127 of the white through, and at alpha 0 all of it.
  const std::vector<Row> rows = {{255, 0, 0, 255, 76}, {0, 0, 255, 255, 29}, {255, 255, 255, 255, 255},
                                 {0, 0, 0, 0, 255},    {0, 0, 0, 128, 127}};
  for (const auto& row : rows) {
    auto px = testimg::solid(1, 1, row.r, row.g, row.b, row.a);
    EXPECT_EQ(grey_on_white(px)[0], row.grey);
  }
}

// Any threshold between two levels splits them equally well; the lowest is expected, one above the
// darker level, so 10 and 200 give 11. A flat image has no split and must give 1.
TEST(Masks, Otsu) {
  EXPECT_EQ(otsu_threshold({0, 0, 255, 255}), 1);
  EXPECT_EQ(otsu_threshold({10, 10, 200, 200}), 11);
  EXPECT_EQ(otsu_threshold({77, 77, 77}), 1);
}

TEST(Masks, BackgroundReachesFromTheBorderOnly) {
  // White paper, a dark square with a light pixel inside, a 235 halo.
  auto r = testimg::solid(7, 7, 255, 255, 255);
  for (std::uint32_t y = 2; y <= 4; ++y)
    for (std::uint32_t x = 2; x <= 4; ++x) testimg::set(r, x, y, 0, 0, 0);
  // Both 235 pixels fall short of the 240 limit, so only their position can tell them apart: this
  // one is ringed by black, the next touches the paper.
  testimg::set(r, 3, 3, 235, 235, 235);
  testimg::set(r, 1, 3, 235, 235, 235);
  auto m = background_mask(r, 240);
  EXPECT_EQ(m[3 * 7 + 1], 1);  // halo joins in the second growth
  EXPECT_EQ(m[3 * 7 + 3], 0);  // enclosed
  EXPECT_EQ(m[0], 1);
  auto framed = testimg::solid(5, 5, 255, 255, 255);
  // With all four edges black, the white 3 x 3 interior has no light path to the border and none
  // of it may count as background.
  for (std::uint32_t i = 0; i < 5; ++i)
    testimg::set(framed, i, 0, 0, 0, 0), testimg::set(framed, i, 4, 0, 0, 0), testimg::set(framed, 0, i, 0, 0, 0),
        testimg::set(framed, 4, i, 0, 0, 0);
  auto none = background_mask(framed, 240);
  EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0);
}

// Masks drawn as text, '#' set: each case before and after the clean-up.
TEST(Masks, LonePixelsFlipAndStrokesStay) {
  // A pixel flips when all its neighbours inside the image, diagonal ones included, have the other
  // value. One equal neighbour is enough to keep it, which is what saves line ends.
  struct Case {
    const char* name;
    std::uint32_t w;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"a speck on paper", 5, ".....\n..#..\n.....", ".....\n.....\n....."},
      {"a pinhole in ink", 3, "###\n#.#\n###", "###\n###\n###"},
      {"specks in the corners", 4, "#...\n....\n...#", "....\n....\n...."},
      {"a one-pixel line keeps its ends", 6, "......\n.####.\n......", "......\n.####.\n......"},
      {"a diagonal pair touches", 4, "#...\n.#..\n....", "#...\n.#..\n...."},
      {"a one-pixel column", 3, ".#.\n.#.\n.#.", ".#.\n.#.\n.#."},
      {"a pinhole on the edge", 3, "#.#\n###", "###\n###"},
      {"diagonal neighbours count", 3, "#.#\n.#.\n#.#", "#.#\n.#.\n#.#"},
  };
  auto read = [](const char* text) {
    Mask m;
    for (const char* c = text; *c; ++c)
      if (*c != '\n') m.push_back(*c == '#' ? 1 : 0);
    return m;
  };
  for (const auto& c : cases) {
    Mask m = read(c.before);
    drop_lone_pixels(m, c.w, static_cast<std::uint32_t>(m.size() / c.w));
    EXPECT_EQ(m, read(c.after)) << c.name;
  }
  Mask one = {1};
  drop_lone_pixels(one, 1, 1);  // no neighbours to compare with: left alone
  EXPECT_EQ(one, Mask{1});
}

TEST(Masks, DistanceFieldAndOffsets) {
  Mask one(25, 0);
  // Index 12 is the centre, (2, 2). A straight step costs 1 and a diagonal one 4/3, so the corner
  // at index 24, two diagonals away, is at 8/3.
  one[12] = 1;
  auto d = distance_field(one, 5, 5);
  EXPECT_FLOAT_EQ(d[13], 1.0f);
  EXPECT_FLOAT_EQ(d[18], 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(d[14], 2.0f);
  EXPECT_FLOAT_EQ(d[19], 1.0f + 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(d[24], 8.0f / 3.0f);
  // With no set pixel to measure from, the distance is a huge sentinel.
  EXPECT_FLOAT_EQ(distance_field(Mask(4, 0), 2, 2)[0], 1e9f);
  auto plus = offset_mask(one, 5, 5, 1);
  EXPECT_EQ(std::count(plus.begin(), plus.end(), 1), 5);
  // A radius of 1.5 takes in the diagonals at 4/3, which a radius of 1 leaves out: nine pixels
  // instead of five.
  auto square = offset_mask(one, 5, 5, 1.5);
  EXPECT_EQ(std::count(square.begin(), square.end(), 1), 9);
  EXPECT_EQ(offset_mask(square, 5, 5, -1), one);
  // Shrinking a full mask changes nothing, as the area outside the image does not count as unset.
  EXPECT_EQ(offset_mask(Mask(25, 1), 5, 5, -1), Mask(25, 1));
}

TEST(SvgText, Attributes) {
  const std::string e = R"(<path id="x" d="M0 0" fill="#000000"/>)";
  EXPECT_EQ(svg_attr(e, "fill").value(), "#000000");
  // The id attribute comes first and also ends in d=", so a plain text search would return x here.
  EXPECT_EQ(svg_attr(e, "d").value(), "M0 0");
  EXPECT_FALSE(svg_attr(e, "stroke"));
  EXPECT_FALSE(svg_attr(R"(<path fill="#000/>)", "fill"));
  EXPECT_EQ(replace_svg_attr(e, "fill", "#ff0000"), R"(<path id="x" d="M0 0" fill="#ff0000"/>)");
  EXPECT_EQ(replace_svg_attr(R"(<path d="M0 0"/>)", "fill", "#fff"), R"(<path d="M0 0" fill="#fff"/>)");
  // A tag that never closes offers no place to insert the attribute and comes back unchanged.
  EXPECT_EQ(replace_svg_attr("<path d", "fill", "#fff"), "<path d");
}

TEST(SvgText, WrapDeclaresTheInputSize) {
  const std::string lib = "<?xml version=\"1.0\"?><svg width=\"9\">\n<path d=\"M0 0\"/>\n</svg>";
  EXPECT_EQ(wrap_svg_document(lib, 100, 50, 100, 50),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">\n"
            "\n<path d=\"M0 0\"/>\n</svg>\n");
  // The first size is that of the paths, the second the one to declare; 3000 / 1000 gives the
  // scale of 3. Each axis has its own factor, as the next case shows.
  EXPECT_NE(wrap_svg_document(lib, 1000, 500, 3000, 1500).find("<g transform=\"scale(3,3)\">"), std::string::npos);
  EXPECT_NE(wrap_svg_document(lib, 1000, 333, 1001, 333).find("scale(1.001,1)"), std::string::npos);
  EXPECT_EQ(wrap_svg_document("<svg>", 1, 1, 2, 2), "<svg>");
}

}  // namespace
