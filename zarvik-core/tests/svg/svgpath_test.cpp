/*
 * Pins the text form of vector paths in both directions: the exact layout the writers produce, and
 * what the parser accepts, normalises or rejects. Paths built by hand check the writers without
 * the parser. The grammar table parses text and compares it after svgpath::write, so a change in
 * the writer's layout breaks those rows too. Round trips then join both halves, once within a
 * rounding tolerance and once exactly.
 */
#include "zarvik-core/svg/svgpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(SvgPath, NumberLayout) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},          {-0.0, "-0"},          {10, "10"},           {1, "1"},
      {-2.5, "-2.5"},    {1e-7, "0.0000001"},   {0.1, "0.1"},         {123.456, "123.456"},
      {1e21, "1000000000000000000000"},         {-1.5e-10, "-0.00000000015"},
      {0.30000000000000004, "0.30000000000000004"},                   {1234567, "1234567"},
      {NAN, "NaN"},      {INFINITY, "inf"},     {-INFINITY, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(svgpath::format_number(c.value), c.text) << c.text;
}

TEST(SvgPath, WriterLayout) {
  curve::BezPath p;
  p.move_to({0, 0});
  p.line_to({1, 0});
  p.line_to({1, 1});
  p.line_to({0, 1});
  // Returning to the start by hand is not folded into the close: both "L0,0" and "Z" must appear.
  p.line_to({0, 0});
  p.close_path();
  EXPECT_EQ(svgpath::write(p), "M0,0 L1,0 L1,1 L0,1 L0,0 Z");
  curve::BezPath c;
  c.move_to({0, 0});
  c.curve_to({1, 2}, {3, 2}, {4, 0});
  c.quad_to({5, -1}, {6, 0.5});
  EXPECT_EQ(svgpath::write(c), "M0,0 C1,2 3,2 4,0 Q5,-1 6,0.5");
  EXPECT_EQ(svgpath::write(curve::BezPath{}), "");
}

TEST(SvgPath, FixedNumberLayout) {
  struct Case {
    double value;
    int places;
    // A std::string because the 1e300 row builds its 301 characters at run time.
    std::string text;
  } cases[] = {
      {0, 3, "0"},
      {-0.0, 3, "0"},
      {-0.0004, 3, "0"},  // rounds to zero: no sign
      {-0.0005, 3, "-0.001"},
      {12.3456789, 3, "12.346"},
      {12.5, 3, "12.5"},
      {-7.25, 1, "-7.3"},  // half away from zero
      {2.5, 0, "3"},
      {99.9996, 3, "100"},
      {1234567.0001, 3, "1234567"},
      {0.000123456, 9, "0.000123456"},
      {12.34567891234, 42, "12.345678912"},  // places are clamped to nine
      {1e300, 3, "1" + std::string(300, '0')},
      {NAN, 3, "NaN"},
      {-INFINITY, 3, "-inf"},
  };
  for (const Case& c : cases) {
    // The leading "x" proves that the function appends to the buffer and does not overwrite it.
    std::string out = "x";
    svgpath::append_fixed_number(out, c.value, c.places);
    EXPECT_EQ(out, "x" + c.text) << c.value << " to " << c.places;
  }
}

TEST(SvgPath, FixedWriterKeepsTheLayoutAndReadsBackWithinHalfAStep) {
  curve::BezPath p;
  p.move_to({0.1234567, -0.0000001});
  p.curve_to({1.0005, 2}, {3.25, 1e15}, {-4.99999, 0});
  p.quad_to({5, 5}, {6, 0.33333333});
  p.close_path();
  std::string text;
  svgpath::append_fixed(text, p, 3);
  EXPECT_EQ(text, "M0.123,0 C1.001,2 3.25,1000000000000000 -5,0 Q5,5 6,0.333 Z");
  auto back = svgpath::parse(text);
  ASSERT_TRUE(back.ok());
  ASSERT_EQ(back->els.size(), p.els.size());
  for (std::size_t i = 0; i < p.els.size(); ++i) {
    // Kinds must match before the points are compared, because the loop below takes its point
    // count from the original element alone.
    ASSERT_EQ(back->els[i].kind, p.els[i].kind);
    for (int k = 0; k < p.els[i].point_count(); ++k) {
      EXPECT_NEAR(back->els[i].p[k].x, p.els[i].p[k].x, 0.0005) << i;
      EXPECT_NEAR(back->els[i].p[k].y, p.els[i].p[k].y, 0.0005) << i;
    }
  }
}

