/*
 * Tests a toolpath from the placing of single points to its written forms. Small documents of
 * squares are built into pen-up travel and pen-down contours, whose geometry, units, tool changes,
 * roles and limits are checked. The JSON form is compared as text, while the packed form is read
 * back by its byte layout. The ordering tests run the fast method and the naive scan on equal
 * copies of seeded random paths and demand the same sequence, ties included.
 */
#include "zarvik-plot/toolpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "plot_fixtures.h"
#include "zarvik-core/json/json.h"

namespace {

using plot_fixtures::doc_with;
using plot_fixtures::square;
using toolpath::Pen;
using toolpath::Point;
using zarvik_plot::PlotOptions;
using zarvik_plot::Rotate;

// An inch is 25.4 mm and 96 pixels, so ten millimetres are about 37.8 pixels.
constexpr double kPxToMm = 25.4 / 96;
constexpr double kTenMm = 10 / kPxToMm;

PlotOptions mm_options() {
  PlotOptions o;
  o.scale = kPxToMm;
  o.flip_y = false;
  return o;
}

TEST(Placement, FlipsAndQuarterTurns) {
  struct Row {
    bool fx, fy;
    Rotate r;
    Point in, out;
  };
  // The page is 1000 by 800. A cw90 turn maps (x, y) to (y, 1000 - x), so the turned page is 800
  // wide. Both flips together equal a half turn, which is why the last row gives the same point as
  // cw270.
  const Row rows[] = {
      {false, false, Rotate::none, {10, 20}, {10, 20}},
      {false, true, Rotate::none, {10, 0}, {10, 800}},
      {true, false, Rotate::none, {10, 20}, {990, 20}},
      {false, false, Rotate::cw90, {0, 0}, {0, 1000}},
      {false, false, Rotate::cw90, {1000, 800}, {800, 0}},
      {false, false, Rotate::cw180, {10, 20}, {990, 780}},
      {false, false, Rotate::cw270, {10, 20}, {780, 10}},
      {true, true, Rotate::cw90, {10, 20}, {780, 10}},
  };
  for (const Row& r : rows) {
    const toolpath::Placement pl{r.fx, r.fy, r.r, 1, 0, 0, 1000, 800};
    EXPECT_EQ(toolpath::place_point(pl, r.in), r.out) << r.in.x << "," << r.in.y;
  }
  // The offset is added after scaling: y = 0 flips to 800, halves to 400 and moves by 4 to 404.
  const toolpath::Placement scaled{false, true, Rotate::none, 0.5, 3, 4, 1000, 800};
  EXPECT_EQ(toolpath::place_point(scaled, {0, 0}), (Point{3, 404}));
}

TEST(Build, TenMillimetreSquare) {
  struct Row {
    double blade, overcut;
    std::size_t points;
  };
  // A plain square has five points because the first corner is repeated to close it. The blade
  // offset raises the count to 25, and the overcut adds one more point, which ends 1 mm away from
  // the start.
  for (const Row& r : {Row{0, 0, 5}, Row{0.25, 0, 25}, Row{0.25, 1, 26}}) {
    PlotOptions o = mm_options();
    o.blade_offset = r.blade;
    o.overcut = r.overcut;
    const auto t = toolpath::build_toolpath(doc_with({square(1, 0, 0, kTenMm)}), o);
    ASSERT_EQ(t.segments.size(), 2u);
    EXPECT_EQ(t.segments[0].pen, Pen::up);
    EXPECT_EQ(t.segments[0].points.front(), (Point{0, 0}));
    ASSERT_EQ(t.segments[1].points.size(), r.points);
    const auto& p = t.segments[1].points;
    if (r.overcut == 0) {
      EXPECT_EQ(p.front(), p.back());
    } else {
      const Point d = p.back() - p.front();
      EXPECT_NEAR(std::hypot(d.x, d.y), 1, 1e-9);
    }
  }
}

TEST(Build, InchJobIsTheMillimetreJobOver25_4) {
  PlotOptions mm = mm_options();
  mm.blade_offset = 0.25;
  mm.overcut = 1;
  mm.prompt_tool_change = true;
  // The copy keeps blade_offset 0.25 and overcut 1, so both stay in millimetres in an inch job.
  // The builder has to convert them, or the points would not be the millimetre ones divided by
  // 25.4.
  PlotOptions inch = mm;
  inch.units = zarvik_plot::Units::inch;
  inch.scale = 1.0 / 96;
  auto pen = square(2, 300, 300, 50);
  pen.plot = model::ObjectPlot{model::Role::Draw};
  const auto doc = doc_with({square(1, 40, 40, 100), pen, square(3, 10, 500, 20)});
  const auto a = toolpath::build_toolpath(doc, mm);
  const auto b = toolpath::build_toolpath(doc, inch);
  ASSERT_EQ(a.segments.size(), b.segments.size());
  // Makes sure the comparison covers a tool change, whose park distance must be converted as well.
  bool saw_change = false;
  for (std::size_t i = 0; i < a.segments.size(); ++i) {
    saw_change = saw_change || a.segments[i].tool_change.has_value();
    ASSERT_EQ(a.segments[i].points.size(), b.segments[i].points.size());
    for (std::size_t j = 0; j < a.segments[i].points.size(); ++j) {
      EXPECT_NEAR(a.segments[i].points[j].x / 25.4, b.segments[i].points[j].x, 1e-12);
      EXPECT_NEAR(a.segments[i].points[j].y / 25.4, b.segments[i].points[j].y, 1e-12);
    }
  }
  EXPECT_TRUE(saw_change);
}

TEST(Build, TinyOrInvalidTolerancesComplete) {
  // NaN makes every ordered comparison false, so a test such as tol <= 0 does not catch it. All
  // four values must still give one travel and one contour.
  for (double tol : {0.0, -1.0, 1e-300, double(NAN)}) {
    PlotOptions o = mm_options();
    o.tolerance = tol;
    const auto t = toolpath::build_toolpath(doc_with({square(1, 0, 0, 10)}), o);
    EXPECT_EQ(t.segments.size(), 2u);
  }
}

TEST(Build, ToolChangesOnAMachineWithoutHeads) {
  PlotOptions o = mm_options();
  o.profile_id = "skycut-c";
  o.prompt_tool_change = true;
  auto red = square(1, 0, 0, 10);
  red.plot = model::ObjectPlot{model::Role::Draw};
  red.style.stroke = model::Stroke{model::Color{255, 0, 0, 255}};
  model::Document doc = doc_with({red, square(2, 100, 100, 10)});
  const auto t = toolpath::build_toolpath(doc, o);
  ASSERT_EQ(t.tools.size(), 2u);
  EXPECT_EQ(t.tools[0].label, "Blade");  // last object first
  EXPECT_EQ(t.tools[1].label, "Pen");
  EXPECT_EQ(t.tools[1].color, "#ff0000");
  int changes = 0;
  // The maxima run over travel as well as contours. The tool change parks beyond the artwork in
  // both directions, so its last point must hold both of them.
  double mx = -INFINITY, my = -INFINITY;
  for (const auto& s : t.segments)
    for (const Point& p : s.points) mx = std::fmax(mx, p.x), my = std::fmax(my, p.y);
  for (const auto& s : t.segments) {
    if (!s.tool_change) continue;
    ++changes;
    EXPECT_EQ(s.points.back(), (Point{mx, my}));
  }
  EXPECT_EQ(changes, 1);
  // the park point is 30 mm beyond the artwork
  double ax = -INFINITY;
  // Only pen-down points count as artwork; with travel included, ax would equal mx and the park
  // distance would vanish.
  for (const auto& s : t.segments)
    if (s.pen == Pen::down)
      for (const Point& p : s.points) ax = std::fmax(ax, p.x);
  EXPECT_NEAR(mx, ax + 30, 1e-12);
}

TEST(Build, HeadsModeDrawsBeforeCutting) {
  PlotOptions o = mm_options();
  o.profile_id = "skycut-d";
  auto pen = square(2, 300, 300, 50);
  pen.plot = model::ObjectPlot{model::Role::Draw};
  const auto t = toolpath::build_toolpath(doc_with({square(1, 0, 0, 10), pen, square(3, 9, 9, 9)}), o);
  // Travel carries no attrs, so this collects one role for each contour. The drawn square is
  // second in the document yet comes first here.
  std::vector<model::Role> roles;
  for (const auto& s : t.segments)
    if (s.attrs) roles.push_back(s.attrs->role);
  EXPECT_EQ(roles, (std::vector{model::Role::Draw, model::Role::Cut, model::Role::Cut}));
}

TEST(Build, RolesPassesAndClamping) {
  PlotOptions o = mm_options();
  o.profile_id = "skycut-c";
  o.force = 200;
  auto many = square(1, 0, 0, 10);
  // The last field is the number of passes. 25 is cut down to ten, and a pass is one travel and
  // one contour, so 10 x 2 = 20 segments. The object sets no force, so the 200 from the options
  // applies and is lowered to 160.
  many.plot = model::ObjectPlot{model::Role::Cut, std::nullopt, std::nullopt, std::nullopt, 25};
  auto ignored = square(2, 0, 0, 10);
  ignored.plot = model::ObjectPlot{model::Role::Ignore};
  const auto t = toolpath::build_toolpath(doc_with({many, ignored}), o);
  ASSERT_EQ(t.segments.size(), 20u);  // ten passes, the ignored object nowhere
  EXPECT_EQ(t.segments[1].attrs->force, 160.0);
}

TEST(Json, AbsentKeysAreLeftOut) {
  toolpath::Toolpath t;
  t.segments.push_back({Pen::up, {{0, 0}, {1, NAN}}, std::nullopt, std::nullopt});
  t.segments.push_back({Pen::down, {{1, 2}, {3, 4}}, toolpath::SegmentAttrs{}, std::nullopt});
  // JSON has no NaN, so such a coordinate becomes null. The page is written even when empty, while
  // tools and up_speed appear only once they are set.
  EXPECT_EQ(toolpath::to_json(t),
            R"({"units":"mm","segments":[{"pen":"up","points":[[0.0,0.0],[1.0,null]]},)"
            R"({"pen":"down","points":[[1.0,2.0],[3.0,4.0]],"attrs":{"role":"cut"}}],"page":[]})");
  t.up_speed = 2.5;
  t.tools.push_back({"Blade"});
  EXPECT_TRUE(toolpath::to_json(t).ends_with(R"("page":[],"tools":[{"label":"Blade"}],"up_speed":2.5})"));
}

// The packed form read back as the page reads it.
struct Unpacked {
  json::Value header;
  std::vector<double> xy;
  // Segment i owns the points from starts[i] up to but not including starts[i + 1], so there is
  // one more entry than segments.
  std::vector<std::uint32_t> starts;
  // Bit 0 is set for pen down; the role sits in the bits above it.
  std::vector<std::uint8_t> flags;
};

// The layout is a 4-byte header length, the JSON header, zero padding, two doubles for each point,
// the starts and one flag byte for each segment. memcpy reads the numbers in the byte order of the
// host.
Unpacked unpack(const std::vector<std::uint8_t>& bytes) {
  Unpacked u;
  std::uint32_t n = 0;
  std::memcpy(&n, bytes.data(), 4);
  u.header = *json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 4, n));
  // Rounds up to a multiple of 8 so that the doubles start aligned. With n = 50 the header ends at
  // 54 and the points begin at 56.
  std::size_t at = (4 + n + 7) / 8 * 8;
  for (std::size_t k = 4 + n; k < at; ++k) EXPECT_EQ(bytes[k], 0) << "padding";
  const std::size_t segments = u.header.find("segments")->as_uint(), points = u.header.find("points")->as_uint();
  EXPECT_EQ(bytes.size(), at + points * 16 + (segments + 1) * 4 + segments);
  u.xy.resize(points * 2);
  std::memcpy(u.xy.data(), bytes.data() + at, points * 16);
  at += points * 16;
  u.starts.resize(segments + 1);
  std::memcpy(u.starts.data(), bytes.data() + at, (segments + 1) * 4);
  at += (segments + 1) * 4;
  u.flags.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  return u;
}

