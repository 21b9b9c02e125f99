/*
 * Checks shaping from text to placed glyphs: advances against a reference shaper, an outline
 * against a reference renderer, then tracking, kerning, width, size, slant, line splitting, errors
 * and the JSON forms of a request. The main font becomes available through params(), so that call
 * has to come before shaping with kFamily. Tests then change single fields of the returned
 * parameters, and expect_pens checks positions, advances and line width together. At size 2048 one
 * unit of output is one font unit, which lets several expectations be whole numbers.
 */
#include "zarvik-fonts/shaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "font_files.h"
#include "zarvik-core/svg/svgpath.h"
#include "zarvik-fonts/registry.h"

namespace zarvik_fonts {
namespace shaping_test {

// DejaVu Sans: 2048 units per em, so size 2048 shapes in font units.
const std::string kFamily = "KvShape Sans";

// Registering here rather than in a fixture lets a test run alone or in any order. Fields other
// than family and size keep their defaults, so a test states just what it varies.
ShapeParams params(double size = 2048) {
  registered_once(kFamily, "DejaVuSans.ttf");
  ShapeParams p;
  p.family = kFamily;
  p.size = size;
  return p;
}

// Each glyph must start where the advances before it add up to, and the line's width must be the
// full sum. A wrong glyph count returns early, before the loop could index past the end, but it
// leaves only this helper: the calling test carries on.
void expect_pens(const ShapedLine& line, const std::vector<double>& advances, const std::string& what) {
  ASSERT_EQ(line.glyphs.size(), advances.size()) << what;
  double pen = 0;
  for (std::size_t i = 0; i < advances.size(); ++i) {
    EXPECT_DOUBLE_EQ(line.glyphs[i].x, pen) << what << " glyph " << i;
    EXPECT_DOUBLE_EQ(line.glyphs[i].advance, advances[i]) << what << " glyph " << i;
    pen += advances[i];
  }
  EXPECT_DOUBLE_EQ(line.width, pen) << what;
}

// Advances as `hb-shape -O json --no-glyph-names --font-funcs=ot --font-size=2048`
// reports them for DejaVu Sans 2.37 (kerning of "AV", the combining acute
// drawn at the q's x offset, Arabic shaped right to left).
TEST(ShapeLine, AdvancesMatchTheReferenceShaper) {
  struct Row {
    std::string text;
    std::vector<double> advances;
  };
  // The A before V advances 1270 instead of the 1401 it has in the last row, so kerning takes away
  // 131. The first text has six characters but five glyphs, as f and i join into one; the Arabic
  // word likewise turns four letters into three glyphs. The combining acute keeps a glyph of its
  // own with advance 0.
  const std::vector<Row> rows = {
      {"AV\xC3\xA9 fi", {1270, 1242, 1260, 651, 1290}},
      {"q\xCC\x81", {1300, 0}},
      {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", {1268, 1222, 1716}},
      {"A\rB", {1401, 1229, 1405}},
  };
  for (const Row& r : rows) {
    auto line = shape_line(r.text, params());
    ASSERT_TRUE(line) << line.message();
    expect_pens(*line, r.advances, r.text);
  }
}

TEST(ShapeLine, OutlineOfAnOffsetMarkAndQuadraticsStayQuadratic) {
  // The acute (cluster 0, x offset -165) lands left of the pen at 1300.
  auto line = shape_line("q\xCC\x81", params());
  ASSERT_TRUE(line) << line.message();
  ASSERT_EQ(line->glyphs.size(), 2u);
  double min_x = 1e9;
  bool quads = false;
  for (const ShapedGlyph& g : line->glyphs)
    for (const curve::PathEl& el : g.outline.els) {
      quads |= el.kind == curve::ElKind::quad_to;
      EXPECT_NE(el.kind, curve::ElKind::curve_to);
    }
  for (const curve::PathEl& el : line->glyphs[1].outline.els)
    if (el.point_count()) min_x = std::min(min_x, el.end().x);
  EXPECT_TRUE(quads);
  // Outlines are already placed within the line. The mark's origin is at 1300 - 165 = 1135, and
  // its left edge may lie between 335 and 1535, a window wide enough not to depend on the exact
  // shape of the accent.
  EXPECT_LT(min_x, 1300 - 165 + 400);
  EXPECT_GT(min_x, 1300 - 165 - 800);
}

// Elements with the quadratics raised to cubics, moves that draw nothing and
// lines back to the start right before a close dropped, as a cairo-written
// outline has them.
std::vector<curve::PathEl> drawn_cubic(const curve::BezPath& path) {
  std::vector<curve::PathEl> out;
  curve::Point last{}, start{};
  for (std::size_t i = 0; i < path.els.size(); ++i) {
    curve::PathEl el = path.els[i];
    const bool at_end = i + 1 == path.els.size();
    // A move followed by another move, or by nothing, starts no contour. It may be dropped without
    // touching the rest, because the next move sets the current point anew.
    const bool dangling = el.kind == curve::ElKind::move_to && (at_end || path.els[i + 1].kind == curve::ElKind::move_to);
    // Closing a contour draws the segment back to its start by itself, so an explicit line there
    // is redundant. Without this, two equal outlines could differ in their element count.
    const bool closing_line = el.kind == curve::ElKind::line_to && !at_end &&
                              path.els[i + 1].kind == curve::ElKind::close && el.p[0] == start;
    if (el.kind == curve::ElKind::move_to) start = el.p[0];
    if (dangling || closing_line) continue;
    if (el.kind == curve::ElKind::quad_to) {
      // Raising the degree keeps the curve exactly: each cubic control point lies two thirds of
      // the way from an end point to the quadratic's control point. From (0,0) over (3,3) to (6,0)
      // this gives (2,2) and (4,2).
      const curve::Point c = el.p[0], e = el.p[1];
      el = curve::PathEl::cubic({last.x + 2.0 / 3 * (c.x - last.x), last.y + 2.0 / 3 * (c.y - last.y)},
                                {e.x + 2.0 / 3 * (c.x - e.x), e.y + 2.0 / 3 * (c.y - e.y)}, e);
    }
    // A raised quadratic needs the point where the previous element ended, so this has to follow
    // the conversion above, which still reads the old value.
    if (el.point_count()) last = el.end();
    out.push_back(el);
  }
  return out;
}

TEST(ShapeLine, OutlineMatchesTheReferenceRendererInFontUnits) {
  std::ifstream in(std::string(KV_FIXTURES) + "/dejavu_sans_e_acute_2048.txt");
  std::stringstream text;
  text << in.rdbuf();
  auto reference = svgpath::parse(text.str());
  ASSERT_TRUE(reference) << reference.message();
  auto line = shape_line("\xC3\xA9", params());
  ASSERT_TRUE(line) << line.message();
  ASSERT_EQ(line->glyphs.size(), 1u);

  // Both outlines pass through the same normalisation, so they can be compared element by element.
  // Kinds are checked first, since differing kinds may carry different numbers of points.
  const auto ours = drawn_cubic(line->glyphs[0].outline);
  const auto theirs = drawn_cubic(*reference);
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    ASSERT_EQ(ours[i].kind, theirs[i].kind) << i;
    for (int k = 0; k < ours[i].point_count(); ++k) {
      // The renderer keeps raised control points on a 1/256 grid.
      const double tol = k + 1 == ours[i].point_count() ? 1e-3 : 1.0 / 256;
      EXPECT_NEAR(ours[i].p[k].x, theirs[i].p[k].x, tol) << i;
      EXPECT_NEAR(ours[i].p[k].y, theirs[i].p[k].y, tol) << i;
    }
  }
}

TEST(ShapeLine, TrackingKerningWidthAndSize) {
  ShapeParams p = params(1000);
  // Font units scale by size / 2048: the 1401 units of A become about 684.08 at size 1000, and the
  // 1405 of B about 686.04.
  const double a = 1401 * 1000.0 / 2048, b = 1405 * 1000.0 / 2048;

  p.tracking = 50;  // after every glyph, the last included
  auto tracked = shape_line("AB", p);
  ASSERT_TRUE(tracked);
  expect_pens(*tracked, {a + 50, b + 50}, "tracking");

  p.tracking = 0;
  p.kerning = {10};  // shorter than the text: B gets none
  auto kerned = shape_line("AB", p);
  ASSERT_TRUE(kerned);
  expect_pens(*kerned, {a + 10, b}, "kerning");

  // A mark takes its base character's kerning (the cluster starts there).
  p.kerning = {10, 20};
  auto marked = shape_line("q\xCC\x81", p);
  ASSERT_TRUE(marked);
  expect_pens(*marked, {1300 * 1000.0 / 2048 + 10, 10}, "cluster");

  // Zero, negative and not-a-number width factors act like 1 instead of collapsing or mirroring
  // the line. Kerning is cleared so that the plain advances are what remains.
  for (double width : {0.0, -1.0, std::nan("")}) {
    p.kerning.clear();
    p.width_factor = width;
    auto plain = shape_line("AB", p);
    ASSERT_TRUE(plain);
    expect_pens(*plain, {a, b}, "width factor");
  }
  p.width_factor = 0.5;
  auto narrow = shape_line("AB", p);
  ASSERT_TRUE(narrow);
  expect_pens(*narrow, {a / 2, b / 2}, "half width");

  // Size 0 is accepted: both glyphs are still there, with zero advances and their outline points
  // at the origin, so glyph counts do not depend on the size.
  ShapeParams zero = params(0);
  auto collapsed = shape_line("AB", zero);
  ASSERT_TRUE(collapsed) << collapsed.message();
  expect_pens(*collapsed, {0, 0}, "size 0");
  for (const curve::PathEl& el : collapsed->glyphs[1].outline.els)
    for (int k = 0; k < el.point_count(); ++k) EXPECT_EQ(el.p[k], (curve::Point{0, 0}));
}

TEST(ShapeLine, SlantIsClampedToSixtyDegrees) {
  // Returns the x of the topmost end point. The y axis points down, so the top is the smallest y,
  // and a positive slant must push that point to the right.
  auto top_x = [](double slant) {
    ShapeParams p = params();
    p.slant = slant;
    auto line = shape_line("l", p);
    EXPECT_TRUE(line);
    double x = 0, y = 1e9;
    for (const curve::PathEl& el : line->glyphs[0].outline.els)
      if (el.point_count() && el.end().y < y) y = el.end().y, x = el.end().x;
    return x;
  };
  const double upright = top_x(0);
  EXPECT_GT(top_x(20), upright);
  // Beyond 60 degrees either way the result stops changing, which keeps the slant away from 90,
  // where its tangent has no finite value. A slant that is not a number counts as none.
  EXPECT_DOUBLE_EQ(top_x(75), top_x(60));
  EXPECT_DOUBLE_EQ(top_x(-90), top_x(-60));
  EXPECT_DOUBLE_EQ(top_x(std::nan("")), upright);
}

TEST(ShapeLines, LinesAndKerningByPositionInTheWholeText) {
  ShapeParams p = params(1000);
  // The newline occupies a position too: A is at 0, the break at 1 and B at 2, so B takes 30 and
  // the 20 goes unused.
  p.kerning = {10, 20, 30};
  auto shaped = shape_lines("A\nB", p);
  ASSERT_TRUE(shaped) << shaped.message();
  ASSERT_EQ(shaped->lines.size(), 2u);
  expect_pens(shaped->lines[0], {1401 * 1000.0 / 2048 + 10}, "A");
  expect_pens(shaped->lines[1], {1405 * 1000.0 / 2048 + 30}, "B");
  // The overall width is that of the widest line, here B with about 716.04 against 694.08 for A.
  EXPECT_DOUBLE_EQ(shaped->width, shaped->lines[1].width);

  struct Row {
    std::string text;
    std::size_t lines;
  };
  // A newline opens another line even at the end of the text, and empty text still makes one line.
  for (const Row& r : std::vector<Row>{{"", 1}, {"A\n", 2}, {"A\r\nB", 2}, {"\n\n", 3}}) {
    auto s = shape_lines(r.text, params());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->lines.size(), r.lines) << r.text;
  }
  auto crlf = shape_lines("A\r\nB", params());
  EXPECT_EQ(crlf->lines[0].glyphs.size(), 2u);  // the carriage return is shaped

