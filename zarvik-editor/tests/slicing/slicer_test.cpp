// Slicing, chaining, hidden lines and placement on meshes small enough to
// reason about.
#include "zarvik-editor/slicing/slicer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../src/slicing/slicer_parts.h"
#include "mesh_fixture.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-editor/slicing/place.h"

namespace slicing {
namespace {

// Smoothing and silhouette are off so that the anchors are the plain cross-section points and
// contours are the only paths. Tests that depend on hidden_lines, lines or size set or read them
// on the result.
ContourParams flat(double azimuth, double elevation) {
  ContourParams p;
  p.azimuth = azimuth;
  p.elevation = elevation;
  p.smooth = false;
  p.silhouette = false;
  return p;
}

Slicer loaded(Mesh mesh) {
  Slicer s;
  auto info = s.load_mesh(std::move(mesh));
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
  // void.
  EXPECT_TRUE(info.ok());
  return s;
}

TEST(slicing_render, PlanesFollowTheEase) {
  struct Row {
    double ease;
    double power;
  };
  // The power is 4 to the minus ease: ease 1 gives 0.25 and -1 gives 4. An ease of 7 is held at 1,
  // hence 0.25 again.
  for (const Row& r : std::vector<Row>{{0, 1}, {1, 0.25}, {-1, 4}, {0.5, 0.5}, {7, 0.25}}) {
    SCOPED_TRACE(r.ease);
    auto t = plane_fractions(4, r.ease);
    ASSERT_EQ(t.size(), 4u);
    // Each plane sits in the middle of its band before the power is applied: 0.125, 0.375, 0.625
    // and 0.875 for four planes.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(t[i], std::pow((i + 0.5) / 4, r.power), 1e-12);
  }
}

TEST(slicing_render, ChainsStartAtOddPointsThenCloseLoops) {
  struct Row {
    std::string name;
    std::uint32_t points;
    std::vector<std::array<std::uint32_t, 2>> segments;
    std::vector<std::vector<std::uint32_t>> chains;
    std::vector<bool> closed;
  };
  // A closed chain lists its first point once and leaves the return to the flag. In the T, points
  // 0, 1, 2 and 3 all have an odd number of segments; the walk from 0 uses two of the three at
  // point 1, and the last one starts a new chain there. The separate line comes before the loop
  // although its segment is given last.
  const std::vector<Row> rows = {
      {"a path given out of order", 4, {{2, 3}, {0, 1}, {1, 2}}, {{0, 1, 2, 3}}, {false}},
      {"a square", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {{0, 1, 2, 3}}, {true}},
      {"a T: the odd points start", 4, {{0, 1}, {1, 2}, {1, 3}}, {{0, 1, 2}, {1, 3}}, {false, false}},
      {"a square and a separate line", 6, {{0, 1}, {1, 2}, {2, 0}, {4, 5}}, {{4, 5}, {0, 1, 2}}, {false, true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto chains = parts::chain_segments(r.points, r.segments);
    ASSERT_EQ(chains.size(), r.chains.size());
    for (std::size_t i = 0; i < chains.size(); ++i) {
      EXPECT_EQ(chains[i].points, r.chains[i]);
      EXPECT_EQ(chains[i].closed, r.closed[i]);
    }
  }
}

TEST(slicing_render, WatertightNeedsEveryEdgeBothWays) {
  Mesh cube = fixture::box();
  Slicer s;
  EXPECT_TRUE(s.load_mesh(cube)->watertight);
  Mesh open = cube;
  // Removing one triangle leaves its three edges used in one direction only.
  open.triangles.pop_back();
  EXPECT_FALSE(s.load_mesh(open)->watertight);
  Mesh flipped = cube;
  // Both triangles of one face are turned over, so their shared diagonal still runs both ways, but
  // the face's four border edges now run the same way as their neighbours'. The mesh still loads
  // with its counts unchanged; only the flag reports it.
  std::swap(flipped.triangles[0][1], flipped.triangles[0][2]);
  std::swap(flipped.triangles[1][1], flipped.triangles[1][2]);
  auto info = s.load_mesh(flipped);
  EXPECT_FALSE(info->watertight);
  EXPECT_EQ(info->triangles, 12u);
  EXPECT_EQ(info->vertices, 8u);
}

TEST(slicing_render, FrontOfACubeHidesItsBack) {
  // Seen from the front and a little above, each plane's square shows its
  // front edge low and its back edge sin(10 deg) higher.
  Slicer s = loaded(fixture::box(2, 2, 2));
  ContourParams p = flat(0, 10);
  p.lines = 10;
  // Half the picture spans the bounding sphere's radius, so the model fits from any direction.
  // With a size of 384, k is about 221.7 and lift about 38.5.
  const double k = p.size / (2 * std::sqrt(0.75));  // unit box, radius sqrt(3)/2
  const double lift = k * std::sin(10 * std::acos(-1.0) / 180);
  auto rise = [](const model::SubPath& sp) {
    double lo = 1e9, hi = -1e9;
    for (const auto& a : sp.anchors) {
      lo = std::min(lo, a.point.y);
      hi = std::max(hi, a.point.y);
    }
    return hi - lo;
  };
  p.hidden_lines = false;
  Drawing all = s.render(p);
  ASSERT_EQ(all.contours.subpaths.size(), 10u);
  for (const auto& sp : all.contours.subpaths) {
    EXPECT_TRUE(sp.closed);
    EXPECT_NEAR(rise(sp), lift, 0.5);
  }
  p.hidden_lines = true;
  Drawing front = s.render(p);
  ASSERT_EQ(front.contours.subpaths.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    const auto& sp = front.contours.subpaths[i];
    EXPECT_FALSE(sp.closed);
    // Only the front edge may remain, and it is level, so the path is open and has almost no
    // height.
    EXPECT_LT(rise(sp), 1.0);
    // The front edge of plane i: picture y = -0.5 sin e + z cos e.
    const double z = (i + 0.5) / 10 - 0.5;
    const double e = 10 * std::acos(-1.0) / 180;
    // Picture y grows downwards, hence the subtraction. At size 384, plane 0 has z = -0.45 and
    // lands near y = 309.5. The check relies on contours coming out in plane order, lowest first.
    EXPECT_NEAR(sp.anchors.front().point.y, p.size / 2 - k * (-0.5 * std::sin(e) + z * std::cos(e)), 1.0);
  }
}

TEST(slicing_render, PlanesAreCappedAndEvenlySpread) {
  Slicer s = loaded(fixture::box());
  ContourParams p = flat(0, 0);
  p.hidden_lines = false;
  p.lines = 1000;
  // With hidden lines kept, each plane through the box gives exactly one path, so the path count
  // shows the cap on planes.
  EXPECT_EQ(s.render(p).contours.subpaths.size(), 400u);
  p.lines = 4;
  Drawing d = s.render(p);
  ASSERT_EQ(d.contours.subpaths.size(), 4u);
  // From the front each plane is a horizontal line at its height.
  const double k = p.size / (2 * std::sqrt(0.75));
  std::vector<double> ys;
  for (const auto& sp : d.contours.subpaths) ys.push_back(sp.anchors.front().point.y);
  std::sort(ys.begin(), ys.end());
  // Sorted y values run from the top of the picture down, so the lowest plane, i = 0, is the last
  // entry.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ys[3 - i], p.size / 2 - k * ((i + 0.5) / 4 - 0.5), 1e-9);
}

TEST(slicing_render, UpAxisYStandsTheModelUp) {
  // Tall along the file's Y axis.
  Slicer s = loaded(fixture::box(1, 4, 1));
  ContourParams p = flat(0, 0);
  p.hidden_lines = false;
  p.silhouette = true;
  p.lines = 8;
  auto extent = [&](UpAxis up) {
    p.up = up;
    auto bez = path::to_bezpath(s.render(p).silhouette);
    auto box = curve::bounding_box(bez);
    EXPECT_TRUE(box.has_value());
    // The fallback of 0 by 0 makes the comparisons below fail too, without reading an empty
    // optional.
    return box ? std::pair{box->width(), box->height()} : std::pair{0.0, 0.0};
  };
  auto [zw, zh] = extent(UpAxis::z);
  auto [yw, yh] = extent(UpAxis::y);
  EXPECT_GT(zw, 3 * zh);  // lying down, seen from the front
  EXPECT_GT(yh, 3 * yw);  // standing up
}

TEST(slicing_render, OutlineOfACubeSeenFromACorner) {
  Slicer s = loaded(fixture::box());
  // At 45 and 35.264 degrees the view runs along the cube's diagonal, where three faces meet at
  // the nearest corner.
  ContourParams p = flat(45, 35.264);
  p.silhouette = true;
  p.lines = 3;
  Drawing d = s.render(p);
  // The six edges between the three faces seen and the three turned away,
  // chained into one closed hexagon.
  ASSERT_EQ(d.silhouette.subpaths.size(), 1u);
  EXPECT_TRUE(d.silhouette.subpaths[0].closed);
  EXPECT_EQ(d.silhouette.subpaths[0].anchors.size(), 6u);
  EXPECT_FALSE(d.contours.subpaths.empty());
  for (const auto& sp : d.contours.subpaths)
    for (const auto& a : sp.anchors) {
      EXPECT_GE(a.point.x, 0);
      EXPECT_LE(a.point.x, p.size);
      EXPECT_GE(a.point.y, 0);
      EXPECT_LE(a.point.y, p.size);
    }
  p.smooth = true;
  EXPECT_FALSE(s.render(p).contours.subpaths.empty());
}

TEST(slicing_render, ParamsRecord) {
  // A partial record: absent values keep their defaults, such as the field's elevation of 90 and
  // the view's own azimuth of 35, which the field's azimuth of 10 must not touch. A size of -1 is
  // no error but yields 384.
  auto p = read_params(R"({"lines":12,"field":{"kind":"custom","azimuth":10},"hiddenLines":false,"up":"y","size":-1})");
  ASSERT_TRUE(p.ok()) << p.message();
  EXPECT_EQ(p->lines, 12);
  EXPECT_EQ(p->field.kind, FieldKind::custom);
  EXPECT_EQ(p->field.azimuth, 10);
  EXPECT_EQ(p->field.elevation, 90);
  EXPECT_FALSE(p->hidden_lines);
  EXPECT_EQ(p->up, UpAxis::y);
  EXPECT_EQ(p->size, 384);
  EXPECT_EQ(p->azimuth, 35);
  // These are refused outright: a wrong type, unknown names for the field and the axis, and a
  // value that is not an object.
  for (const char* bad : {R"({"lines":"many"})", R"({"field":{"kind":"diagonal"}})", R"({"up":"x"})", "7"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(read_params(bad).ok());
  }
}

TEST(slicing_render, PlacesOnlyTheNonEmptyPaths) {
  Slicer s = loaded(fixture::box());
  Drawing d = s.render(flat(45, 35.264));
  ASSERT_TRUE(d.silhouette.subpaths.empty());
  model::Document doc;
  doc.width = doc.height = 500;
  model::Origin origin{model::Origin::Imported{"cube.stl"}};
  auto ids = place_model_paths(doc, d.contours, d.silhouette, 10, 20, origin);
  ASSERT_EQ(ids.size(), 1u);
  ASSERT_EQ(doc.layers.size(), 1u);
  const model::Object& o = doc.layers.back().objects.front();
  EXPECT_EQ(o.name, "Contours");
  EXPECT_FALSE(o.style.fill.has_value());
  ASSERT_TRUE(o.style.stroke.has_value());
  EXPECT_EQ(o.origin, origin);
  // Entries 4 and 5 of the transform are the x and y translation.
  EXPECT_EQ(o.transform[4], 10);
  EXPECT_EQ(o.transform[5], 20);
  // With both paths filled, two objects are expected, their ids ascending and the silhouette first
  // in the layer.
  d.silhouette = d.contours;
  ids = place_model_paths(doc, d.contours, d.silhouette, 0, 0, origin);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_EQ(doc.layers.back().objects.front().name, "Silhouette");
}

}  // namespace
}  // namespace slicing
