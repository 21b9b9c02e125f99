/*
 * Crops objects to a rectangle, and images to a shape and back. The rectangle tests pass corner
 * coordinates with a list of ids, where an empty list takes in the whole document, and compare the
 * returned ids with what was really trimmed. Area in world units shows how much survived, while
 * the transform and the picture size must stay as they were. The image test runs as one sequence:
 * refused calls first, then the crop, then the release that undoes it.
 */
#include "zarvik-editor/cutting/crop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cutting_fixture.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-editor/edit/create.h"

namespace {

using cutting_tests::Fixture;

// A handle on either side of an anchor is enough; without this check, a half disc flattened to a
// polygon could go unnoticed.
bool curved(const model::VectorPath& p) {
  for (const auto& sp : p.subpaths)
    for (const auto& a : sp.anchors)
      if (a.handle_in || a.handle_out) return true;
  return false;
}

TEST(CropTest, ACircleCutThroughItsMiddleKeepsACurvedHalf) {
  Fixture f;
  auto disc = edit::add_ellipse(f.doc, 50, 50, 20, 20);
  const double whole = f.area(disc);
  EXPECT_EQ(cutting::crop_to(f.doc, 0, 0, 50, 100, {}), std::vector<std::uint64_t>{disc});
  EXPECT_NEAR(f.area(disc), whole / 2, 1e-6);
  EXPECT_TRUE(curved(f.vp(disc)));
}

TEST(CropTest, WhatTheRectangleMissesOrHoldsWholeIsLeftAloneAndUnlisted) {
  struct Row {
    const char* name;
    double x0, y0, x1, y1;
    std::vector<bool> trimmed;  // per object: far, inside, straddling
  };
  // In the touching row the long bar ends at x 200, exactly where the box begins; sharing an edge
  // is not overlap. The backwards row must give the same result as the normal one, so the corners
  // are sorted first.
  const std::vector<Row> rows = {
      {"normal", 0, 0, 100, 100, {false, false, true}},
      {"corners given backwards", 100, 100, 0, 0, {false, false, true}},
      {"touching edges only", 200, 0, 300, 100, {false, false, false}},
      {"no width", 10, 10, 10, 90, {false, false, false}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixture f;
    auto far = f.path("M300 300H310V310H300Z");
    auto inside = f.path("M10 10H20V20H10Z");
    auto straddling = f.path("M90 10H200V20H90Z");
    const model::Document before = f.doc;
    auto got = cutting::crop_to(f.doc, r.x0, r.y0, r.x1, r.y1, {});
    std::vector<std::uint64_t> want;
    const std::uint64_t all[] = {far, inside, straddling};
    for (std::size_t i = 0; i < 3; ++i)
      if (r.trimmed[i]) want.push_back(all[i]);
    EXPECT_EQ(got, want);
    if (want.empty()) EXPECT_EQ(f.doc, before);
  }
}

TEST(CropTest, TransformedObjectsOpenPathsEmptiedObjectsAndLockedOnes) {
  Fixture f;
  auto turned = f.path("M0 0H40V10H0Z");
  // A point (x, y) goes to (50 - y, x), so the 40 x 10 bar covers x 40..50 and y 0..40.
  f.obj(turned).transform = {0, 1, -1, 0, 50, 0};  // 10 x 40 standing at x 40..50
  auto line = f.path("M-50 50L150 50");
  auto emptied = f.path("M0 0H10V10H0Z M200 0H210V10H200Z");  // both parts outside x 45..190
  auto locked = f.path("M0 0H200V5H0Z");
  f.obj(locked).locked = true;
  const model::Object locked_before = f.obj(locked);
  auto got = cutting::crop_to(f.doc, 45, -10, 190, 45, {});
  EXPECT_EQ(got, (std::vector<std::uint64_t>{turned}));
  EXPECT_NEAR(f.area(turned), 5 * 40, 1e-6);  // world x 40..50 cut at 45
  EXPECT_EQ(f.obj(turned).transform, (model::Transform{0, 1, -1, 0, 50, 0}));
  // Its bounds span x 0..210 and overlap the box, yet neither part is inside, so nothing is left
  // and the object is removed. It is not in the returned list either, so callers can't learn of
  // the removal from there.
  EXPECT_EQ(f.ed.find(emptied), nullptr);
  EXPECT_EQ(f.obj(locked), locked_before);
  // The line lies below the box (y 50 > 45): untouched, unlisted.
  EXPECT_EQ(f.d(line), "M-50,50 L150,50");

  auto cut = cutting::crop_to(f.doc, 0, 40, 100, 60, {line});
  EXPECT_EQ(cut, std::vector<std::uint64_t>{line});
  ASSERT_EQ(f.vp(line).subpaths.size(), 1u);
  // Cropping an open path must not close it along the box: the line is only shortened from x
  // -50..150 to 0..100.
  EXPECT_FALSE(f.vp(line).subpaths[0].closed);
  const auto box = curve::bounding_box(object_paths::world_path(*f.ed.find(line)));
  EXPECT_NEAR(box->x0, 0, 1e-9);
  EXPECT_NEAR(box->x1, 100, 1e-9);
}

TEST(CropTest, AnImageKeepsItsPictureAndIsClippedToTheBox) {
  Fixture f;
  auto img = edit::add_image(f.doc, 10, 10, 100, 50, "data:image/png;base64,AA", model::Origin{model::Origin::Image{}});
  EXPECT_EQ(cutting::crop_to(f.doc, 0, 0, 60, 100, {}), std::vector<std::uint64_t>{img});
  EXPECT_TRUE(f.ed.is_cropped_image(img));
  // The picture spans x 10..110 and keeps its width of 100; only the visible outline shrinks, to x
  // 10..60 by y 10..60.
  EXPECT_EQ(f.obj(img).image->width, 100);
  EXPECT_NEAR(f.area(img), 50 * 50, 1e-6);
}

TEST(CropTest, ImageCropToShapeAndReleaseRoundTrip) {
  Fixture f;
  auto img = edit::add_image(f.doc, 100, 100, 200, 100, "data:image/png;base64,AA", model::Origin{model::Origin::Image{}});
  // The scale of 2 separates page units from the image's own: an area of pi * 1600 on the page is
  // a quarter of that inside the image.
  f.obj(img).transform = {2, 0, 0, 2, 100, 100};
  auto disc = edit::add_ellipse(f.doc, 200, 200, 40, 40);
  auto other = edit::add_image(f.doc, 0, 0, 10, 10, "data:image/png;base64,AA", model::Origin{model::Origin::Image{}});
  EXPECT_FALSE(cutting::crop_image_to_shape(f.doc, img, other));  // an image is no shape
  EXPECT_FALSE(cutting::crop_image_to_shape(f.doc, disc, img));   // nor is a shape an image
  EXPECT_FALSE(cutting::release_image_crop(f.doc, img));          // nothing to release yet
  ASSERT_TRUE(cutting::crop_image_to_shape(f.doc, img, disc));
  // The shape is used up by the crop, which is why the release has to hand back a new object.
  EXPECT_EQ(f.ed.find(disc), nullptr);
  EXPECT_TRUE(f.ed.is_cropped_image(img));
  // Flattened within 0.25 px on the page: the area is the disc's, a little under.
  EXPECT_NEAR(f.area(img), std::numbers::pi * 1600, 0.01 * std::numbers::pi * 1600);
  for (const auto& sp : f.vp(img).subpaths)
    for (const auto& a : sp.anchors) EXPECT_FALSE(a.handle_in || a.handle_out);

  auto shape = cutting::release_image_crop(f.doc, img);
  ASSERT_TRUE(shape);
  EXPECT_EQ(f.obj(*shape).name, "Shape");
  // The released shape is in page coordinates, so its area matches the disc's without the image's
  // scale.
  EXPECT_EQ(f.obj(*shape).transform, model::kIdentity);
  EXPECT_NEAR(f.area(*shape), std::numbers::pi * 1600, 0.01 * std::numbers::pi * 1600);
  EXPECT_FALSE(f.ed.is_cropped_image(img));
  EXPECT_NEAR(f.area(img), 200 * 100 * 4, 1e-6);
}

}  // namespace