  ShapeParams squeezed = params(1000);
  // Each advance turns negative, about 684 - 5000 and 686 - 5000, so the first line ends near
  // -8630. A line reports that as it is, but the overall width does not go below 0.
  squeezed.tracking = -5000;
  auto negative = shape_lines("AB\nC", squeezed);
  ASSERT_TRUE(negative);
  EXPECT_LT(negative->lines[0].width, 0);
  EXPECT_EQ(negative->width, 0);
}

TEST(ShapeLine, FaceErrors) {
  TempDir dir;
  const std::string junk = (dir.path / "junk.ttf").string();
  // The file exists and can be read, so the failure arises when its contents are parsed, and the
  // message says so instead of reporting a read error.
  write_bytes(junk, std::vector<std::uint8_t>(64, 7));
  register_font_file("KvShape Junk", 400, false, junk);
  ShapeParams p = params();
  p.family = "KvShape Junk";
  auto r = shape_line("A", p);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "failed to parse font 'KvShape Junk': not an OpenType font");

  const std::string gone = dir.copy("DejaVuSans.ttf", "gone.ttf");
  register_font_file("KvShape Gone", 400, false, gone);
  std::filesystem::remove(gone);
  p.family = "KvShape Gone";
  auto missing = shape_lines("A\nB", p);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.message().rfind("failed to read font 'KvShape Gone': ", 0), 0u) << missing.message();
}

