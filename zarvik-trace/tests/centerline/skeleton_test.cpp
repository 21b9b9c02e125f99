/*
 * Follows an ink plane through thinning and the walk that turns one-cell lines into strokes, then
 * tests which strokes pruning drops. Thinning is compared with a plain reference on random masks;
 * the later stages run on small drawn figures. For those, skeleton_of fixes the order: mask,
 * distance field, thinning, width, strokes. The field has to come before thinning, because thin
 * overwrites the plane and the full ink would be gone.
 */
#include <gtest/gtest.h>

#include <random>

#include "drawing.h"

namespace {

using namespace centerline;

// Whole-plane Zhang-Suen written from the published description, as the
// reference for the list-driven thinning.
void reference_thin(std::vector<std::vector<int>>& g) {
  // Needs at least one row. The outermost cells are never visited, so the mask must carry a paper
  // border; it also keeps the eight neighbour reads in range.
  const std::size_t rows = g.size(), cols = g[0].size();
  for (bool changed = true; changed;) {
    changed = false;
    for (int pass = 0; pass < 2; ++pass) {
      // Deletions are collected and applied after the sweep, so each cell is judged on the same
      // plane. Clearing cells at once would make the result depend on scan order.
      std::vector<std::pair<std::size_t, std::size_t>> del;
      for (std::size_t y = 1; y + 1 < rows; ++y)
        for (std::size_t x = 1; x + 1 < cols; ++x) {
          if (!g[y][x]) continue;
          const int p2 = g[y - 1][x], p3 = g[y - 1][x + 1], p4 = g[y][x + 1], p5 = g[y + 1][x + 1];
          const int p6 = g[y + 1][x], p7 = g[y + 1][x - 1], p8 = g[y][x - 1], p9 = g[y - 1][x - 1];
          const int b = p2 + p3 + p4 + p5 + p6 + p7 + p8 + p9;
          // Counts the steps from paper to ink going once round the neighbours. Exactly one means
          // they form a single run, so the cell joins nothing; with only p2 and p6 set the count
          // is 2 and the cell stays as a bridge.
          const int a = (!p2 && p3) + (!p3 && p4) + (!p4 && p5) + (!p5 && p6) + (!p6 && p7) + (!p7 && p8) +
                        (!p8 && p9) + (!p9 && p2);
          // The first pass takes cells with paper at p4 or p6, or at both p2 and p8; the second
          // pass mirrors this. Taking opposite sides in separate passes keeps a line two cells
          // thick from vanishing from both sides at once.
          const bool c = pass == 0 ? (p2 * p4 * p6 == 0 && p4 * p6 * p8 == 0) : (p2 * p4 * p8 == 0 && p2 * p6 * p8 == 0);
          // Fewer than two neighbours marks a line end or a lone cell, and more than six a cell
          // inside the ink; both stay.
          if (b >= 2 && b <= 6 && a == 1 && c) del.push_back({y, x});
        }
      for (auto [y, x] : del) g[y][x] = 0;
      changed = changed || !del.empty();
    }
  }
}

TEST(CenterlineSkeleton, ThinningEqualsWholePlaneZhangSuen) {
  // The fixed seed gives the same 200 masks on each run, so a failing mask number can be
  // reproduced.
  std::mt19937 rng(2026);
  for (int t = 0; t < 200; ++t) {
    const std::size_t w = 3 + rng() % 30, h = 3 + rng() % 24;
    // Blobs of random rectangles make thick strokes as well as noise.
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (int k = 0, n = 1 + static_cast<int>(rng() % 6); k < n; ++k) {
      const std::size_t x0 = rng() % w, y0 = rng() % h, x1 = std::min(w, x0 + 1 + rng() % 12),
                        y1 = std::min(h, y0 + 1 + rng() % 9);
      for (std::size_t y = y0; y < y1; ++y)
        for (std::size_t x = x0; x < x1; ++x) rows[y][x] = '#';
    }
    // Flips up to a third of the cells, which punches holes into the rectangles and scatters
    // single cells outside them.
    for (std::size_t i = 0, n = rng() % (w * h / 3 + 1); i < n; ++i) {
      auto& c = rows[rng() % h][rng() % w];
      c = c == '#' ? '.' : '#';
    }
    auto p = drawing::plane(rows);
    std::vector<std::vector<int>> g(p.h, std::vector<int>(p.w));
    // The copy must be taken before thin, which changes p in place.
    for (std::size_t i = 0; i < p.cells.size(); ++i) g[i / p.w][i % p.w] = p.cells[i];
    thin(p);
    reference_thin(g);
    for (std::size_t i = 0; i < p.cells.size(); ++i)
      ASSERT_EQ(p.cells[i], g[i / p.w][i % p.w]) << "mask " << t << " cell " << i;
  }
}

TEST(CenterlineSkeleton, BlockVanishesSingleCellStays) {
  // Each of the four cells has three neighbours in one run and paper on its outer sides, so the
  // first pass deletes them all. The single cell further down has no neighbours and is never a
  // candidate.
  auto block = drawing::plane({"....", ".##.", ".##.", "...."});
  thin(block);
  EXPECT_EQ(drawing::ink(block), 0u);
  auto dot = drawing::plane({"...", ".#.", "..."});
  thin(dot);
  EXPECT_EQ(drawing::ink(dot), 1u);
  EXPECT_TRUE(trace_strokes(dot).strokes.empty()) << "an isolated cell is no stroke";
}

// plane holds the thinned lines and not the ink they came from; w is the stroke width measured on
// them.
struct Skeleton {
  Plane plane;
  double w = 1;
  RawStrokes raw;
};

Skeleton skeleton_of(const image::Raster& r) {
  auto m = ink_mask(r, 128, 0);
  EXPECT_TRUE(m.ok());
  Skeleton s{std::move(*m)};
  zarvik_trace::Mask paper(s.plane.cells.size());
  // Inverts the mask, as the field is built from the paper cells. stroke_width later combines
  // these distances, taken from the full ink, with the thinned lines.
  for (std::size_t i = 0; i < paper.size(); ++i) paper[i] = !s.plane.cells[i];
  const auto d = zarvik_trace::distance_field(paper, static_cast<std::uint32_t>(s.plane.w),
                                              static_cast<std::uint32_t>(s.plane.h));
  thin(s.plane);
  s.w = stroke_width(s.plane, d);
  s.raw = trace_strokes(s.plane);
  return s;
}

TEST(CenterlineSkeleton, BarIsOneFreeStrokeOfWidthFive) {
  auto s = skeleton_of(drawing::lines(120, 20, {{10, 10, 110, 10}}, 2.5));
  EXPECT_NEAR(s.w, 5, 1);
  ASSERT_EQ(s.raw.strokes.size(), 1u);
  const auto& st = s.raw.strokes[0];
  EXPECT_EQ(st.start.kind, Attach::free);
  EXPECT_EQ(st.end.kind, Attach::free);
  EXPECT_FALSE(st.closed);
  EXPECT_LT(st.points.front().x, st.points.back().x) << "starts at the end met first in row order";
  // The first stroke owns ids 0 and 1, the numbering by which later steps link ends.
  EXPECT_EQ(st.start_id, 0u);
  EXPECT_EQ(st.end_id, 1u);
}

// The two halves of the top bar are still separate strokes here; joining them is left to the
// pairing step. Each arm must therefore have one end at the junction and one elsewhere.
TEST(CenterlineSkeleton, TeeHasOneJunctionAndThreeStrokes) {
  auto s = skeleton_of(drawing::lines(120, 90, {{10, 15, 110, 15}, {60, 15, 60, 80}}, 2.5));
  std::size_t junctions = 0;
  for (const auto& c : s.raw.clusters) junctions += c.junction;
  ASSERT_EQ(junctions, 1u);
  ASSERT_EQ(s.raw.strokes.size(), 3u);
  for (const auto& st : s.raw.strokes) {
    const int at_junction = (st.start.kind == Attach::junction) + (st.end.kind == Attach::junction);
    EXPECT_EQ(at_junction, 1);
    ASSERT_EQ(st.junction_points.size(), 1u);
    // Either end may be the one at the junction, as the walk sets the direction. The comparison is
    // exact, so both places must hold the identical value.
    const Point j = st.start.kind == Attach::junction ? st.points.front() : st.points.back();
    EXPECT_EQ(j, st.junction_points[0]) << "the centroid is copied, not recomputed";
  }
  EXPECT_EQ(s.raw.strokes[0].end.kind, Attach::junction) << "the left arm runs from its free end to the junction";
  EXPECT_LT(s.raw.strokes[0].points.front().x, 20);
}

TEST(CenterlineSkeleton, RingIsOneClosedStroke) {
  auto s = skeleton_of(drawing::ring(80, 80, 40, 40, 25, 2.5));
  ASSERT_EQ(s.raw.strokes.size(), 1u);
  EXPECT_TRUE(s.raw.strokes[0].closed);
  // The circle is about 157 long, so more than 100 points rules out a loop round a mere fragment.
  EXPECT_GT(s.raw.strokes[0].points.size(), 100u);
  EXPECT_TRUE(s.raw.strokes[0].junction_points.empty());
}

TEST(CenterlineSkeleton, DiagonalStepsAreWalkedCellByCell) {
  // A staircase: the walk takes the side neighbour before the diagonal one.
  auto p = drawing::plane({"##.....", ".##....", "..##...", "...##..", "....###"});
  auto raw = trace_strokes(p);
  ASSERT_EQ(raw.strokes.size(), 1u);
  // The plane holds 4 x 2 + 3 = 11 cells and all must be visited. Going diagonally from the first
  // cell would skip its right neighbour and give a step of 1.41.
  EXPECT_EQ(raw.strokes[0].points.size(), 11u);
  for (std::size_t i = 1; i < raw.strokes[0].points.size(); ++i)
    EXPECT_EQ(curve::distance(raw.strokes[0].points[i], raw.strokes[0].points[i - 1]), 1.0) << i;
}

TracedStroke line(std::vector<Point> pts, Attach a, Attach b, bool closed = false) {
  TracedStroke s;
  s.points = std::move(pts);
  s.start.kind = a, s.end.kind = b, s.closed = closed;
  return s;
}

// Width 5 sets the twig limit to 8.5, so a junction twig of 4 goes and one of 9 stays. Strokes
// free at both ends are held against speck instead: length 3 passes at 1 and fails at 4.
TEST(CenterlineSkeleton, PruningRules) {
  const auto F = Attach::free, J = Attach::junction;
  struct {
    TracedStroke s;
    double speck;
    bool kept;
  } cases[] = {
      {line({{0, 0}}, F, F), 0, false},
      {line({{0, 0}, {3, 0}}, F, F), 0, true},
      {line({{0, 0}, {3, 0}}, F, F), 1, true},
      {line({{0, 0}, {3, 0}}, F, F), 4, false},
      {line({{0, 0}, {4, 0}}, J, F), 0, false},   // a twig below 1 + 1.5 x 5
      {line({{0, 0}, {9, 0}}, F, J), 0, true},
      {line({{0, 0}, {0.5, 0}}, J, J), 99, true},  // between two junctions always
      {line({{0, 0}, {1, 0}}, F, F, true), 0, false},  // closed needs 2 at least
      {line({{0, 0}, {1, 0}, {1, 1}}, F, F, true), 0, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each case gets a list of its own, so no other stroke can affect whether it is kept.
    std::vector<TracedStroke> v{cases[i].s};
    prune_strokes(v, cases[i].speck, 1 + 1.5 * 5);
    EXPECT_EQ(v.size(), cases[i].kept ? 1u : 0u) << "case " << i;
  }
}

}  // namespace