TEST(Packed, HoldsWhatTheDrawingReads) {
  toolpath::Toolpath t;
  t.units = zarvik_plot::Units::inch;
  const toolpath::JobTool pen{"Pen", "#ff0000", "Right", {"Star", "Star"}};
  t.segments.push_back({Pen::up, {{0, 0}, {1, NAN}}, std::nullopt, std::nullopt});
  t.segments.push_back({Pen::down, {{1, 2}, {3, 4}, {5, -6}}, toolpath::SegmentAttrs{}, std::nullopt});
  t.segments.push_back({Pen::up, {{5, -6}, {0, 0}}, std::nullopt, pen});
  t.segments.push_back({Pen::down, {{0, 0}, {0.1, 0.2}}, toolpath::SegmentAttrs{toolpath::Role::Draw, 2, 50.0, 3.0},
                        std::nullopt});
  t.segments.push_back({Pen::down, {}, toolpath::SegmentAttrs{toolpath::Role::Ignore}, std::nullopt});
  t.page = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  t.tools = {{"Blade"}, pen};
  t.up_speed = 2.5;
  const Unpacked u = unpack(toolpath::to_packed(t));
  EXPECT_EQ(json::to_json_compact(u.header),
            R"({"units":"inch","page":[[0.0,0.0],[10.0,0.0],[10.0,5.0],[0.0,5.0]],)"
            R"("tools":[{"label":"Blade"},{"label":"Pen","color":"#ff0000","head":"Right","objects":["Star","Star"]}],)"
            R"("up_speed":2.5,"segments":5,"points":9,)"
            R"("changes":[[2,{"label":"Pen","color":"#ff0000","head":"Right","objects":["Star","Star"]}]]})");
  // The segments have 2, 3, 2, 2 and 0 points, and these are the running sums. The repeated 9
  // marks the segment without points.
  EXPECT_EQ(u.starts, (std::vector<std::uint32_t>{0, 2, 5, 7, 9, 9}));
  // Draw is role 1 and gives 1 + 2 = 3; Ignore is role 2 and gives 1 + 4 = 5. The tool change of
  // segment 2 is not flagged here but listed by index under changes in the header.
  EXPECT_EQ(u.flags, (std::vector<std::uint8_t>{0, 1, 0, 1 | 1 << 1, 1 | 2 << 1}));
  std::vector<double> expected;
  for (const auto& s : t.segments)
    for (const Point& p : s.points) expected.insert(expected.end(), {p.x, p.y});
  ASSERT_EQ(u.xy.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::isnan(expected[i])) EXPECT_TRUE(std::isnan(u.xy[i])) << i;
    else EXPECT_EQ(u.xy[i], expected[i]) << i;
  }

  // An empty toolpath: a header and one start.
  const Unpacked empty = unpack(toolpath::to_packed(toolpath::Toolpath{}));
  EXPECT_EQ(json::to_json_compact(empty.header), R"({"units":"mm","page":[],"segments":0,"points":0,"changes":[]})");
  EXPECT_EQ(empty.starts, std::vector<std::uint32_t>{0});
}

