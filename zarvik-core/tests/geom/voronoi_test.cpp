/*
 * Checks the Voronoi diagram and its polygon helpers on cases small enough to work out by hand,
 * and on random input through properties that hold for any seeds. voronoi_cells reduces its input
 * to distinct sites; from three sites on it returns a cell for each in the same order, so the
 * tests index cells by seed. The cells are then put through shared invariants on direction, size
 * and position. Lengths up to 1e-6 and areas under 1e-9 count as nothing.
 */
#include "zarvik-core/geom/voronoi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zarvik-core/base/pcg32.h"

namespace voronoi_test {

using voronoi::Point;
using voronoi::Polygon;
using voronoi::Rect;
using voronoi::Segment;

const Rect kBox{0, 0, 10, 10};

// Shoelace sum over the edges, including the one from the last vertex back to the first. The sign
// gives the direction, which voronoi::polygon_area drops: it returns 1 for a clockwise unit
// square, where this returns -1.
double signed_area(const Polygon& p) {
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point a = p[i], b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

void expect_cell_invariants(const Polygon& cell, const Rect& r) {
  // An empty cell passes, so a test that expects a cell must check for emptiness itself.
  if (cell.empty()) return;
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_GE(cell.size(), 3u);
  EXPECT_GE(signed_area(cell), 1e-9);
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const Point a = cell[i], b = cell[(i + 1) % cell.size()];
    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 1e-6);
    // No tolerance here: clipped vertices must lie exactly on or within the rectangle.
    EXPECT_TRUE(a.x >= r.x0 && a.x <= r.x1 && a.y >= r.y0 && a.y <= r.y1);
  }
}

bool has_vertex(const Polygon& p, Point q) {
  for (const Point& v : p)
    if (std::hypot(v.x - q.x, v.y - q.y) < 1e-9) return true;
  return false;
}

TEST(VoronoiCells, SquareOfSeedsGivesFourQuadrants) {
  const auto d = voronoi::voronoi_cells({{3, 3}, {7, 3}, {7, 7}, {3, 7}}, kBox);
  ASSERT_EQ(d.cells.size(), 4u);
  for (const Polygon& cell : d.cells) {
    expect_cell_invariants(cell, kBox);
    EXPECT_EQ(cell.size(), 4u);  // the two triangles' shared circumcentre is merged
    // Borders run midway between 3 and 7, so each cell is a 5 x 5 quadrant.
    EXPECT_NEAR(voronoi::polygon_area(cell), 25.0, 1e-9);
    EXPECT_TRUE(has_vertex(cell, {5, 5}));
  }
  EXPECT_TRUE(has_vertex(d.cells[0], {0, 0}));
  EXPECT_TRUE(has_vertex(d.cells[2], {10, 10}));
}

TEST(VoronoiCells, CollinearSeedsGiveStrips) {
  const auto d = voronoi::voronoi_cells({{2, 5}, {5, 5}, {8, 5}}, kBox);
  ASSERT_EQ(d.cells.size(), 3u);
  // Seeds in a row span no triangle, yet they must still give cells. The borders fall at x = 3.5
  // and 6.5, which leaves strips 3.5, 3 and 3.5 wide.
  const double widths[] = {3.5, 3.0, 3.5};
  for (int i = 0; i < 3; ++i) {
    expect_cell_invariants(d.cells[i], kBox);
    EXPECT_NEAR(voronoi::polygon_area(d.cells[i]), widths[i] * 10, 1e-9);
  }
  ASSERT_EQ(d.voronoi_edges.size(), 2u);
  for (const Segment& s : d.voronoi_edges) {
    EXPECT_NEAR(s.x1, s.x2, 1e-9);
    // Each border has to reach from the bottom of the box to the top, although no circumcentre
    // exists to end it.
    EXPECT_NEAR(std::fabs(s.y2 - s.y1), 10.0, 1e-9);
  }
  EXPECT_EQ(d.delaunay_edges.size(), 2u);
}

TEST(VoronoiCells, TooFewDistinctSeedsGiveSitesOnly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<Point> seeds;
    std::size_t sites;
  };
  // Fewer than three sites give no diagram. The third row drops a seed 5e-7 from the first, and
  // the fourth drops the seeds with a NaN or infinite coordinate, so both end with two sites.
  const Case cases[] = {
      {{}, 0},
      {{{1, 1}, {2, 2}}, 2},
      {{{1, 1}, {2, 2}, {1 + 5e-7, 1}}, 2},
      {{{1, 1}, {nan, 2}, {3, INFINITY}, {4, 4}}, 2},
  };
  for (const auto& c : cases) {
    const auto d = voronoi::voronoi_cells(c.seeds, kBox);
    EXPECT_EQ(d.sites.size(), c.sites);
    EXPECT_TRUE(d.cells.empty() && d.voronoi_edges.empty() && d.delaunay_edges.empty());
  }
}

