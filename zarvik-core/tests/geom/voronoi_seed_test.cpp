/*
 * Fixes how seed points for Voronoi cells are drawn, moved and added, in places down to the last
 * bit. Random seeds use up the generator in a set order, so some tests run a second generator from
 * the same seed alongside and compare states or values. The relaxation and splitting tests start
 * from reproducible seeds, and some rebuild the diagram with voronoi_cells to check the outcome
 * against it. A predicate on x and y stands for the region to fill, with always and never as its
 * two extremes.
 */
#include "zarvik-core/geom/voronoi_seed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zarvik-core/base/float_bits.h"
#include "zarvik-core/base/sha256.h"

namespace voronoi_seed_test {

using voronoi::Point;
using voronoi::Rect;

const Rect kBox{0, 0, 100, 100};
bool always(double, double) { return true; }
bool never(double, double) { return false; }

TEST(RandomSeeds, NothingToDrawLeavesTheGeneratorAlone) {
  // A count of zero, a box without width and a box without height. The generator state must stay
  // put too, or whatever is drawn next from it would shift.
  for (const auto& [r, count] : {std::pair{kBox, 0u}, {Rect{0, 0, 0, 5}, 10u}, {Rect{0, 5, 5, 5}, 10u}}) {
    auto g = rng::Pcg32::from_seed(9);
    EXPECT_TRUE(voronoi::random_seeds(r, count, 0, g, always).empty());
    EXPECT_EQ(g.state, rng::Pcg32::from_seed(9).state);
  }
}

TEST(RandomSeeds, RejectedCandidatesStillCostTwoDraws) {
  auto g = rng::Pcg32::from_seed(9), ref = rng::Pcg32::from_seed(9);
  EXPECT_TRUE(voronoi::random_seeds(kBox, 25, 0, g, never).empty());
  // Up to 40 candidates are tried per requested seed, so 25 seeds that are all refused cost 1000
  // candidates and 2000 draws.
  for (int i = 0; i < 40 * 25 * 2; ++i) ref.next_u32();
  EXPECT_EQ(g.state, ref.state);
}

TEST(RandomSeeds, CandidatesComeFromConsecutiveDraws) {
  auto g = rng::Pcg32::from_seed(1), ref = rng::Pcg32::from_seed(1);
  const auto pts = voronoi::random_seeds({10, 20, 30, 60}, 50, 1e-7, g, always);
  ASSERT_EQ(pts.size(), 50u);
  for (const Point& p : pts) {
    // x is drawn before y, and the comparison is exact: u scales the width 30 - 10 and v the
    // height 60 - 20. Swapping the draws or rearranging the arithmetic changes existing drawings.
    const double u = ref.next_f64(), v = ref.next_f64();
    EXPECT_EQ(p, (Point{10 + u * 20, 20 + v * 40}));
  }
}

TEST(RandomSeeds, SpacingIsNeverBroken) {
  auto g = rng::Pcg32::from_seed(4);
  // The region covers 8750 square units. Even the densest packing at distance 4 needs about 13.9
  // units per seed, so only some 630 fit and the 2000 asked for are out of reach.
  const auto pts = voronoi::random_seeds(kBox, 2000, 4.0, g, [](double x, double y) { return x + y < 150; });
  EXPECT_GT(pts.size(), 100u);
  EXPECT_LT(pts.size(), 2000u);  // the spacing caps how many fit
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_LT(pts[i].x + pts[i].y, 150);
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GE(std::hypot(pts[i].x - pts[j].x, pts[i].y - pts[j].y), 4.0);
  }
}

// Spacing 0 and an open region accept every candidate, so the same seed number gives the same n
// points in each test.
std::vector<Point> some_seeds(std::uint64_t seed, std::uint32_t n) {
  auto g = rng::Pcg32::from_seed(seed);
  return voronoi::random_seeds(kBox, n, 0, g, always);
}

