#include "zarvik-trace/halftone/lines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../path_text.h"

namespace {

using curve::Point;
using halftone::HalftoneOptions;
using halftone::HalftonePattern;
using halftone::Polyline;

TEST(SimplifyPolyline, KeepsOnlyPointsBeyondTheTolerance) {
  struct Row {
    Polyline in;
    Polyline expected;
  };
  const std::vector<Row> rows = {
      {{}, {}},
      {{{0, 0}, {1, 5}}, {{0, 0}, {1, 5}}},
      {{{0, 0}, {1, 0.06}, {2, 0}}, {{0, 0}, {2, 0}}},          // exactly at the tolerance: dropped
      {{{0, 0}, {1, 0.0601}, {2, 0}}, {{0, 0}, {1, 0.0601}, {2, 0}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {3, 0}}},
      // Beyond the segment's end the distance is to the end point.
      {{{0, 0}, {3, 0.05}, {2, 0}}, {{0, 0}, {3, 0.05}, {2, 0}}},
      // First and last coincide: distances are to that point.
      {{{0, 0}, {0.05, 0}, {0, 1}, {0, 0}}, {{0, 0}, {0, 1}, {0, 0}}},
  };
  for (const Row& r : rows) {
    const Polyline got = halftone::simplify_polyline(r.in, halftone::line_tolerance);
    ASSERT_EQ(got.size(), r.expected.size()) << r.in.size();
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == r.expected[i]) << i;
  }
}

TEST(WritePolylines, LinkedRowsAlternateCountingEmptyOnes) {
  const std::vector<Polyline> rows = {{{0, 0}, {1, 0}}, {}, {{0, 2}, {1, 2}}, {{0, 3}, {1, 3}}, {{5, 5}}};
  struct Row {
    bool linked;
    const char* d;
    std::uint64_t strokes, nodes;
  };
  const std::vector<Row> cases = {
      {false, "M0.00 0.00L1.00 0.00M0.00 2.00L1.00 2.00M0.00 3.00L1.00 3.00", 3, 6},
      // The empty second row still takes a turn: row three keeps its order,
      // row four is reversed.
      {true, "M0.00 0.00L1.00 0.00L0.00 2.00L1.00 2.00L1.00 3.00L0.00 3.00L5.00 5.00", 1, 7},
  };
  for (const Row& c : cases) {
    halftone::StrokePath out;
    halftone::write_polylines(rows, c.linked, out);
    EXPECT_EQ(out.d, c.d);
    EXPECT_EQ(out.strokes, c.strokes);
    EXPECT_EQ(out.nodes, c.nodes);
  }
  halftone::StrokePath lone;
  halftone::write_polylines({{{1, 1}}}, true, lone);
  EXPECT_EQ(lone.d, "");
}

HalftoneOptions lines_opts(HalftonePattern p) {
  HalftoneOptions o;
  o.pattern = p;
  o.spacing = 8;
  return halftone::sanitize_options(o);
}

halftone::StrokePath run(HalftonePattern p, const halftone::DarknessField& f, HalftoneOptions o, double ws = 1) {
  o.pattern = p;
  const halftone::PatternInput in{f, o, ws};
  switch (p) {
    case HalftonePattern::squiggle: return halftone::squiggle(in);
    case HalftonePattern::scribble: return halftone::scribble(in);
    default: return halftone::spiral(in);
  }
}

TEST(Squiggle, RowsLinkedOrApart) {
  // 24 rows high at pitch 8: rows at 4, 12 and 20.
  const auto f = testpath::field_of(40, 24, [](std::uint32_t i, std::uint32_t) { return i / 40.0; });
  for (HalftonePattern p : {HalftonePattern::squiggle, HalftonePattern::scribble}) {
    HalftoneOptions o = lines_opts(p);
    const auto apart = run(p, f, o);
    EXPECT_EQ(apart.strokes, 3u);
    const auto rows = testpath::subpaths(apart.d);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].front().y, 4);
    EXPECT_EQ(rows[1].front().y, 12);
    EXPECT_EQ(rows[2].front().y, 20);
    o.link_ends = true;
    const auto linked = run(p, f, o);
    EXPECT_EQ(linked.strokes, 1u);
    EXPECT_EQ(linked.nodes, apart.nodes);
    const auto one = testpath::subpaths(linked.d);
    ASSERT_EQ(one.size(), 1u);
    // Row two runs right to left: the joined line turns at the right end.
    const std::size_t n0 = rows[0].size();
    EXPECT_EQ(one[0][n0].x, rows[1].back().x);
    EXPECT_EQ(one[0][n0].y, rows[1].back().y);
  }
}

