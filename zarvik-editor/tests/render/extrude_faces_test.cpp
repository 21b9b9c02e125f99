#include <gtest/gtest.h>

#include <cmath>

#include "path_builders.h"
#include "zarvik-core/geom/extrude.h"
#include "zarvik-editor/render/extrude_faces.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-editor/render/scene.h"

namespace {

model::Object block(double w, double h, double depth = 10) {
  model::Object o;
  o.geometry.value = testpaths::of({testpaths::polygon({{0, 0}, {w, 0}, {w, h}, {0, h}})});
  o.style.fill = model::Fill{{200, 100, 40, 255}};
  o.extrude = model::ExtrudeMeta{};
  o.extrude->depth = depth;
  return o;
}

curve::Rect box(const model::VectorPath& p) { return curve::bounding_box(path::to_bezpath(p)).value(); }

TEST(ExtrudeFacesTest, NothingToExtrude) {
  const auto cam = scene::make_camera(30, 20, {0, 0});
  auto plain = block(10, 10);
  plain.extrude.reset();
  auto flat = block(10, 10, 0);
  auto nan_depth = block(10, 10, std::nan(""));
  auto image = block(10, 10);
  image.image = model::ImageRef{"data:,", 10, 10};
  auto singular = block(10, 10);
  singular.transform = {1, 2, 2, 4, 0, 0};
  model::Object empty;
  empty.extrude = model::ExtrudeMeta{};
  for (const auto* o : {&plain, &flat, &nan_depth, &image, &singular, &empty})
    EXPECT_TRUE(extrude::extrude_faces(*o, cam).empty());
}

TEST(ExtrudeFacesTest, VisibleFacesByView) {
  struct Row {
    double tilt, turn;
    std::size_t faces;
    const char* what;
  };
  const std::vector<Row> rows = {
      {0, 0, 1, "front cap only"},
      {30, 0, 2, "top side, then the front cap"},
      {-30, 0, 2, "bottom side, then the front cap"},
      {30, 40, 3, "top and one end, then the cap"},
      {0, 90, 1, "seen from the side: one side, no cap"},
      {180, 0, 1, "from behind: the back cap"},
  };
  for (const auto& r : rows) {
    auto faces = extrude::extrude_faces(block(40, 20), scene::make_camera(r.tilt, r.turn, {20, 10}));
    EXPECT_EQ(faces.size(), r.faces) << r.what;
  }
}

TEST(ExtrudeFacesTest, CapsLastAndShadedByNormal) {
  auto faces = extrude::extrude_faces(block(40, 20), scene::make_camera(30, 0, {20, 10}));
  ASSERT_EQ(faces.size(), 2u);
  // The top side (lit from above): 0.45 + 0.55 * 0.4 / cos(30) of each channel.
  const double f = 0.45 + 0.55 * 0.4 / 0.8660254037844386;
  EXPECT_EQ(faces[0].color, (model::Color{static_cast<std::uint8_t>(std::round(200 * f)),
                                          static_cast<std::uint8_t>(std::round(100 * f)),
                                          static_cast<std::uint8_t>(std::round(40 * f)), 255}));
  // The front cap keeps the fill; it is the rectangle moved down by
  // sin(30) x depth and squeezed to cos(30) about the pivot.
  EXPECT_EQ(faces[1].color, (model::Color{200, 100, 40, 255}));
  auto cap = box(faces[1].path);
  EXPECT_NEAR(cap.x0, 0, 1e-9);
  EXPECT_NEAR(cap.x1, 40, 1e-9);
  EXPECT_NEAR(cap.y0, 10 - 10 * std::cos(M_PI / 6) + 5, 1e-9);
  EXPECT_NEAR(cap.y1, 10 + 10 * std::cos(M_PI / 6) + 5, 1e-9);
  // Unshaded: every face has the fill.
  auto plain = block(40, 20);
  plain.extrude->shaded = false;
  for (const auto& face : extrude::extrude_faces(plain, scene::make_camera(30, 40, {0, 0})))
    EXPECT_EQ(face.color, (model::Color{200, 100, 40, 255}));
}

TEST(ExtrudeFacesTest, FacesAreInTheObjectsFrame) {
  // In the front view the front cap is the outline itself, whatever the
  // object's transform.
  auto o = block(10, 5);
  o.transform = {0, 2, -2, 0, 100, 50};
  auto faces = extrude::extrude_faces(o, scene::make_camera(0, 0, {0, 0}));
  ASSERT_EQ(faces.size(), 1u);
  auto cap = box(faces[0].path);
  EXPECT_NEAR(cap.x0, 0, 1e-9);
  EXPECT_NEAR(cap.y0, 0, 1e-9);
  EXPECT_NEAR(cap.x1, 10, 1e-9);
  EXPECT_NEAR(cap.y1, 5, 1e-9);
}

TEST(ExtrudeFacesTest, HolesGiveInnerSidesAndCapSubpaths) {
  model::Object o = block(1, 1);
  o.geometry.value = testpaths::of({testpaths::square(0, 0, 40), testpaths::square(10, 10, 20)});
  auto faces = extrude::extrude_faces(o, scene::make_camera(30, 0, {20, 20}));
  // The outer ring's top and the hole's bottom edge face up.
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[2].path.subpaths.size(), 2u);
  // Painter's order: the hole's side lies lower on the artboard, so farther
  // from a camera tilted to look down on it, and comes first.
  EXPECT_GT(box(faces[0].path).y0, box(faces[1].path).y0);
}

TEST(SceneTest, ProjectionAndDepth) {
  // Degrees: a turn of 90 sees the artboard edge-on.
  auto side = scene::make_camera(0, 90, {10, 0});
  auto p = scene::project(side, {30, 5}, 0);
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 5, 1e-12);
  EXPECT_NEAR(scene::depth(side, {30, 5}, 0), -30, 1e-12);
  auto tilt = scene::make_camera(60, 0, {0, 100});
  auto q = scene::project(tilt, {7, 0}, 4);
  EXPECT_NEAR(q.x, 7, 1e-12);
  EXPECT_NEAR(q.y, 100 - 50 + 4 * std::sin(M_PI / 3), 1e-12);
  auto m = scene::plane_map(tilt, 4);
  auto r = m * curve::Point{7, 0};
  EXPECT_NEAR(r.x, q.x, 1e-12);
  EXPECT_NEAR(r.y, q.y, 1e-12);
  EXPECT_TRUE(scene::is_front_view(0, std::nan("")));
  EXPECT_FALSE(scene::is_front_view(0, 1e-9));
}

}  // namespace
