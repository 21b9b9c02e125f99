/*
 * Checks the palette step from single colours up to whole rasters: packed sRGB to Lab and back,
 * the nearest-entry lookup, clustering and merging of samples, denoising and the full
 * quantization. Denoise and quantize change the raster they are given, so the tests inspect that
 * same raster afterwards. The denoise result is also compared with a slow reference filter kept
 * here.
 */
#include "zarvik-trace/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "image_files.h"

namespace {

using namespace palette;

TEST(Palette, LabConversions) {
  struct Row {
    std::uint32_t packed;
    Lab lab;
  };
  const std::vector<Row> rows = {{pack(255, 0, 0), {53.23f, 80.11f, 67.22f}},
                                 {pack(0, 255, 0), {87.74f, -86.18f, 83.18f}},
                                 {pack(0, 0, 255), {32.30f, 79.20f, -107.86f}},
                                 {pack(0, 0, 0), {0, 0, 0}}};
  for (const auto& row : rows) {
    Lab got = srgb_to_lab(row.packed);
    EXPECT_NEAR(got.l, row.lab.l, 0.01);
    EXPECT_NEAR(got.a, row.lab.a, 0.01);
    EXPECT_NEAR(got.b, row.lab.b, 0.01);
  }
  // This Lab colour lies outside sRGB, so red and green end at the limits 255 and 0 instead of
  // wrapping round.
  EXPECT_EQ(lab_to_srgb({50, 120, 0}), pack(255, 0, 124));
  // The three bits pick the corners of the RGB cube, so 5 is red plus blue. Each must survive the
  // round trip exactly.
  for (std::uint32_t bits = 0; bits < 8; ++bits) {
    const std::uint32_t c = pack(bits & 1 ? 255 : 0, bits & 2 ? 255 : 0, bits & 4 ? 255 : 0);
    EXPECT_EQ(lab_to_srgb(srgb_to_lab(c)), c) << bits;
  }
  // Red sits in the lowest byte and blue in the third.
  EXPECT_EQ(pack(0x10, 0x20, 0x30), 0x302010u);
}

TEST(Palette, NearestEntryTiesGoToTheEntry) {
  Palette p;
  EXPECT_FALSE(nearest_entry(p, 0));
  // Both entries and the background are equally near here: the entry wins over the background, and
  // the lower index wins over its duplicate.
  p.entries = {{10, 10, 10, 5}, {10, 10, 10, 5}};
  p.background[0] = 10, p.background[1] = 10, p.background[2] = 10;
  EXPECT_EQ(nearest_entry(p, pack(10, 10, 10)), 0u);
  p.background[0] = 255, p.background[1] = 255, p.background[2] = 255;
  // 250 is nearer to the background at 255 than to the entries at 10, so no index comes back.
  EXPECT_FALSE(nearest_entry(p, pack(250, 250, 250)));
}

TEST(Palette, ClusteringIsDeterministicAndMergesByBounds) {
  auto two = kmeans({srgb_to_lab(0), srgb_to_lab(pack(255, 255, 255))}, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_GT(two[0].centre.l, 50);  // sample 1 seeds first
  // Ten equal samples cannot fill four clusters; the result holds one and no empty ones.
  EXPECT_EQ(kmeans(std::vector<Lab>(10, Lab{5, 5, 5}), 4).size(), 1u);
  // The distance stays at about 14.1 in both calls. Only the small cluster's count changes: 50
  // beside 1000 is absorbed, 100 is not.
  auto merged = [](std::uint64_t big, std::uint64_t small) {
    return merge_close_clusters({{{50, 0, 0}, big}, {{50, std::sqrt(200.0f), 0}, small}}).size();
  };
  EXPECT_EQ(merged(1000, 50), 1u);
  EXPECT_EQ(merged(1000, 100), 2u);
  auto order = merge_close_clusters({{{0, 0, 0}, 3}, {{4, 0, 0}, 1}, {{100, 0, 0}, 1}, {{-100, 0, 0}, 1}});
  ASSERT_EQ(order.size(), 3u);
  // The merged centre is weighted by count: (0 * 3 + 4 * 1) / 4 = 1. Of the two single samples,
  // -100 comes before 100 although it was given later.
  EXPECT_FLOAT_EQ(order[0].centre.l, 1.0f);
  EXPECT_FLOAT_EQ(order[1].centre.l, -100.0f);
}

TEST(Palette, Denoise) {
  auto r = testimg::solid(3, 3, 100, 100, 100);
  testimg::set(r, 1, 1, 250, 0, 0);
  testimg::set(r, 2, 2, 1, 2, 3, 0);
  denoise(r);
  // The window holds eight opaque samples, seven of 100 and one of 250, so the median is 100.
  EXPECT_EQ(r.rgba[(1 * 3 + 1) * 4], 100);
  EXPECT_EQ(r.rgba[(2 * 3 + 2) * 4], 1);  // transparent pixels stay
  EXPECT_EQ(r.rgba[(2 * 3 + 2) * 4 + 3], 0);
}

// The plain definition: every opaque pixel takes, per channel, the value at
// n / 2 of its opaque window's sorted samples, read from the unfiltered image.
image::Raster median_reference(const image::Raster& src) {
  auto out = src;
  const int w = int(src.width), h = int(src.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto* p = &src.rgba[(std::size_t(y) * w + x) * 4];
      if (p[3] < 128) continue;
      for (int c = 0; c < 3; ++c) {
        // The window is clipped at the border, so s holds one to nine samples. It is never empty,
        // because the centre pixel has passed the alpha test.
        std::vector<std::uint8_t> s;
        for (int yy = y - 1; yy <= y + 1; ++yy)
          for (int xx = x - 1; xx <= x + 1; ++xx)
            if (yy >= 0 && xx >= 0 && yy < h && xx < w && src.rgba[(std::size_t(yy) * w + xx) * 4 + 3] >= 128)
              s.push_back(src.rgba[(std::size_t(yy) * w + xx) * 4 + c]);
        std::sort(s.begin(), s.end());
        // With an even number of samples this is the upper middle one: {10, 20} gives 20.
        out.rgba[(std::size_t(y) * w + x) * 4 + c] = s[s.size() / 2];
      }
    }
  return out;
}

TEST(Palette, DenoiseIsTheMedianOfTheOpaqueWindow) {
  std::mt19937 rng(3);
  struct Size {
    std::uint32_t w, h;
  };
  // The narrow sizes have no pixel with a full 3 x 3 window, so the border handling decides their
  // whole result.
  for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{2, 2}, Size{3, 3}, Size{17, 9}, Size{64, 5}}) {
    for (int round = 0; round < 6; ++round) {
      auto r = testimg::solid(size.w, size.h, 0, 0, 0);
      for (std::size_t i = 0; i < r.rgba.size(); ++i) {
        // Few levels give ties; alpha round 127/128 and some transparent holes.
        const int v = int(rng() % 5) * 60 + int(rng() % 3);
        r.rgba[i] = i % 4 != 3 ? std::uint8_t(v) : round % 2 == 0 ? 255 : std::uint8_t(rng() % 4 == 0 ? 127 : 128 + rng() % 128);
      }
      auto want = median_reference(r);
      denoise(r);
      EXPECT_EQ(r.rgba, want.rgba) << size.w << " x " << size.h << " round " << round;
    }
  }
}

