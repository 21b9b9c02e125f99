/*
 * Tests how an image is split into vexel layers before anything is drawn. Tone layers come from
 * darkness bands and colour layers from palette labels; both are listed darkest first, with a
 * region of owned pixels and a cover for drawing. The remaining cases blur a plane, merge small
 * regions into their surroundings, and widen the fill pitch with the rank. Tiny grids keep each
 * expected mask readable by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "zarvik-trace/halftone/render.h"
#include "zarvik-trace/vexel/vexel.h"

namespace {

using halftone::HalftoneOptions;
using vexel::VexelLayer;

std::size_t count(const vexel::Mask& m) { return static_cast<std::size_t>(std::count(m.begin(), m.end(), 1)); }

TEST(VexelLayers, ToneBandsDarkestFirst) {
  // One pixel each of darkness 0.2, 0.25, 0.5, 0.99, 1.0.
  const std::vector<double> v{0.2, 0.25, 0.5, 0.99, 1.0};
  // Four levels cut the range into bands a quarter wide, lower bound included: 0.25 starts band 1,
  // 0.5 is in band 2, and 0.99 and 1.0 share band 3. The value 0.2 lies in band 0, which is
  // dropped as paper, so three layers remain.
  const auto layers = vexel::tone_layers(v, 5, 1, 0, 4, true);
  ASSERT_EQ(layers.size(), 3u);
  const std::vector<vexel::Mask> regions{{0, 0, 0, 1, 1}, {0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}};
  // A cover is the layer's region joined with those of the darker layers, so lighter layers run on
  // beneath the darker ones.
  const std::vector<vexel::Mask> covers{{0, 0, 0, 1, 1}, {0, 0, 1, 1, 1}, {0, 1, 1, 1, 1}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(layers[k].region, regions[k]) << k;
    EXPECT_EQ(layers[k].cover, covers[k]) << k;
    EXPECT_EQ(layers[k].rank, k);
    EXPECT_FALSE(layers[k].color);
  }
  // With one level the single band is the paper itself: dropping it leaves no layer, keeping it
  // gives one that owns all five pixels.
  EXPECT_TRUE(vexel::tone_layers(v, 5, 1, 0, 1, true).empty());
  const auto all = vexel::tone_layers(v, 5, 1, 0, 1, false);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(count(all[0].region), 5u);
}

TEST(VexelLayers, BoxBlurIsARunningMeanWithClampedEnds) {
  std::vector<double> p{0, 0, 3, 0, 0, 6};
  vexel::box_blur(p, 6, 1, 1, 1);
  // Each value is the mean of three, and the end value is repeated beyond the edge: the last is (0
  // + 6 + 6) / 3 = 4.
  EXPECT_EQ(p, (std::vector<double>{0, 1, 1, 1, 2, 4}));
  std::vector<double> q{1, 2, 3, 4};
  vexel::box_blur(q, 4, 1, 0, 3);
  EXPECT_EQ(q, (std::vector<double>{1, 2, 3, 4}));
}

TEST(VexelLayers, SmallRegionsTakeTheirCommonestNeighbour) {
  // 6 x 4 of owners as tone layers 0 (dark), 1, 2; '.' is paper.
  auto layers_of = [](const std::string& owners, std::size_t n) {
    // Covers are only sized here and stay zero, so what the cover checks find later was written by
    // the merging step.
    std::vector<VexelLayer> layers(n);
    for (std::size_t k = 0; k < n; ++k) {
      layers[k].rank = k;
      layers[k].region.resize(owners.size());
      layers[k].cover.resize(owners.size());
      for (std::size_t i = 0; i < owners.size(); ++i) layers[k].region[i] = owners[i] == char('0' + k);
    }
    return layers;
  };
  auto owners_of = [](const std::vector<VexelLayer>& layers) {
    std::string s(layers[0].region.size(), '.');
    for (std::size_t k = 0; k < layers.size(); ++k)
      for (std::size_t i = 0; i < s.size(); ++i)
        if (layers[k].region[i]) s[i] = char('0' + k);
    return s;
  };
  struct Row {
    const char* name;
    std::string in;
    std::uint64_t area;
    std::string out;
  };
  // An area of 4 merges regions of fewer than 4 pixels. In the second row the three 0 pixels share
  // 3 edges with layer 1 and 5 with layer 2, so 2 wins; in the third the count is 3 to 3 and the
  // darker layer 1 takes them.
  const std::vector<Row> rows = {
      {"a speck goes to its surroundings", "222222" "220222" "222222" "222222", 4, "222222" "222222" "222222" "222222"},
      {"more shared edges win over the darker", "112222" "100022" "112222" "112222", 4,
       "112222" "122222" "112222" "112222"},
      {"a tie goes to the darker", "111222" "110022" "111222" "111222", 4, "111222" "111122" "111222" "111222"},
      {"islands in the paper become paper", "......" "..00.." "..22.." "......", 3, "......" "......" "......" "......"},
      {"area 1 absorbs nothing", "222222" "220222" "222222" "222222", 1, "222222" "220222" "222222" "222222"},
  };
  for (const Row& row : rows) {
    auto layers = layers_of(row.in, 3);
    vexel::absorb_small_regions(layers, 6, 4, row.area, false);
    EXPECT_EQ(owners_of(layers), row.out) << row.name;
  }
  // Tone covers: this layer and every darker one.
  auto layers = layers_of("001122" "001122" "001122" "001122", 3);
  // Each region has 8 pixels, well over the area of 2, so nothing merges and the covers add up to
  // 8 + 8 + 8 and 8 + 8.
  vexel::absorb_small_regions(layers, 6, 4, 2, false);
  EXPECT_EQ(count(layers[2].cover), 24u);
  EXPECT_EQ(count(layers[1].cover), 16u);
}

TEST(VexelLayers, ColourLayersLightestDroppedAsPaper) {
  palette::Palette pal;
  pal.entries = {{200, 40, 40, 3}, {20, 20, 20, 2}, {250, 250, 250, 1}, {250, 250, 250, 1}};
  const auto order = vexel::lightness_order(pal);
  EXPECT_EQ(order, (std::vector<std::uint16_t>{2, 3, 0, 1}));  // equal lightness keeps palette order
  const std::vector<std::uint16_t> labels{0, 1, 3, vexel::no_label};
  // The order runs from the lightest, so skipping its first entry drops entry 2 as paper. The
  // layers then come out reversed: entries 1, 0, 3.
  std::vector<std::uint16_t> kept(order.begin() + 1, order.end());
  const auto layers = vexel::color_layers(kept, labels, pal);
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].region, (vexel::Mask{0, 1, 0, 0}));
  EXPECT_EQ(layers[2].region, (vexel::Mask{0, 0, 1, 0}));  // entry 3, the kept one of the equal pair
  EXPECT_EQ(layers[1].color, (halftone::Rgb{200, 40, 40}));
  EXPECT_EQ(layers[2].rank, 2u);
  EXPECT_EQ(layers[0].cover, layers[0].region);
  // Equal colours map to the later entry, 3. Entry 2 was dropped as paper, so mapping to it would
  // leave these pixels without a layer.
  EXPECT_EQ(vexel::palette_index(pal).at(palette::pack(250, 250, 250)), 3);
}

TEST(VexelFills, PitchesGrowTowardsTheLightestLayer) {
  struct Row {
    double spacing, scale;
    std::uint64_t rank;
    std::size_t layers;
    double expected;
  };
  // The pitch is spacing times scale times 4^(rank / (layers - 1)): rank 1 of 4 gives 8 * 4^(1/3),
  // about 12.7, and the lightest layer gets four times the darkest. A lone layer keeps the base
  // pitch, and a spacing of 1 is raised to 1.5.
  for (const Row& r : std::vector<Row>{{8, 1, 0, 4, 8},
                                       {8, 1, 1, 4, 12.699208415745595},
                                       {8, 1, 2, 4, 20.15873679831797},
                                       {8, 1, 3, 4, 32},
                                       {8, 1, 0, 1, 8},
                                       {1, 1, 0, 1, 1.5},
                                       {4, 2, 1, 2, 32}})
    EXPECT_DOUBLE_EQ(vexel::layer_pitch(r.spacing, r.scale, r.rank, r.layers), r.expected);
}

}  // namespace