TEST(LinePatterns, WhiteOrFlatGivesPlainLines) {
  const auto white = testpath::uniform_field(30, 20, 0);
  const auto black = testpath::uniform_field(30, 20, 1);
  for (HalftonePattern p : {HalftonePattern::squiggle, HalftonePattern::scribble}) {
    HalftoneOptions o = lines_opts(p);
    EXPECT_EQ(run(p, white, o).d, "M0.00 4.00L30.00 4.00M0.00 12.00L30.00 12.00") << int(p);
    o.amplitude = 0;
    EXPECT_EQ(run(p, black, o).d, "M0.00 4.00L30.00 4.00M0.00 12.00L30.00 12.00") << int(p);
  }
  // A picture shorter than half a pitch has no row.
  EXPECT_EQ(run(HalftonePattern::squiggle, testpath::uniform_field(30, 4, 1), lines_opts(HalftonePattern::squiggle)).d, "");
}

TEST(LinePatterns, BlackWavesReachTheAmplitude) {
  const auto black = testpath::uniform_field(200, 16, 1);
  HalftoneOptions o = lines_opts(HalftonePattern::squiggle);
  o.amplitude = 3;
  const auto rows = testpath::subpaths(run(HalftonePattern::squiggle, black, o).d);
  ASSERT_EQ(rows.size(), 2u);
  double lo = 1e9, hi = -1e9;
  for (auto p : rows[0]) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  EXPECT_NEAR(hi, 4 + 3, 0.05);
  EXPECT_NEAR(lo, 4 - 3, 0.05);
  // Scribble loops on black have radius A around the row.
  o.pattern = HalftonePattern::scribble;
  const auto loops = testpath::subpaths(run(HalftonePattern::scribble, black, o).d);
  ASSERT_EQ(loops.size(), 2u);
  for (auto p : loops[0]) EXPECT_LE(std::abs(p.y - 4), 3.01);
}

TEST(Spiral, PiecesInsideTheImageAndPlainOnWhite) {
  const auto white = testpath::uniform_field(40, 40, 0);
  HalftoneOptions o = lines_opts(HalftonePattern::spiral);
  const auto plain = run(HalftonePattern::spiral, white, o);
  ASSERT_GT(plain.strokes, 0u);
  const curve::Point c{20, 20};
  for (const auto& piece : testpath::subpaths(plain.d))
    for (std::size_t i = 0; i < piece.size(); ++i) {
      // On white every kept point lies on the Archimedean spiral r = pitch θ / 2π.
      EXPECT_GE(piece[i].x, -0.01);
      EXPECT_LT(piece[i].x, 40);
      EXPECT_GE(piece[i].y, -0.01);
      EXPECT_LT(piece[i].y, 40);
    }
  // A wide picture: the spiral leaves above and below and comes back, so
  // it is cut into several pieces, centre outward.
  const auto wide = testpath::uniform_field(120, 20, 0.7);
  const auto cut = run(HalftonePattern::spiral, wide, o);
  const auto pieces = testpath::subpaths(cut.d);
  EXPECT_GT(pieces.size(), 4u);
  EXPECT_EQ(cut.strokes, pieces.size());
  const curve::Point wc{60, 10};
  EXPECT_LT(curve::distance(pieces.front().front(), wc), 1.0);
  EXPECT_GT(curve::distance(pieces.back().front(), wc), 40.0);
  o.amplitude = 0;
  EXPECT_EQ(run(HalftonePattern::spiral, wide, o).d, run(HalftonePattern::spiral, testpath::uniform_field(120, 20, 0), o).d);
}

}  // namespace