TEST(Palette, Quantize) {
  auto red = testimg::solid(8, 8, 255, 0, 0);
  auto p = quantize(red, 0);
  ASSERT_EQ(p.entries.size(), 1u);
  EXPECT_EQ(p.entries[0].count, 64u);
  EXPECT_EQ(p.background[2], 255);
  EXPECT_EQ(p.background[0], 0);

  // Two flat regions with an anti-aliased seam column.
  auto seam = testimg::solid(21, 10, 20, 40, 200);
  for (std::uint32_t y = 0; y < 10; ++y) {
    for (std::uint32_t x = 11; x < 21; ++x) testimg::set(seam, x, y, 240, 200, 30);
    testimg::set(seam, 10, y, 130, 120, 115);
  }
  auto q = quantize(seam, 0);
  // The seam has 10 of the 210 pixels and must not get an entry of its own.
  EXPECT_EQ(q.entries.size(), 2u);

  auto clear = testimg::solid(4, 4, 9, 9, 9, 0);
  auto none = quantize(clear, 0);
  EXPECT_TRUE(none.entries.empty());
  // Transparent pixels have their colour overwritten while their alpha stays 0.
  EXPECT_EQ(clear.rgba[0], 255);
  EXPECT_EQ(clear.rgba[2], 255);
  EXPECT_EQ(clear.rgba[3], 0);
}

}  // namespace