TEST(LloydRelax, TrivialCasesReturnTheSeeds) {
  // Two seeds are too few to relax, and zero rounds ask for nothing; both must hand the input back
  // unchanged.
  const std::vector<Point> two{{1, 1}, {5, 5}};
  EXPECT_EQ(voronoi::lloyd_relax(two, kBox, 10, always), two);
  const auto many = some_seeds(2, 30);
  EXPECT_EQ(voronoi::lloyd_relax(many, kBox, 0, always), many);
  EXPECT_EQ(voronoi::relax_weighted(two, kBox, 10, 1.0, [](double, double) { return 1.0; }), two);
}

TEST(LloydRelax, DuplicatesGoInTheFirstIteration) {
  auto seeds = some_seeds(2, 30);
  // The near copy lies 1e-7 from seed 0, within the 1e-6 that counts as the same site, so 31
  // points go in and 30 come out.
  seeds.insert(seeds.begin() + 3, Point{seeds[0].x + 1e-7, seeds[0].y});
  const auto once = voronoi::lloyd_relax(seeds, kBox, 1, always);
  EXPECT_EQ(once.size(), 30u);
}

TEST(LloydRelax, CentroidsOutsideTheRegionKeepTheSite) {
  const auto seeds = some_seeds(3, 40);
  const auto half = [](double x, double) { return x < 50; };
  const auto moved = voronoi::lloyd_relax(seeds, kBox, 1, half);
  // One round can be recomputed by hand: build the cells of the unmoved seeds, take each centroid,
  // and keep the old site where the centroid falls at x = 50 or beyond. The comparison is exact
  // because both sides run the same functions.
  const auto d = voronoi::voronoi_cells(seeds, kBox);
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const auto c = voronoi::polygon_centroid(d.cells[i]);
    EXPECT_EQ(moved[i], c->x < 50 ? *c : d.sites[i]);
  }
}

// A huge count stops once the seeds settle or after the cap; either way more
// iterations than the cap give the cap's result.
TEST(LloydRelax, HugeIterationCountsReturn) {
  const auto seeds = some_seeds(6, 12);
  const auto capped = voronoi::lloyd_relax(seeds, kBox, voronoi::kMaxRelaxIterations, always);
  EXPECT_EQ(voronoi::lloyd_relax(seeds, kBox, 4294967295u, always), capped);
  const auto w = [](double x, double) { return 1.0 + x; };
  EXPECT_EQ(voronoi::relax_weighted(seeds, kBox, 4294967295u, 5.0, w),
            voronoi::relax_weighted(seeds, kBox, voronoi::kMaxRelaxIterations, 5.0, w));
  // Without this check the equalities above would also pass if relaxation moved nothing.
  EXPECT_NE(capped, seeds);
}

// The digest of every coordinate's bits: relaxed seeds feed drawings that
// are compared byte for byte, so the relaxation must not change a single bit.
std::string bits_digest(const std::vector<Point>& pts) {
  sha256::Hasher h;
  for (const Point& p : pts) {
    // Hashing bits instead of printed numbers makes even a last-place difference, or 0.0 against
    // -0.0, change the digest. Point order counts as well.
    const std::uint64_t b[2] = {kv::float_bits(p.x), kv::float_bits(p.y)};
    h.update(b, sizeof b);
  }
  return sha256::to_hex(h.finish()).substr(0, 16);
}

// With jitter 0 the corners of every grid square lie on one circle, so its diagonals tie. A tiny
// jitter shifts columns and rows by different amounts and turns exact ties into near ones.
std::vector<Point> grid_seeds(int n, double step, double jitter) {
  std::vector<Point> out;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      out.push_back({5 + i * step + (j % 3) * jitter, 5 + j * step + (i % 2) * jitter});
  return out;
}

