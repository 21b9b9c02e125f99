/*
 * Checks that loose segments are joined into polylines where their ends are equal, and that
 * polylines are written as path text with matching counts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "zarvik-trace/points/points.h"

namespace {

using points::Point;
using points::Polyline;
using voronoi::Segment;

TEST(ChainSegments, WalksFromOddVerticesFirst) {
  const Point A{0, 0}, B{1, 0}, C{2, 0}, J{5, 5};
  const double off = std::nextafter(1.0, 2.0);  // one bit away from B's x
  struct Row {
    const char* name;
    std::vector<Segment> segs;
    std::vector<Polyline> expected;
  };
  auto seg = [](Point a, Point b) { return Segment{a.x, a.y, b.x, b.y}; };
  // A walk starts at a point with an odd number of segments, so C, B, A begins at C although B is
  // given first. The triangle has no such point and returns to its start.
  const std::vector<Row> rows = {
      {"none", {}, {}},
      {"one", {seg(A, B)}, {{A, B}}},
      {"reached from its far end", {seg(B, C), seg(A, B)}, {{C, B, A}}},
      {"closed triangle", {seg(A, B), seg(B, J), seg(J, A)}, {{A, B, J, A}}},
      {"junction in the middle", {seg(A, J), seg(J, B), seg(J, C)}, {{A, J, B}, {J, C}}},
      {"junction first", {seg(J, A), seg(J, B), seg(J, C)}, {{J, A}, {J, B}, {J, C}}},
      {"ends a bit apart", {seg(A, B), Segment{off, 0, C.x, C.y}}, {{A, B}, {{off, 0}, C}}},
  };
  for (const Row& row : rows) EXPECT_EQ(points::chain_segments(row.segs), row.expected) << row.name;
}

TEST(ChainSegments, WrittenAsMovesAndLines) {
  halftone::StrokePath rec;
  points::write_polylines({{{10, 20}, {30.5, 40.25}}, {{1, 1}}, {{0, 0}, {1, 0}, {1, 1}}}, rec);
  // The single-point polyline is dropped from the text and from both counts: 2 + 3 = 5 nodes.
  EXPECT_EQ(rec.d, "M10.00 20.00L30.50 40.25M0.00 0.00L1.00 0.00L1.00 1.00");
  EXPECT_EQ(rec.strokes, 2u);
  EXPECT_EQ(rec.nodes, 5u);
}

}  // namespace