TEST(VoronoiCells, RandomSeedsTileTheRectangle) {
  auto g = rng::Pcg32::from_seed(11);
  const Rect r{-20, 5, 80, 45};
  std::vector<Point> seeds;
  for (int i = 0; i < 500; ++i) seeds.push_back({-20 + 100 * g.next_f64(), 5 + 40 * g.next_f64()});
  seeds.push_back({500, 500});  // outside: keeps its index, no cell
  const auto d = voronoi::voronoi_cells(seeds, r);
  ASSERT_EQ(d.cells.size(), 501u);
  double total = 0;
  for (std::size_t i = 0; i < 500; ++i) {
    expect_cell_invariants(d.cells[i], r);
    EXPECT_FALSE(d.cells[i].empty());
    total += voronoi::polygon_area(d.cells[i]);
  }
  EXPECT_TRUE(d.cells[500].empty());
  // The rectangle is 100 x 40. Cells that overlap or leave gaps would generally shift the sum away
  // from 4000.
  EXPECT_NEAR(total, 4000.0, 1e-6);
  for (const auto* list : {&d.voronoi_edges, &d.delaunay_edges})
    for (const Segment& s : *list) {
      EXPECT_GT(std::hypot(s.x2 - s.x1, s.y2 - s.y1), 1e-6);
      EXPECT_TRUE(s.x1 >= r.x0 && s.x1 <= r.x1 && s.y2 >= r.y0 && s.y2 <= r.y1);
    }
  // Planar graph of 501 sites: at most 3n - 6 neighbour pairs.
  EXPECT_GT(d.delaunay_edges.size(), 1000u);
  EXPECT_LE(d.delaunay_edges.size(), 3 * 501u - 6);
}

// The grid lookup must keep exactly the seeds a full scan keeps, near-duplicates
// on the 1e-6 boundary included.
TEST(VoronoiCells, DistinctSitesMatchFullScan) {
  auto g = rng::Pcg32::from_seed(5);
  // At 1e-5 nearly all seeds crowd within a few tolerances of each other, at 1.0 the planted
  // neighbours matter, and at 1e6 the coordinates are huge compared with the tolerance.
  for (double spread : {1e-5, 1.0, 1e6}) {
    std::vector<Point> seeds;
    for (int i = 0; i < 3000; ++i) {
      Point p{spread * g.next_f64(), spread * g.next_f64()};
      seeds.push_back(p);
      if (i % 3 == 0) seeds.push_back({p.x + 1e-6 * g.next_f64(), p.y});
      // The diagonal offset is about 9.9e-7 long, just inside the limit, and can fall into a
      // different grid square from its partner.
      if (i % 5 == 0) seeds.push_back({p.x + 7e-7, p.y + 7e-7});
    }
    std::vector<Point> want;
    for (const Point& p : seeds) {
      bool dup = false;
      // Each seed is compared with the kept ones only, so the first of a cluster wins. In a chain
      // of seeds 0.8e-6 apart, the second goes and the third stays, being 1.6e-6 from the first.
      for (const Point& k : want)
        if (std::sqrt((p.x - k.x) * (p.x - k.x) + (p.y - k.y) * (p.y - k.y)) <= 1e-6) dup = true;
      if (!dup) want.push_back(p);
    }
    EXPECT_EQ(voronoi::distinct_sites(seeds), want) << spread;
  }
}

