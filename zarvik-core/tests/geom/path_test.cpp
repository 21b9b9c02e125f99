/*
 * Checks the conversions between the anchor model, SVG path text and curve::BezPath, and then the
 * turning of nested subpaths. Anchors go out through to_svg_data and to_bezpath, and come back
 * through from_bezpath, which is fed either parsed text or paths built by hand. Every expected
 * value is built from anchors made by at or square_sub, and the tests share no state. PrintTo sits
 * in namespace model because GoogleTest finds it by argument-dependent lookup on VectorPath. The
 * orientation test looks at winding numbers at sample points, so it does not depend on which way a
 * given subpath ends up running.
 */
#include "zarvik-core/geom/path.h"

#include "zarvik-core/model/color.h"
#include "zarvik-core/svg/svgpath.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace path_test {

using model::Anchor;
using model::Point;
using model::SubPath;
using model::VectorPath;

Anchor at(double x, double y) { return Anchor{{x, y}, {}, {}}; }

}  // namespace path_test

namespace model {
// Failures print the path's text rather than its bytes.
void PrintTo(const VectorPath& p, std::ostream* os) {
  *os << path::to_svg_data(p);
  // Empty subpaths add no text of their own, so without these flags two paths that differ only in
  // them would print alike in a failure.
  for (const auto& s : p.subpaths) *os << (s.closed ? " [closed]" : " [open]");
}
}  // namespace model

