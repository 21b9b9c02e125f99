/*
 * Renders small synthetic images as vexel art and checks the records that come out. Most cases
 * call the renderer directly on a raster to count strokes per fill; the last goes through the full
 * PNG-to-SVG route, where a drawing without content must come back as an error and equal input
 * must give equal output.
 */
#include <gtest/gtest.h>

#include "../image_files.h"
#include "zarvik-trace/halftone/render.h"
#include "zarvik-trace/vexel/vexel.h"

namespace {

using halftone::HalftoneOptions;
using halftone::VexelFill;

// Smoothing, region merging and outlines are off, so the stroke counts depend on the fill alone;
// tests switch them back on where they matter.
HalftoneOptions vexel_opts(VexelFill fill, std::uint32_t levels = 2) {
  HalftoneOptions o;
  o.pattern = halftone::HalftonePattern::vexel;
  o.fill = fill;
  o.levels = levels;
  o.smooth = 0;
  o.min_region = 0;
  o.outline = false;
  return o;
}

// A black vertical band `band` pixels wide on white.
image::Raster band_image(std::uint32_t band) {
  auto img = testimg::solid(band + 40, 40, 255, 255, 255);
  for (std::uint32_t y = 0; y < 40; ++y)
    for (std::uint32_t x = 20; x < 20 + band; ++x) testimg::set(img, x, y, 0, 0, 0);
  return img;
}

std::vector<halftone::StrokePath> run(const image::Raster& img, const HalftoneOptions& o) {
  // The field is derived from the same raster that is passed on, so darkness and colours describe
  // the same pixels.
  const auto field = halftone::integral_images(halftone::darkness_values(img.rgba, o), img.width, img.height);
  return vexel::render_vexel(field, img, o, 1.0);
}

TEST(VexelRender, ConcentricRingsStartOnePitchInside) {
  struct Row {
    std::uint32_t band;
    std::uint64_t rings;
  };
  // The deepest pixel is 8 from the outside in a band of 16, 9 in one of 17 and 20 in one of 40.
  // The counts fit rings at depths 8 and 16 that need pixels deeper than themselves.
  for (const Row& r : std::vector<Row>{{16, 0}, {17, 1}, {40, 2}}) {
    const auto recs = run(band_image(r.band), vexel_opts(VexelFill::concentric));
    ASSERT_EQ(recs.size(), 1u) << r.band;
    EXPECT_EQ(recs[0].strokes, r.rings) << r.band;
  }
}

TEST(VexelRender, RecordsPerFill) {
  // Three grey steps: levels 4 without paper gives four layers.
  auto img = testimg::solid(48, 24, 255, 255, 255);
  for (std::uint32_t y = 0; y < 24; ++y)
    for (std::uint32_t x = 0; x < 48; ++x) {
      // Four stripes of 12 pixels, each in a tone band of its own; white counts as a layer because
      // paper is off.
      const std::uint8_t g = x < 12 ? 0 : x < 24 ? 90 : x < 36 ? 160 : 255;
      testimg::set(img, x, y, g, g, g);
    }
  HalftoneOptions o = vexel_opts(VexelFill::hatch, 4);
  o.outline = true;
  o.paper = false;
  auto recs = run(img, o);
  ASSERT_EQ(recs.size(), 8u);  // outline and fill per layer
  for (const auto& r : recs) EXPECT_FALSE(r.d.empty());
  // Each layer's outline comes before its fill, so outlines have even indices. The layers are
  // plain rectangles, hence one loop each.
  for (std::size_t k = 0; k < 8; k += 2) EXPECT_EQ(recs[k].strokes, 1u) << "outline " << k;

  o.fill = VexelFill::crosshatch;
  const auto cross = run(img, o);
  EXPECT_GT(cross[1].strokes, recs[1].strokes);

  o.fill = VexelFill::flat;
  o.colors = true;
  o.outline = false;
  const auto flat = run(img, o);
  // Only a lower bound, since the number of records depends on the palette found in the image.
  ASSERT_GE(flat.size(), 2u);
  // Lightest first, the darkest drawn last on top, each without stroke.
  EXPECT_EQ(flat.back().fill, (halftone::Rgb{0, 0, 0}));
  for (const auto& r : flat) EXPECT_TRUE(r.no_stroke);
}

TEST(VexelRender, NothingToDrawAndDeterminism) {
  const auto png = testimg::png(band_image(20));
  // With one level the whole image is a single band, which is left out as paper, so no layer
  // remains to fill.
  HalftoneOptions o = vexel_opts(VexelFill::hatch, 1);
  auto none = halftone::render_halftone(png, o, {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, halftone::nothing_to_draw);
  // Colour mode labels no transparent pixel, whatever the palette holds.
  HalftoneOptions clear = vexel_opts(VexelFill::flat, 3);
  clear.colors = true;
  clear.paper = false;
  auto transparent = halftone::render_halftone(testimg::png(testimg::solid(20, 10, 30, 60, 90, 0)), clear, {});
  ASSERT_FALSE(transparent);
  EXPECT_EQ(transparent.error().message, halftone::nothing_to_draw);
  o.levels = 3;
  // Smoothing, merging and outlines are on again, so the comparison of the two SVG texts covers
  // those steps too.
  o.smooth = 4;
  o.min_region = 16;
  o.outline = true;
  auto a = halftone::render_halftone(png, o, {});
  auto b = halftone::render_halftone(png, o, {});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->svg, b->svg);
  EXPECT_GT(a->strokes, 2u);
}

}  // namespace
