// Text stamps set in a family the font service serves (the installed DejaVu
// faces), and the pattern drawing with them.
#include <gtest/gtest.h>

#include "zarvik-fonts/registry.h"
#include "zarvik-trace/halftone/shapes.h"
#include "zarvik-trace/halftone/stamps.h"
#include "zarvik-trace/points/points.h"

namespace {

using halftone::StampShape;
using halftone::StampSource;

StampSource text_source(std::string text, std::uint16_t weight = 0, std::string family = "DejaVu Sans") {
  StampSource s;
  s.text = std::move(text);
  s.family = std::move(family);
  s.weight = weight;
  return s;
}

TEST(TextStamps, OneOutlinePerDrawnCharacter) {
  struct Row {
    const char* text;
    std::size_t outlines;
  };
  const std::vector<Row> rows = {
      {"A B", 2},
      {"AA", 2},
      {" \t\r\n\u00a0\u3000", 0},  // white space only: no stamp, no error
      {"", 0},
      {"e\u0301", 2},  // a letter and its combining mark: one outline each
  };
  for (const Row& row : rows) {
    auto r = halftone::stamp_outlines(StampShape::text, text_source(row.text));
    ASSERT_TRUE(r.ok()) << row.text << ": " << r.message();
    EXPECT_EQ(r->size(), row.outlines) << row.text;
    for (const auto& o : *r) EXPECT_FALSE(o.els.empty()) << row.text;
  }
  auto twice = halftone::stamp_outlines(StampShape::text, text_source("AA"));
  ASSERT_TRUE(twice.ok());
  EXPECT_EQ((*twice)[0].els.size(), (*twice)[1].els.size());
  EXPECT_TRUE(std::equal((*twice)[0].els.begin(), (*twice)[0].els.end(), (*twice)[1].els.begin(),
                         [](const curve::PathEl& a, const curve::PathEl& b) {
                           return a.kind == b.kind && a.p == b.p;
                         }));
}

TEST(TextStamps, WeightZeroIsRegular) {
  auto outline = [](std::uint16_t weight) {
    auto r = halftone::stamp_outlines(StampShape::text, text_source("a", weight));
    EXPECT_TRUE(r.ok() && r->size() == 1u);
    halftone::StrokePath p;
    if (r.ok() && !r->empty()) p.push_path(r->front(), curve::Affine{});
    return p.d;
  };
  EXPECT_FALSE(outline(0).empty());
  EXPECT_EQ(outline(0), outline(400));
  EXPECT_NE(outline(0), outline(700));  // the bold face
}

TEST(TextStamps, FontServiceSentencePassesThrough) {
  // A registered family whose file is gone: every character fails, white
  // space and an empty text never ask.
  zarvik_fonts::register_font_file("Stamp Missing File", 400, false, "/nonexistent/stamp-font.ttf");
  auto bad = halftone::stamp_outlines(StampShape::text, text_source(" A", 0, "Stamp Missing File"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message().rfind("failed to read font 'Stamp Missing File': ", 0), 0u) << bad.message();
  EXPECT_TRUE(halftone::stamp_outlines(StampShape::text, text_source("  ", 0, "Stamp Missing File")).ok());
  // The blank-family test comes before anything else.
  auto blank = halftone::stamp_outlines(StampShape::text, text_source("A", 0, " \u3000"));
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(blank.message(), "choose a font for the text stamp");
}

TEST(TextStamps, ShapesDrawsTheLettersInTurn) {
  auto outlines = halftone::stamp_outlines(StampShape::text, text_source("W."));
  ASSERT_TRUE(outlines.ok());
  // A full stop and a capital W both come out one unit across.
  for (const auto& u : halftone::unit_stamps(*outlines)) {
    const auto box = curve::bounding_box(u);
    ASSERT_TRUE(box);
    EXPECT_NEAR(std::max(box->x1 - box->x0, box->y1 - box->y0), 1, 1e-9);
  }
  halftone::HalftoneOptions o;
  o.stamp = StampShape::text;
  o.layout = halftone::StampLayout::grid;
  o.rings = 1;
  const auto f = halftone::integral_images(std::vector<double>(64 * 32, 1.0), 64, 32);
  auto drawn = halftone::shapes({f, o, 1}, *outlines, points::stipple_points);
  ASSERT_TRUE(drawn.ok()) << drawn.message();
  EXPECT_EQ(drawn->strokes, 8u);  // 4 x 2 cells of 16, each letter one contour
  auto none = halftone::stamp_outlines(StampShape::text, text_source(" \n "));
  ASSERT_TRUE(none.ok());
  auto empty = halftone::shapes({f, o, 1}, *none, points::stipple_points);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.message(), halftone::no_text_stamp);
}

}  // namespace