namespace path_test {

curve::BezPath parse(const char* text) {
  auto r = svgpath::parse(text);
  // A bad text is recorded as a failure without stopping the test, and the empty path returned
  // below lets the remaining cases run without dereferencing a failed result.
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? *r : curve::BezPath{};
}

TEST(Path, ToSvgData) {
  Anchor curve_start = at(0, 0);
  curve_start.handle_out = Point{1, 2};
  Anchor curve_end = at(4, 0);
  curve_end.handle_in = Point{3, 2};
  Anchor last_out = at(10, 0);
  last_out.handle_out = Point{10, 5};
  // A closed subpath of several anchors spells out its closing segment before the Z: the
  // triangle-free case (0,0), (5,0) gives "L5,0 L0,0 Z". A lone closed anchor has no segment to
  // draw and gets only the Z. A segment becomes a C as soon as one of its ends has a handle facing
  // it.
  struct Case {
    VectorPath path;
    const char* text;
  } cases[] = {
      {{{SubPath{{at(0, 0), at(1, 0), at(1, 1), at(0, 1)}, true}}}, "M0,0 L1,0 L1,1 L0,1 L0,0 Z"},
      {{{SubPath{{curve_start, curve_end}, false}}}, "M0,0 C1,2 3,2 4,0"},
      {{{SubPath{{at(2, 3)}, false}}}, "M2,3"},
      {{{SubPath{{at(2, 3)}, true}}}, "M2,3 Z"},
      {{{SubPath{{at(0, 0), at(5, 0)}, true}}}, "M0,0 L5,0 L0,0 Z"},
      // Closing curve: the first anchor has no handle_in, so its point stands in.
      {{{SubPath{{at(0, 0), last_out}, true}}}, "M0,0 L10,0 C10,5 0,0 0,0 Z"},
      {{{SubPath{{}, true}, SubPath{{}, false}}}, ""},
      {{{SubPath{{at(0.0000001, -0.0)}, false}, SubPath{{at(-1.5, 10)}, false}}}, "M0.0000001,-0 M-1.5,10"},
  };
  for (const Case& c : cases) EXPECT_EQ(path::to_svg_data(c.path), c.text);
}

TEST(Path, QueriesAndColour) {
  // Subpaths without anchors do not make a path non-empty, whether they are closed or not.
  VectorPath empty{{SubPath{{}, true}, SubPath{}}};
  EXPECT_TRUE(path::is_empty(empty));
  EXPECT_TRUE(path::is_empty(VectorPath{}));
  VectorPath two{{SubPath{{at(0, 0)}, false}, SubPath{}, SubPath{{at(1, 1), at(2, 2)}, true}}};
  EXPECT_FALSE(path::is_empty(two));
  // The empty middle subpath adds nothing: 1 + 0 + 2 = 3.
  EXPECT_EQ(path::anchor_count(two), 3u);
  // The fourth component does not reach the text, neither at 0 nor at 255. Single-digit values are
  // padded, so 10 becomes 0a.
  EXPECT_EQ(model::to_hex(model::Color{0, 10, 255, 0}), "#000aff");
  EXPECT_EQ(model::to_hex(model::Color{255, 255, 255, 255}), "#ffffff");
}

TEST(Path, FromBezPath) {
  // The first two rows bracket the distance at which a closing anchor merges into the first:
  // 0.0000005 merges and 0.000002 stays separate. In the last row the second Z finds its subpath
  // already closed and adds nothing.
  struct Case {
    const char* text;
    VectorPath expected;
  } cases[] = {
      {"M0,0 L0.0000005,0 Z", {{SubPath{{at(0, 0)}, true}}}},
      {"M0,0 L0.000002,0 Z", {{SubPath{{at(0, 0), at(0.000002, 0)}, true}}}},
      {"M0,0 M1,1 L2,2", {{SubPath{{at(0, 0)}, false}, SubPath{{at(1, 1), at(2, 2)}, false}}}},
      {"M1,1 Z Z", {{SubPath{{at(1, 1)}, true}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(path::from_bezpath(parse(c.text)), c.expected) << c.text;

  // Leading elements and those after a close have no subpath to join.
  curve::BezPath stray;
  stray.line_to({3, 3});
  stray.close_path();
  stray.move_to({0, 0});
  stray.line_to({1, 0});
  stray.close_path();
  // The close above ended the only subpath, so this line, the curve and the second close are all
  // dropped instead of starting a new subpath at the old start point.
  stray.line_to({5, 5});
  stray.curve_to({1, 1}, {2, 2}, {3, 3});
  stray.close_path();
  EXPECT_EQ(path::from_bezpath(stray), (VectorPath{{SubPath{{at(0, 0), at(1, 0)}, true}}}));

  // Quads are raised to cubics with the double nearest 2/3.
  auto q = path::from_bezpath(parse("M0,0 Q3,3 6,0"));
  ASSERT_EQ(q.subpaths.size(), 1u);
  const auto& a = q.subpaths[0].anchors;
  ASSERT_EQ(a.size(), 2u);
  // Each control lies two thirds of the way from its end to the quad's control (3,3): 0 + 2/3 * 3
  // = 2 here, and 6 + 2/3 * (3 - 6) = 4 for the incoming handle. The comparison is exact, so the
  // rounding of that factor matters.
  EXPECT_EQ(a[0].handle_out, (Point{2, 2}));
  EXPECT_EQ(a[1].handle_in, (Point{4, 2}));
  EXPECT_FALSE(a[1].handle_out);

  // The merged closing anchor hands its handle_in to the first, absent too.
  Anchor first = at(0, 0);
  first.handle_in = Point{-1, -1};
  first.handle_out = Point{1, 1};
  curve::BezPath closing;
  closing.move_to({0, 0});
  closing.curve_to({1, 1}, {5, 5}, {5, 0});
  // This line lands on the start point, so its end anchor is the one that merges. A straight line
  // brings no handle, which leaves the first anchor without a handle_in while its handle_out from
  // the curve is kept.
  closing.line_to({0, 0});
  closing.close_path();
  auto merged = path::from_bezpath(closing);
  ASSERT_EQ(merged.subpaths[0].anchors.size(), 2u);
  EXPECT_FALSE(merged.subpaths[0].anchors[0].handle_in);
  EXPECT_EQ(merged.subpaths[0].anchors[0].handle_out, (Point{1, 1}));
}

TEST(Path, ThereAndBack) {
  Anchor smooth = at(10, 0);
  smooth.handle_in = Point{8, -3};
  smooth.handle_out = Point{12, 3};
  Anchor first = at(0, 0);
  first.handle_in = Point{-2, 2};
  first.handle_out = Point{2, -1};
  Anchor last = at(5, 10);
  last.handle_in = Point{6, 9};
  last.handle_out = Point{3, 11};
  VectorPath path{{SubPath{{first, smooth, last}, true}, SubPath{{at(20, 20), at(30, 20)}, false},
                   SubPath{{at(7, 7)}, true}}};
  // Exact equality works because every curved segment here has a handle at both ends and every
  // straight one has none. The closing curve of the first subpath runs through (3,11) and (-2,2),
  // and the merge must give that last control back to the first anchor.
  EXPECT_EQ(path::from_bezpath(path::to_bezpath(path)), path);

  // A curve with only one handle comes back with the other on its anchor.
  Anchor only_out = at(0, 0);
  only_out.handle_out = Point{1, 1};
  VectorPath half{{SubPath{{only_out, at(4, 0)}, false}}};
  auto back = path::from_bezpath(path::to_bezpath(half));
  // A cubic needs two controls, so the missing one is written as the end point (4,0). Coming back
  // it is an explicit handle, which means the round trip keeps the shape but not the absence.
  EXPECT_EQ(back.subpaths[0].anchors[1].handle_in, (Point{4, 0}));
}

// A square subpath, drawn one way round or the other.
model::SubPath square_sub(double x, double y, double side, bool reversed = false) {
  std::vector<model::Point> pts{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  // Reversing keeps the same four corners but starts from the last one and flips the sign of the
  // winding.
  if (reversed) std::reverse(pts.begin(), pts.end());
  model::SubPath sub;
  sub.closed = true;
  for (auto p : pts) sub.anchors.push_back({p, std::nullopt, std::nullopt});
  return sub;
}

// After the turning, filling by the non-zero rule leaves open what the
// even-odd rule would.
TEST(Path, OrientEvenOdd) {
  // Points in filled must have a non-zero winding number after the turning and points in open must
  // have zero. For a ring, outline and hole run opposite ways, so at (5,5) they cancel: 1 - 1 = 0.
  // Three deep, (7,7) is inside two squares and cancels, while (15,15) is inside three and keeps
  // one turn.
  struct Row {
    const char* what;
    std::vector<model::SubPath> subs;
    std::vector<curve::Point> filled, open;
  };
  std::vector<Row> rows = {
      {"a ring drawn one way round", {square_sub(0, 0, 10), square_sub(2, 2, 6)}, {{1, 1}}, {{5, 5}}},
      {"a ring already drawn both ways", {square_sub(0, 0, 10), square_sub(2, 2, 6, true)}, {{1, 1}}, {{5, 5}}},
      {"the hole first", {square_sub(2, 2, 6), square_sub(0, 0, 10)}, {{1, 1}}, {{5, 5}}},
      {"three deep", {square_sub(0, 0, 30), square_sub(5, 5, 20), square_sub(10, 10, 10)}, {{1, 1}, {15, 15}}, {{7, 7}}},
      {"side by side", {square_sub(0, 0, 10), square_sub(20, 0, 10, true)}, {{5, 5}, {25, 5}}, {{15, 5}}},
  };
  // Twenty thousand rings in a row, every hole drawn the same way as its
  // ring: each hole opens, however long the row.
  Row row{"a long row of rings", {}, {}, {}};
  // Rings are 10 wide and start 20 apart, so neighbours never touch and each hole lies in its own
  // ring alone.
  for (int i = 0; i < 20000; ++i) {
    row.subs.push_back(square_sub(i * 20.0, 0, 10));
    row.subs.push_back(square_sub(i * 20.0 + 2, 2, 6));
  }
  // The samples take the first and last ring, and for the holes one from the middle as well, so an
  // error that grows along the row would show.
  row.filled = {{1, 1}, {19999 * 20.0 + 1, 1}};
  row.open = {{5, 5}, {19999 * 20.0 + 5, 5}, {10000 * 20.0 + 5, 5}};
  rows.push_back(std::move(row));
  for (Row& r : rows) {
    // The subpaths are turned in place, so the path for the winding test has to be built after
    // this call.
    path::orient_even_odd(r.subs);
    const curve::BezPath bez = path::to_bezpath(model::VectorPath{r.subs});
    // Only zero or non-zero is checked, since either direction is right for the outermost square.
    for (auto p : r.filled) EXPECT_NE(curve::winding(bez, p), 0) << r.what << " at " << p.x << "," << p.y;
    for (auto p : r.open) EXPECT_EQ(curve::winding(bez, p), 0) << r.what << " at " << p.x << "," << p.y;
  }
}

}  // namespace path_test