TEST(Clamp, Ranges) {
  const profile::ValueRange r{1, 160};
  EXPECT_EQ(toolpath::clamp_to_range(200, r), 160);
  EXPECT_EQ(toolpath::clamp_to_range(0, r), 1);
  EXPECT_EQ(toolpath::clamp_to_range(50, r), 50);
  // With the ends reversed the value passes unchanged, where limiting it to both ends would give 1
  // or 10. std::clamp has undefined behaviour for such a range.
  EXPECT_EQ(toolpath::clamp_to_range(50, profile::ValueRange{10, 1}), 50);
  EXPECT_EQ(toolpath::clamp_to_range(50, profile::ValueRange{1, INFINITY}), 50);
  EXPECT_EQ(toolpath::clamp_to_range(50, std::nullopt), 50);
}

TEST(Order, TreeGivesTheScansOrderExactly) {
  std::mt19937_64 rng(42);
  for (int c = 0; c < 1000; ++c) {
    const int n = 1 + static_cast<int>(rng() % 300);
    // A coarse lattice makes many equal distances.
    const int lattice = 2 + static_cast<int>(rng() % 12);
    std::vector<toolpath::PlannedPath> paths(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      auto& p = paths[static_cast<std::size_t>(i)];
      // The index serves as identity, so two paths with equal points cannot be swapped unnoticed.
      p.object_id = static_cast<std::uint64_t>(i);
      const int len = 2 + static_cast<int>(rng() % 2);
      for (int j = 0; j < len; ++j)
        p.points.push_back({double(rng() % lattice), double(rng() % lattice)});
    }
    const Point start{double(rng() % lattice) - 2, double(rng() % lattice)};
    auto naive = paths;
    toolpath::order_paths_naive(naive, start);
    toolpath::order_paths(paths, start);
    ASSERT_EQ(paths.size(), naive.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      ASSERT_EQ(paths[i].object_id, naive[i].object_id) << "case " << c << " at " << i;
      // A path may be run from either end, so the points are compared too: both methods must
      // choose the same direction.
      ASSERT_EQ(paths[i].points, naive[i].points) << "case " << c << " at " << i;
    }
  }
}