TEST(SvgPath, ParsesTheGrammar) {
  struct Case {
    const char* text;
    // Shorthand is expanded and made absolute. S mirrors the previous control point about the
    // current point: (3,2) about (4,0) gives (5,-2). T does the same for quadratics: (1,1) about
    // (2,0) gives (3,-1). After z the current point is the subpath's start, so "m1,0" from (1,1)
    // lands on (2,1).
    const char* written;  // the parsed path, written back
  } cases[] = {
      {"", ""},
      {"  \n ", ""},
      {"M1,2 L3,4", "M1,2 L3,4"},
      {"m1 2 3 4", "M1,2 L4,6"},                       // extra pairs are line-tos, relative
      {"M1,2 3,4z", "M1,2 L3,4 Z"},
      {"M0,0 h10 v5 H0 V0", "M0,0 L10,0 L10,5 L0,5 L0,0"},
      {"M1.5.5 2-3", "M1.5,0.5 L2,-3"},                 // packed numbers
      {"M1e1,-2E-1 L+3,.5e+1", "M10,-0.2 L3,5"},        // exponents and signs
      {"M0,0 C1,2 3,2 4,0 S7,-2 8,0", "M0,0 C1,2 3,2 4,0 C5,-2 7,-2 8,0"},
      {"M0,0 S1,1 2,0", "M0,0 C0,0 1,1 2,0"},           // S without a cubic before
      {"M0,0 Q1,1 2,0 T4,0", "M0,0 Q1,1 2,0 Q3,-1 4,0"},
      {"M0,0 q1,1 2,0 t2,0", "M0,0 Q1,1 2,0 Q3,-1 4,0"},
      {"M0,0 L1,1 Z L2,0", "M0,0 L1,1 Z M0,0 L2,0"},    // drawing after close reopens
      {"M1,1 L2,2 z m1,0 l1,0", "M1,1 L2,2 Z M2,1 L3,1"},
      {"M0,0 a1 1 0 00 0 0", "M0,0"},                    // coincident ends add nothing
      {"M0,0 A0 5 0 0 1 10,0", "M0,0 L10,0"},           // zero radius is a line
  };
  for (const Case& c : cases) {
    auto r = svgpath::parse(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.message();
    EXPECT_EQ(svgpath::write(*r), c.written) << c.text;
  }
}

// Each arc flag is a single digit that needs no separator, so "0010 0" reads as flags 0 and 0,
// then the end point 10 0.
TEST(SvgPath, ArcsWithPackedFlags) {
  for (const char* text : {"M0,0 a5 5 0 00 10 0", "M0,0 a5,5,0,0,0,10,0", "M0 0a5 5 0 0010 0"}) {
    auto r = svgpath::parse(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.message();
    ASSERT_GE(r->size(), 3u) << text;
    EXPECT_EQ(r->els.back().kind, curve::ElKind::curve_to);
    EXPECT_TRUE(r->els.back().p[2] == (curve::Point{10, 0}));
    // Sweep 0 from +x towards -y: the half circle passes (5, 5)... in y-down
    // text, sweep 0 runs counter-clockwise on screen, through (5, 5).
    auto segs = curve::segments(*r);
    // The ends lie 10 apart with radius 5, so the centre is (5,0). The end of the segment just
    // before the middle of the list is the arc's halfway point: with two segments, index 0 at t =
    // 1.
    curve::Point mid = curve::eval(segs[segs.size() / 2 - 1], 1.0);
    EXPECT_NEAR(mid.x, 5, 1e-9) << text;
    EXPECT_NEAR(mid.y, 5, 1e-9) << text;
  }
}

// The messages are compared whole. An unknown letter is reported as such even before any move-to,
// and a two-byte UTF-8 character is quoted complete. In "L2,2 1" the 1 starts another implied
// line, so the text ends too early; Z takes no numbers, so a 2 after it is read as a command.
TEST(SvgPath, Faults) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"L1,1", "Uninitialized path (missing moveto command)"},
      {"Z", "Uninitialized path (missing moveto command)"},
      {"M1,1 X", "Unknown command, \"X\""},
      {"X", "Unknown command, \"X\""},
      {"M1,1 L2,2 1", "Unexpected EOF"},
      {"M1", "Unexpected EOF"},
      {"M1,1 L", "Unexpected EOF"},
      {"M1,1,", "Unexpected EOF"},
      {"M1,x", "Unable to parse a number"},
      {"M1,1 L2,-", "Unable to parse a number"},
      {"M1,1 L.,2", "Unable to parse a number"},
      {"M0,0 A1 1 0 2 0 1 1", "Unable to parse a number"},  // flags are 0 or 1
      {"M1e999,0", "Unable to parse a number"},
      {"M1,1 \xC3\xA9", "Unknown command, \"\xC3\xA9\""},
      {"M1,1 Z 2", "Unknown command, \"2\""},
      {"M1,2e", "Unknown command, \"e\""},  // an exponent needs digits
  };
  for (const Case& c : cases) {
    auto r = svgpath::parse(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.message(), c.message) << c.text;
  }
}

TEST(SvgPath, RoundTripsItsOwnText) {
  curve::BezPath p;
  p.move_to({0.1, -0.0});
  p.curve_to({1e-7, 2}, {3.25, 1e15}, {-4, 0});
  p.quad_to({5, 5}, {6, 0});
  p.close_path();
  auto back = svgpath::parse(svgpath::write(p));
  ASSERT_TRUE(back.ok());
  // No tolerance here: write must give enough digits for each coordinate to parse back to an equal
  // double.
  EXPECT_EQ(*back, p);
}

}  // namespace
