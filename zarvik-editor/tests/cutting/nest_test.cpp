/*
 * Packs parts onto a sheet with cutting::nest_objects and checks the result by independent
 * geometry. The helpers turn outlines into segments, measure the distance between them and test
 * whether a point lies inside, so the tests don't lean on the packer's own idea of a collision.
 * Outlines are read after nesting, with the new transforms applied. Other tests cover the moved
 * and left lists of the report, what may turn or move at all, and its JSON form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cutting_fixture.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/cutting/nest.h"
#include "zarvik-editor/cutting/outline.h"
#include "zarvik-editor/edit/create.h"

namespace {

using cutting_tests::Fixture;

// The inner circle runs the opposite way to the outer one, so the windings cancel and the middle
// of radius 40 counts as a hole, both for the packer and for inside().
constexpr const char* kRing =
    "M-60 0 A60 60 0 1 0 60 0 A60 60 0 1 0 -60 0 Z M-40 0 A40 40 0 1 1 40 0 A40 40 0 1 1 -40 0 Z";
constexpr const char* kLetterO = "M0 0 H60 V80 H0 Z M15 15 V65 H45 V15 Z";
constexpr const char* kLetterD = "M0 0 H30 C70 0 70 80 30 80 H0 Z M12 12 V68 H28 C52 68 52 12 28 12 Z";
constexpr const char* kBracket = "M0 0 H20 V60 H60 V80 H0 Z";
constexpr const char* kSmall = "M0 0 H10 V10 H0 Z";
// Fits a ring's counter but no gap between the parts at the top.
constexpr const char* kSquare = "M0 0 H30 V30 H0 Z";

struct Seg {
  overlay::Point a, b;
};

// Distance from p to the segment: p is projected onto the line and t is clamped to the segment's
// ends. len is the squared length; when both ends coincide, t is 0 and the result is the distance
// to that one point.
double seg_point(const Seg& s, overlay::Point p) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len = dx * dx + dy * dy;
  const double t = len > 0 ? std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len, 0.0, 1.0) : 0.0;
  return std::hypot(s.a.x + t * dx - p.x, s.a.y + t * dy - p.y);
}

// Twice the signed area of the triangle a, b, c. Its sign tells on which side of the line a-b the
// point c lies, and it is 0 when the three are in line.
double orient(overlay::Point a, overlay::Point b, overlay::Point c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Segments that cross have distance 0. Otherwise the shortest distance always involves an
// endpoint, so four point distances are enough. Collinear or merely touching segments may miss the
// crossing test, but the endpoint distances then give 0 for them.
double seg_seg(const Seg& s, const Seg& t) {
  const double o1 = orient(s.a, s.b, t.a), o2 = orient(s.a, s.b, t.b);
  const double o3 = orient(t.a, t.b, s.a), o4 = orient(t.a, t.b, s.b);
  if (((o1 > 0) != (o2 > 0)) && ((o3 > 0) != (o4 > 0))) return 0;
  return std::min({seg_point(s, t.a), seg_point(s, t.b), seg_point(t, s.a), seg_point(t, s.b)});
}

// The modulo joins the last point to the first, so rings need not repeat their start. One that
// does only adds a segment of zero length, which seg_point copes with.
std::vector<Seg> segments(const std::vector<overlay::Ring>& rings) {
  std::vector<Seg> out;
  for (const auto& r : rings)
    for (std::size_t i = 0; i < r.size(); ++i) out.push_back({r[i], r[(i + 1) % r.size()]});
  return out;
}

// Non-zero winding of the rings around p.
bool inside(const std::vector<overlay::Ring>& rings, overlay::Point p) {
  int wind = 0;
  for (const auto& r : rings)
    for (std::size_t i = 0; i < r.size(); ++i) {
      const overlay::Point a = r[i], b = r[(i + 1) % r.size()];
      // Each edge includes its lower y and excludes its upper one, so a vertex level with p is
      // counted once and not twice. Horizontal edges never count.
      if (a.y <= p.y && b.y > p.y && orient(a, b, p) > 0) ++wind;
      if (a.y > p.y && b.y <= p.y && orient(a, b, p) < 0) --wind;
    }
  return wind != 0;
}

// A document of 40 parts in five shapes, all started away from their final places. rings and
// smalls keep the ids needed to look for a square in a ring's hole; ids holds all parts in drawing
// order.
struct Mixed : Fixture {
  std::vector<std::uint64_t> ids;
  std::vector<std::uint64_t> rings, smalls;
  Mixed() {
    // Four rings fill the top row, so the first free spot that high is a counter.
    doc.width = 500, doc.height = 1400;
    // kind may be null, for shapes that no test needs to find again.
    auto add = [&](const char* d, int n, std::vector<std::uint64_t>* kind) {
      for (int i = 0; i < n; ++i) {
        const auto id = path(d);
        // Scattered start positions and a turn, so nothing starts packed.
        obj(id).transform = {1, 0, 0, 1, 100.0 + 13 * ids.size(), 900.0 - 7 * ids.size()};
        ids.push_back(id);
        if (kind) kind->push_back(id);
      }
    };
    add(kRing, 4, &rings);
    add(kLetterO, 8, nullptr);
    add(kLetterD, 4, nullptr);
    add(kBracket, 8, nullptr);
    add(kSquare, 16, &smalls);
  }
  std::vector<overlay::Ring> outline(std::uint64_t id) { return cutting::object_outline(*ed.find(id)); }
};

TEST(cutting_nest, MixedPartsKeepTheGapStayOnTheSheetAndFillHoles) {
  Mixed f;
  const double gap = 3;
  // The arguments after the gap allow rotation and ask to keep clear of objects that are not being
  // nested. The empty id list means all parts.
  const cutting::NestReport report = cutting::nest_objects(f.doc, {}, gap, true, false);
  EXPECT_EQ(report.moved.size(), f.ids.size());
  EXPECT_TRUE(report.left.empty());

  // All outlines are collected first, since each is compared with every later one.
  std::vector<std::vector<overlay::Ring>> outlines;
  for (auto id : f.ids) outlines.push_back(f.outline(id));
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    for (const auto& ring : outlines[i])
      for (const auto& p : ring) {
        // The limit of 0.1 px is just under the hairline margin of 0.102 px that the gap-zero test
        // expects, which leaves room for rounding.
        ASSERT_GE(p.x, 0.1);
        ASSERT_LE(p.x, f.doc.width - 0.1);
        ASSERT_GE(p.y, 0.1);
        ASSERT_LE(p.y, f.doc.height - 0.1);
      }
    const auto si = segments(outlines[i]);
    for (std::size_t j = i + 1; j < outlines.size(); ++j) {
      // Distance between edges can't show that one part lies wholly within another, so a point of
      // each is tested against the other. One point will do because the distance check below rules
      // out crossing edges. A part in a ring's hole passes, as the winding there is 0.
      EXPECT_FALSE(inside(outlines[j], outlines[i][0][0])) << i << " in " << j;
      EXPECT_FALSE(inside(outlines[i], outlines[j][0][0])) << j << " in " << i;
      double d = INFINITY;
      for (const Seg& s : si)
        for (const Seg& t : segments(outlines[j])) d = std::min(d, seg_seg(s, t));
      EXPECT_GE(d, gap) << i << " and " << j;
    }
  }

  // A square sits inside a ring's counter.
  bool in_hole = false;
  for (auto ring : f.rings) {
    // The ring is drawn around its own origin, so the translation in its transform is its centre
    // on the page, however it has been turned.
    const auto& t = f.ed.find(ring)->transform;
    for (auto small : f.smalls) {
      const auto& s = f.ed.find(small)->transform;
      // The square starts at its corner, so its centre (15, 15) must go through the full
      // transform; a turn would otherwise put it elsewhere.
      const curve::Point c = curve::Affine{s[0], s[1], s[2], s[3], s[4], s[5]} * curve::Point{15, 15};
      // 40 is the radius of the hole. No other part can hold the centre of a square so close to a
      // ring's centre, as the gap check above has passed.
      if (std::hypot(c.x - t[4], c.y - t[5]) < 40) in_hole = true;
    }
  }
  EXPECT_TRUE(in_hole);
}

TEST(cutting_nest, WithoutRotationEveryChangeIsATranslation) {
  Mixed f;
  std::vector<model::Transform> before;
  for (auto id : f.ids) before.push_back(f.ed.find(id)->transform);
  const auto report = cutting::nest_objects(f.doc, {}, 3, false, false);
  EXPECT_EQ(report.moved.size(), f.ids.size());
  for (std::size_t i = 0; i < f.ids.size(); ++i) {
    const auto& t = f.ed.find(f.ids[i])->transform;
    // The first four entries hold scale and rotation. They must match exactly, with no tolerance,
    // because only the last two may be written.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t[k], before[i][k]);
  }
}

TEST(cutting_nest, LongPartLiesFlatAndGapZeroStillLeavesAHairline) {
  Fixture f;
  const auto upright = f.path("M0 0 H20 V200 H0 Z");
  // Without a stroke the outline is the bare 20 x 200 path, so the box can be compared with exact
  // sizes.
  f.obj(upright).style.stroke.reset();
  cutting::nest_objects(f.doc, {}, 0, true, false);
  const auto outline = cutting::object_outline(*f.ed.find(upright));
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const auto& p : outline[0]) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  // The part is taller than wide, and with rotation allowed it must end up with its long side
  // across the sheet.
  EXPECT_NEAR(x1 - x0, 200, 1e-6);
  EXPECT_NEAR(y1 - y0, 20, 1e-6);
  // The grown outline lies within a row and a margin of the corner.
  EXPECT_GE(x0, 0.102 - 1e-9);
  EXPECT_LT(x0, 0.102 + 0.5);
  EXPECT_GE(y0, 0.102 - 1e-9);
  EXPECT_LT(y0, 0.102 + 0.5);

  // Two squares at gap 0 never touch.
  Fixture g;
  std::vector<std::uint64_t> squares = {g.path(kSmall), g.path(kSmall), g.path(kSmall)};
  for (auto id : squares) g.obj(id).style.stroke.reset();
  cutting::nest_objects(g.doc, {}, 0, false, false);
  std::vector<double> xs;
  // Rotation is off and the squares start at (0, 0), so the translation is the left edge of each.
  for (auto id : squares) xs.push_back(g.ed.find(id)->transform[4]);
  std::sort(xs.begin(), xs.end());
  // Subtracting the width of 10 leaves the free space between neighbours, which must be at least
  // the hairline even though the gap asked for is 0.
  EXPECT_GE(xs[1] - xs[0] - 10, 0.102 - 1e-9);
  EXPECT_LT(xs[1] - xs[0] - 10, 0.102 + 0.5);
}

TEST(cutting_nest, RectanglesPackAtLeastAsShortAsRowsOfTheirBoxes) {
  // Sixty panels of a few sizes on a 24 x 12 in sheet at a gap of 3: placed
  // one by one, largest first, they used 10 % more length than rows of
  // their boxes, tallest first, do.
  Fixture f;
  f.doc.width = 24 * 96, f.doc.height = 12 * 96;
  const double gap = 3;
  std::vector<std::uint64_t> ids;
  struct Box {
    double w, h;
  };
  std::vector<Box> sizes;
  for (int i = 0; i < 60; ++i) {
    // The two remainders step through different cycles, so the sizes vary but are the same on
    // every run. For i = 2 they give 60 + 74 = 134 and 40 + 106 = 146.
    const double w = 60 + (i * 37) % 140, h = 40 + (i * 53) % 110;
    ids.push_back(f.path("M0 0 H" + std::to_string(w) + " V" + std::to_string(h) + " H0 Z"));
    f.obj(ids.back()).style.stroke.reset();
    f.obj(ids.back()).transform = {1, 0, 0, 1, 2000, 900};
    // Each box is stored lying flat, as the comparison rows would place it: 134 x 146 is kept as w
    // 146, h 134.
    sizes.push_back({std::max(w, h), std::min(w, h)});
  }
  const auto report = cutting::nest_objects(f.doc, {}, gap, true, false);
  EXPECT_EQ(report.moved.size(), ids.size());
  EXPECT_TRUE(report.left.empty());

  // Rows of the boxes, long side flat, tallest first, each on the first row
  // with room: the length they take.
  std::stable_sort(sizes.begin(), sizes.end(), [](const Box& a, const Box& b) { return a.h > b.h; });
  struct Row {
    double h, x;
  };
  std::vector<Row> rows;
  for (const Box& b : sizes) {
    // x already includes the gap after the previous box, so only the box's own width has to fit.
    // As boxes come tallest first, a row opened earlier is never too low for a later one.
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.x + b.w <= f.doc.width && b.h <= r.h; });
    if (it == rows.end()) rows.push_back({b.h, 0}), it = rows.end() - 1;
    it->x += b.w + gap;
  }
  // Starting at -gap cancels the one gap too many: rows of 100 and 80 give -3 + 103 + 83 = 183,
  // which is 100 + 3 + 80.
  double rows_length = -gap;
  for (const Row& r : rows) rows_length += r.h + gap;

  // The length used is the lowest point of any outline, since the sheet is filled from y = 0
  // downwards.
  double used = 0;
  std::vector<std::vector<overlay::Ring>> outlines;
  for (auto id : ids) {
    outlines.push_back(cutting::object_outline(*f.ed.find(id)));
    for (const auto& ring : outlines.back())
      for (const auto& p : ring) {
        ASSERT_GE(p.x, 0);
        ASSERT_LE(p.x, f.doc.width);
        ASSERT_GE(p.y, 0);
        ASSERT_LE(p.y, f.doc.height);
        used = std::max(used, p.y);
      }
  }
  // A short layout proves nothing if parts overlap, so the gap is checked for every pair here as
  // well.
  for (std::size_t i = 0; i < outlines.size(); ++i)
    for (std::size_t j = i + 1; j < outlines.size(); ++j) {
      EXPECT_FALSE(inside(outlines[j], outlines[i][0][0])) << i << " in " << j;
      double d = INFINITY;
      for (const Seg& s : segments(outlines[i]))
        for (const Seg& t : segments(outlines[j])) d = std::min(d, seg_seg(s, t));
      EXPECT_GE(d, gap) << i << " and " << j;
    }
  // Within the margin the packer keeps from the sheet's edge (the gap) and
  // the hairline it adds to each gap.
  EXPECT_LE(used, rows_length + gap + 1) << "rows of boxes take " << rows_length;
}

TEST(cutting_nest, ReportsLockedEmptyAndUnfitUnits) {
  struct Row {
    const char* what;
    double width, height;
    bool lock_object, lock_layer, empty_path;
    std::string reason;
  };
  // Each row names the reason expected for the 40 px part. A path with no outline is called empty
  // even if it is also locked, so that check has to win.
  const std::vector<Row> rows = {
      {"locked object", 500, 500, true, false, false, "locked"},
      {"locked layer", 500, 500, false, true, false, "locked"},
      {"outline-less beats locked", 500, 500, true, false, true, "empty"},
      {"sheet too narrow", 0.15, 500, false, false, false, "no_fit"},
      {"part larger than the sheet", 30, 30, false, false, false, "no_fit"},
  };
  for (const Row& r : rows) {
    Fixture f;
    f.doc.width = r.width, f.doc.height = r.height;
    const auto free_part = f.path(kSmall);
    const auto id = r.empty_path ? edit::create_path(f.doc) : f.path("M0 0 H40 V40 H0 Z");
    f.obj(id).name = "Part <1>";
    f.obj(id).locked = r.lock_object;
    f.layer_of(id).locked = r.lock_layer;
    const auto report = cutting::nest_objects(f.doc, {}, 3, true, false);
    // The part's own entry comes first: locked and empty units are set aside before any placing.
    ASSERT_FALSE(report.left.empty()) << r.what;
    EXPECT_EQ(report.left[0].reason, r.reason) << r.what;
    EXPECT_EQ(report.left[0].name, "Part <1>") << r.what;
    EXPECT_EQ(report.left[0].ids, std::vector<std::uint64_t>{id}) << r.what;
    // The sheet 0.15 px wide is the only one too narrow for the 10 px square as well, so there
    // both parts are left over. In the other rows the square is placed and the report has a single
    // entry.
    const bool small_fits = r.width > 20;
    EXPECT_EQ(report.moved, small_fits ? std::vector<std::uint64_t>{free_part} : std::vector<std::uint64_t>{}) << r.what;
    EXPECT_EQ(report.left.size(), small_fits ? 1u : 2u) << r.what;
  }
}

TEST(cutting_nest, LockedAndKeptClearObjectsArePackedAround) {
  struct Row {
    bool keep_clear;
    bool overlaps;
  };
  // The square at the origin is not selected, so it must not move in either case. With keep_clear
  // the part is packed around it; without, the part goes to the free corner as if the square
  // weren't there and lands on top of it.
  for (const Row& r : std::vector<Row>{{true, false}, {false, true}}) {
    Fixture f;
    const auto fixed = f.path("M0 0 H100 V100 H0 Z");
    const auto part = f.path(kSmall);
    f.obj(part).transform = {1, 0, 0, 1, 300, 300};
    const auto report = cutting::nest_objects(f.doc, {part}, 2, false, r.keep_clear);
    EXPECT_EQ(report.moved, std::vector<std::uint64_t>{part});
    const auto& t = f.ed.find(part)->transform;
    EXPECT_EQ(t[4] < 100 && t[5] < 100, r.overlaps);
    EXPECT_EQ(f.ed.find(fixed)->transform, model::kIdentity);
  }
}

TEST(cutting_nest, GroupLayersMoveAsOneAndHiddenObjectsStay) {
  Fixture f;
  const auto a = f.path(kSmall), b = f.path(kSmall), hidden = f.path(kSmall);
  // a and b into one group layer, b 50 px right of a.
  model::Layer group;
  // Taking the id from next_id and moving the counter on keeps it unique in the document.
  group.id = f.doc.next_id++;
  group.name = "Pair";
  group.is_group = true;
  for (auto id : {a, b}) {
    model::Layer& own = f.layer_of(id);
    group.objects.push_back(own.objects.front());
    // The objects were copied into the group, so their old layers must be emptied, or each id
    // would be in the document twice.
    own.objects.clear();
  }
  group.objects[0].transform = {1, 0, 0, 1, 200, 200};
  group.objects[1].transform = {1, 0, 0, 1, 250, 200};
  f.doc.layers.push_back(std::move(group));
  f.obj(hidden).visible = false;
  f.obj(hidden).transform = {1, 0, 0, 1, 300, 300};
  const auto report = cutting::nest_objects(f.doc, {}, 3, false, false);
  EXPECT_EQ(report.moved, (std::vector<std::uint64_t>{a, b}));
  // The 50 px between the two shows that one shift was applied to the whole group, while the next
  // check shows that the group did move to the edge.
  EXPECT_EQ(f.ed.find(b)->transform[4] - f.ed.find(a)->transform[4], 50);
  EXPECT_LT(f.ed.find(a)->transform[4], 10);
  EXPECT_EQ(f.ed.find(hidden)->transform[4], 300);

  // Only hidden objects selected: nothing gathered.
  const auto none = cutting::nest_objects(f.doc, {hidden}, 3, false, false);
  EXPECT_TRUE(none.moved.empty());
  EXPECT_TRUE(none.left.empty());
  EXPECT_EQ(cutting::nest_report_json(none), R"({"moved":[],"left":[]})");
}

TEST(cutting_nest, ReportCrossesAsJson) {
  // The quotes in the name must come out escaped, or the JSON would break.
  cutting::NestReport r{{3, 4}, {{{7}, "A \"B\"", "no_fit"}}};
  EXPECT_EQ(cutting::nest_report_json(r), R"({"moved":[3,4],"left":[{"ids":[7],"name":"A \"B\"","reason":"no_fit"}]})");
}

}  // namespace