TEST(VoronoiPolygons, AreaAndCentroid) {
  EXPECT_EQ(voronoi::polygon_area({{0, 0}, {1, 1}}), 0.0);
  EXPECT_EQ(voronoi::polygon_area({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 1.0);  // clockwise
  const auto c = voronoi::polygon_centroid({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (Point{2, 1}));
  // Points on one line enclose no area to divide by, so there is no centroid.
  EXPECT_FALSE(voronoi::polygon_centroid({{0, 0}, {1, 1}, {2, 2}}));
}

TEST(VoronoiPolygons, WeightedCentroid) {
  const Polygon rect{{0, 0}, {4, 0}, {4, 2}, {0, 2}};
  // A constant weight must cancel out and give the plain centroid.
  const auto c = voronoi::weighted_centroid(rect, 1.0, [](double, double) { return 3.0; });
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (Point{2, 1}));
  // Weight only on the right half pulls the centre there.
  const auto right = voronoi::weighted_centroid(rect, 1.0, [](double x, double) { return x > 2 ? 1.0 : std::nan(""); });
  ASSERT_TRUE(right);
  EXPECT_EQ(*right, (Point{3, 1}));
  // A total weight of zero and a polygon of two points both give no centre.
  EXPECT_FALSE(voronoi::weighted_centroid(rect, 1.0, [](double, double) { return 0.0; }));
  EXPECT_FALSE(voronoi::weighted_centroid({{0, 0}, {1, 0}}, 1.0, [](double, double) { return 1.0; }));
}

TEST(VoronoiPolygons, ClipSegment) {
  struct Case {
    Segment in;
    std::optional<Segment> want;
  };
  // The first row crosses both sides and is trimmed to x = 0 and 10. A segment with a NaN end is
  // refused whole.
  const Case cases[] = {
      {{-5, 5, 15, 5}, Segment{0, 5, 10, 5}},
      {{2, 2, 3, 3}, Segment{2, 2, 3, 3}},
      {{-1, 1, 1, -1}, std::nullopt},    // touches only the corner
      {{11, 0, 11, 10}, std::nullopt},   // wholly outside
      {{5, 5, 5, 5 + 5e-7}, std::nullopt},  // too short
      {{std::nan(""), 0, 5, 5}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(voronoi::clip_segment(c.in.x1, c.in.y1, c.in.x2, c.in.y2, kBox), c.want)
        << c.in.x1 << "," << c.in.y1 << " " << c.in.x2 << "," << c.in.y2;
  }
}

TEST(VoronoiPolygons, ClipToRect) {
  const Polygon tri{{-5, -5}, {15, -5}, {5, 15}};
  const Polygon clipped = voronoi::clip_to_rect(tri, kBox);
  expect_cell_invariants(clipped, kBox);
  // The slanted sides cut two corners off the box, each with legs of 2.5 and 5, so the exact area
  // is 100 - 12.5 = 87.5.
  EXPECT_GT(voronoi::polygon_area(clipped), 50.0);
  EXPECT_TRUE(voronoi::clip_to_rect({{20, 20}, {30, 20}, {30, 30}}, kBox).empty());
  EXPECT_TRUE(voronoi::clip_to_rect({{1, 1}, {2, 2}}, kBox).empty());
}

TEST(VoronoiPolygons, InsetSquare) {
  const Polygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Polygon inner = voronoi::inset_polygon(square, 2);
  ASSERT_EQ(inner.size(), 4u);
  for (Point p : {Point{2, 2}, Point{8, 2}, Point{8, 8}, Point{2, 8}}) EXPECT_TRUE(has_vertex(inner, p));
  EXPECT_NEAR(voronoi::polygon_area(inner), 36.0, 1e-9);
  // At 5 the sides meet in the centre, and at 7 they have passed each other. Both must give
  // nothing, not a square turned inside out.
  EXPECT_TRUE(voronoi::inset_polygon(square, 5).empty());
  EXPECT_TRUE(voronoi::inset_polygon(square, 7).empty());
  EXPECT_EQ(voronoi::inset_polygon(square, 0), square);
  // Clockwise input shrinks too.
  const Polygon cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  EXPECT_NEAR(voronoi::polygon_area(voronoi::inset_polygon(cw, 2)), 36.0, 1e-9);
}

TEST(VoronoiPolygons, CleanPolygon) {
  struct Case {
    Polygon in;
    Polygon want;
  };
  // The first row loses a vertex 5e-7 from its neighbour and the closing copy of the first point.
  // The second has no area, and the third only 5e-11.
  const Case cases[] = {
      {{{0, 0}, {1, 0}, {1, 5e-7}, {1, 1}, {0, 0}}, {{0, 0}, {1, 0}, {1, 1}}},
      {{{0, 0}, {1, 0}, {2, 0}}, {}},
      {{{0, 0}, {1e-5, 0}, {0, 1e-5}}, {}},  // below 1e-9 in area
  };
  for (const auto& c : cases) EXPECT_EQ(voronoi::clean_polygon(c.in), c.want);
}

}  // namespace voronoi_test
