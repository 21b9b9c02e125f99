/*
 * Cuts bridges through letter-like shapes and checks the report against the geometry left behind.
 * Each case builds path objects in a fresh fixture, passes their ids to the bridging call with a
 * width and a side, then reads back counts, skip reasons and enclosed area. Area is the main
 * evidence: a bridge removes its width times the stroke it crosses, so a wrong place or length
 * shows up as a wrong number.
 */
#include "zarvik-editor/cutting/bridge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cutting_fixture.h"
#include "zarvik-core/geom/object_paths.h"

namespace {

using cutting_tests::Fixture;

// The counters run against their outlines, so the signed area subtracts them: 3600 - 400 = 3200
// for the O before bridging.
constexpr const char* kO = "M0 0H60V60H0Z M20 20V40H40V20Z";
constexpr const char* kB = "M0 0H60V100H0Z M10 10V45H50V10Z M10 55V90H50V55Z";
// A ring inside the counter of another: its bridge stops in the outer counter.
constexpr const char* kNested = "M0 0H100V100H0Z M10 10V90H90V10Z M30 30H70V70H30Z M40 40V60H60V40Z";

// With width 4, an O bridge crosses a 20 px stroke and removes 80. The B has two counters bridged
// both ways, yet the stroke between them is cut once, giving three bridges of 4 * 10 instead of
// four.
TEST(BridgeTest, BridgesPerShapeAndSide) {
  struct Row {
    const char* name;
    const char* d;
    const char* side;
    std::size_t bridges;
    double area;
  };
  const std::vector<Row> rows = {
      {"O upward", kO, "top", 1, 3600 - 400 - 4 * 20},
      {"O unknown side is upward", kO, "sideways", 1, 3600 - 400 - 4 * 20},
      {"O downward", kO, "bottom", 1, 3600 - 400 - 4 * 20},
      {"O both ways", kO, "both", 2, 3600 - 400 - 2 * 4 * 20},
      {"B shares the middle stroke", kB, "both", 3, 6000 - 2 * 1400 - 3 * 4 * 10},
      // The inner counter's bridge crosses only the inner ring; the outer
      // counter's crosses only the outer ring.
      {"nested rings", kNested, "top", 2, (10000 - 6400) + (1600 - 400) - 4 * 10 - 4 * 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixture f;
    auto id = f.path(r.d);
    const auto report = cutting::auto_bridge(f.doc, {id}, 4, r.side);
    EXPECT_EQ(report.bridges, r.bridges);
    EXPECT_EQ(report.changed, std::vector<std::uint64_t>{id});
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_NEAR(f.area(id), r.area, 1e-6);
    EXPECT_EQ(f.obj(id).transform, model::kIdentity);
  }
}

// A ring of two circles drawn in opposite directions, as a letter O
// converted to paths is: its counter is an island at every size.
std::string ring(double outer, double inner) {
  // Each circle takes two half arcs, because an SVG arc whose start and end coincide draws
  // nothing.
  const auto circle = [](double r, int sweep) {
    const std::string rs = std::to_string(r), s = std::to_string(sweep);
    return "M" + rs + " 0 A" + rs + " " + rs + " 0 1 " + s + " -" + rs + " 0 A" + rs + " " + rs + " 0 1 " + s + " " +
           rs + " 0Z ";
  };
  return circle(outer, 1) + circle(inner, 0);
}

TEST(BridgeTest, CurvedCountersAreIslands) {
  struct Row {
    double outer, inner;
  };
  const std::vector<Row> rows = {{50, 30}, {50, 33}, {50, 20}, {80, 60}, {12, 7}, {300, 250}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.outer) + " / " + std::to_string(r.inner));
    Fixture f;
    auto id = f.path(ring(r.outer, r.inner));
    const auto report = cutting::auto_bridge(f.doc, {id}, 4, "top");
    EXPECT_EQ(report.bridges, 1u);
    EXPECT_TRUE(report.skipped.empty());
  }
}

TEST(BridgeTest, SkippedObjectsAreReportedAndLeftAlone) {
  Fixture f;
  auto square = f.path("M0 0H10V10H0Z");
  auto locked = f.path(kO);
  f.obj(locked).locked = true;
  auto img = edit::add_image(f.doc, 0, 0, 10, 10, "data:image/png;base64,AA", model::Origin{model::Origin::Image{}});
  auto tiny = f.path("M0 0H60V60H0Z M20 20V20.1H20.1V20Z");  // a counter under 0.25 px
  const model::Document before = f.doc;
  const auto report = cutting::auto_bridge(f.doc, {square, 999, locked, img, tiny}, 4, "top");
  // Entries follow the order of the ids passed in, and the unknown id 999 gets none at all.
  EXPECT_EQ(cutting::bridge_report_json(report),
            "{\"changed\":[],\"bridges\":0,\"skipped\":[{\"id\":" + std::to_string(square) +
                ",\"name\":\"Path\",\"reason\":\"no_islands\"},{\"id\":" + std::to_string(locked) +
                ",\"name\":\"Path\",\"reason\":\"locked\"},{\"id\":" + std::to_string(img) +
                ",\"name\":\"Image\",\"reason\":\"image\"},{\"id\":" + std::to_string(tiny) +
                ",\"name\":\"Path\",\"reason\":\"no_islands\"}]}");
  EXPECT_EQ(f.doc, before);
  auto o = f.path(kO);
  // Width 0 yields no bridge even for a shape with a counter, and the reason is the same as for a
  // solid square. This O is added after the comparison above because it changes the document.
  EXPECT_EQ(cutting::auto_bridge(f.doc, {o}, 0, "top").skipped.at(0).reason, "no_islands");
}

}  // namespace