// Random seeds, cocircular grids (many ties among the cell corners), a
// region with a hole that rejects centroids, and duplicates; each relaxed
// far enough that most seeds move every round.
TEST(LloydRelax, ResultsAreKeptBitForBit) {
  // Keeps points more than about 17.3 and less than 50 units from the centre, so centroids that
  // land in the hole are refused.
  const auto ring = [](double x, double y) {
    const double r2 = (x - 50) * (x - 50) + (y - 50) * (y - 50);
    return r2 < 2500 && r2 > 300;
  };
  auto spaced = [&] {
    auto g = rng::Pcg32::from_seed(21);
    return voronoi::random_seeds(kBox, 1200, 1.0, g, ring);
  };
  auto with_duplicates = [] {
    auto s = some_seeds(5, 200);
    // Repeats seeds 0, 3, 6 up to 117 exactly, giving 240 points for 200 sites.
    for (std::size_t i = 0; i < 40; ++i) s.push_back(s[i * 3]);
    return s;
  };
  // Each digest depends on the seeds, the number of rounds and the order of every floating-point
  // operation, so a rearranged sum is enough to fail a row.
  const struct {
    const char* name;
    std::vector<Point> seeds;
    std::uint32_t rounds;
    voronoi::InsideFn inside;
    const char* digest;
  } cases[] = {
      {"random", some_seeds(11, 400), 120, always, "23d9c7f62fd11452"},
      {"spaced in a ring", spaced(), 150, ring, "aeff9ce9101b22fc"},
      // Exactly cocircular seeds: tied cell corners, ordered by our own
      // atan2 so that the native build and the engine agree.
      {"square grid", grid_seeds(9, 10, 0), 40, always, "176a0b41e83f76f5"},
      {"nearly square grid", grid_seeds(9, 10, 1e-9), 40, always, "f4d304cbd1ef66b8"},
      {"duplicates", with_duplicates(), 60, always, "f4e9b4c7f17f7c67"},
      {"row of points", {{10, 50}, {20, 50}, {30, 50}, {40, 50}, {50, 50}, {60, 50.5}}, 30, always, "3dac18984a7f8adb"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bits_digest(voronoi::lloyd_relax(c.seeds, kBox, c.rounds, c.inside)), c.digest) << c.name;
  const auto w = [](double x, double y) { return 1.0 + x * 0.1 + y * y * 0.01; };
  EXPECT_EQ(bits_digest(voronoi::relax_weighted(some_seeds(13, 60), kBox, 8, 0.7, w)), "fec37055f2a73ede") << "weighted";
}

TEST(RelaxWeighted, UnusableStepsSampleEveryUnit) {
  const auto seeds = some_seeds(8, 20);
  const auto w = [](double x, double y) { return x * y; };
  const auto unit = voronoi::relax_weighted(seeds, kBox, 2, 1.0, w);
  // Zero, negative, NaN, tiny and infinite steps all fall back to a step of 1. The last check
  // shows that a usable step does alter the result.
  for (double step : {0.0, -3.0, std::nan(""), 1e-7, HUGE_VAL})
    EXPECT_EQ(voronoi::relax_weighted(seeds, kBox, 2, step, w), unit) << step;
  EXPECT_NE(voronoi::relax_weighted(seeds, kBox, 2, 2.0, w), unit);
}

TEST(SplitLargeCells, AddsAtMostOneSeedPerCellAndIteration) {
  const auto seeds = some_seeds(12, 10);
  // Sizes of 0 and NaN switch splitting off. A size of 100 allows cells of 100 x 100, the whole
  // box, so none is too large.
  EXPECT_EQ(voronoi::split_large_cells(seeds, kBox, 0, 5, always), seeds);
  EXPECT_EQ(voronoi::split_large_cells(seeds, kBox, std::nan(""), 5, always), seeds);
  EXPECT_EQ(voronoi::split_large_cells(seeds, kBox, 100, 5, always), seeds);

  const auto once = voronoi::split_large_cells(seeds, kBox, 20, 1, always);
  EXPECT_GT(once.size(), seeds.size());
  EXPECT_LE(once.size(), 2 * seeds.size());
  // New seeds go to the end and the old ones keep their index and position.
  EXPECT_TRUE(std::equal(seeds.begin(), seeds.end(), once.begin()));

  const auto more = voronoi::split_large_cells(seeds, kBox, 20, 50, always);
  const auto d = voronoi::voronoi_cells(more, kBox);
  // The size is the side of a square: 20 allows an area of 400.
  for (const auto& cell : d.cells) EXPECT_LE(voronoi::polygon_area(cell), 400.0 + 1e-9);
  // A region that refuses every point gets no new seeds, however large the cells are.
  EXPECT_EQ(voronoi::split_large_cells(seeds, kBox, 20, 50, never), seeds);
}

}  // namespace voronoi_seed_test