TEST(TextReqCodec, ObjectAndArrayForms) {
  // Weight and width are left out and fall back to 400 and 100, while an explicit null for leading
  // means the same as leaving it out.
  auto req = json::from_json<TextReq>(R"({"text":"x","family":"F","size":12,"leading":null,"kerning":[1,2.5]})");
  ASSERT_TRUE(req) << req.message();
  EXPECT_EQ(req->weight, 400);
  EXPECT_EQ(req->width, 100);
  EXPECT_FALSE(req->leading.has_value());
  EXPECT_EQ(req->kerning, (std::vector<double>{1, 2.5}));

  // The array form goes by position alone. Width is given in percent, so 50 becomes a width factor
  // of 0.5.
  auto arr = json::from_json<TextReq>(R"(["x","F",12,700,true,0,[],3,"center",50,10])");
  ASSERT_TRUE(arr) << arr.message();
  EXPECT_EQ(arr->weight, 700);
  EXPECT_EQ(arr->leading, 3.0);
  EXPECT_EQ(arr->align, "center");
  EXPECT_EQ(shape_params(*arr).width_factor, 0.5);

  // Refused in turn: an array without the size, one with a twelfth element, an object without the
  // size, a weight above 65535, null for italic (which leading would accept), a string among the
  // kerning numbers, and a bare number.
  for (const char* bad : {R"(["x","F"])", R"(["x","F",1,400,false,0,[],null,"",100,0,1])", R"({"text":"x","family":"F"})",
                          R"({"text":"x","family":"F","size":1,"weight":70000})", R"({"text":"x","family":"F","size":1,"italic":null})",
                          R"({"text":"x","family":"F","size":1,"kerning":["a"]})", R"(7)"})
    EXPECT_FALSE(json::from_json<TextReq>(bad)) << bad;
}

}  // namespace shaping_test
}  // namespace zarvik_fonts