TEST(Order, TreeGivesTheScansOrderOnLargeAndExtremeInput) {
  // Many paths, clustered or spread, and ends so far apart that squared
  // distances overflow to infinity.
  std::mt19937_64 rng(9);
  struct Row {
    int paths;
    double spread;
    bool clustered;
  };
  // A double ends near 1.8e308. With a spread of 1e200 the squares overflow and distances tie at
  // infinity; with 1e154 a difference can reach 2e154, whose square of 4e308 overflows while
  // smaller ones stay finite.
  const Row rows[] = {{2000, 1000, false}, {3000, 50, true}, {500, 1e200, false}, {800, 1e154, true}};
  for (const Row& r : rows) {
    std::uniform_real_distribution<double> pos(-r.spread, r.spread);
    std::vector<toolpath::PlannedPath> paths(static_cast<std::size_t>(r.paths));
    Point centre{pos(rng), pos(rng)};
    for (int i = 0; i < r.paths; ++i) {
      if (r.clustered && i % 100 == 0) centre = {pos(rng), pos(rng)};
      auto& p = paths[static_cast<std::size_t>(i)];
      p.object_id = static_cast<std::uint64_t>(i);
      const Point a = r.clustered ? Point{centre.x + pos(rng) * 1e-3, centre.y + pos(rng) * 1e-3}
                                  : Point{pos(rng), pos(rng)};
      // Every fifth path ends where it began, so its two ends are always equally near.
      p.points = {a, {a.x + pos(rng) * 1e-2, a.y}, i % 5 ? Point{pos(rng), pos(rng)} : a};
    }
    auto naive = paths;
    toolpath::order_paths_naive(naive, {0, 0});
    toolpath::order_paths(paths, {0, 0});
    for (std::size_t i = 0; i < paths.size(); ++i) {
      ASSERT_EQ(paths[i].object_id, naive[i].object_id) << r.paths << " at " << i;
      ASSERT_EQ(paths[i].points, naive[i].points) << r.paths << " at " << i;
    }
  }
}

TEST(Order, TiesGoToTheEarlierPathAndItsFirstPoint) {
  std::vector<toolpath::PlannedPath> paths(2);
  paths[0].points = {{5, 0}, {0, 5}};   // both ends at distance 5
  paths[1].points = {{0, -5}, {9, 9}};  // same distance, later
  toolpath::order_paths_naive(paths, {0, 0});
  // This point settles both ties: (0, 5) in front would mean path 0 was reversed, and (0, -5) that
  // the later path won.
  EXPECT_EQ(paths[0].points.front(), (Point{5, 0}));
}

}  // namespace
