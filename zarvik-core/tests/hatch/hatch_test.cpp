/*
 * Checks hatch generation, its cache and the point-in-shape queries behind it through the public
 * functions. Small helpers build rectangles, settings and results of a chosen size, so that a test
 * can change one thing against a known base. The cache is state shared by the whole process:
 * hatch_cached fills it, cache_insert and cache_lookup reach it directly, and lookups change its
 * order, so the order of calls inside a test matters. Tests that count entries or compare result
 * pointers therefore run on a fixture that empties the cache around them. The winding tests need
 * no cache and compare an indexed answer with the plain one, point by point.
 */
#include "zarvik-core/hatch/hatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "path_builders.h"
#include "zarvik-core/hatch/hatch_steps.h"
#include "zarvik-core/geom/curve_shapes.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/base/pcg32.h"
#include "zarvik-core/base/siphash.h"

namespace hatch_test {

using model::HatchPattern;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The id takes part in the cache key, so callers that need many distinct entries with equal
// geometry vary the id alone.
model::Object hatched_rect(double w, double h, model::HatchMeta meta, std::uint64_t id = 1) {
  model::Object o;
  o.id = id;
  o.geometry.value = model::Primitive{model::primitive::Rect{w, h}};
  o.hatch = meta;
  return o;
}

// Fields not set here keep the defaults of HatchMeta; the Voronoi rows and the key test fill in
// more by hand.
model::HatchMeta meta_of(HatchPattern pattern, double spacing = 10, double angle = 0) {
  model::HatchMeta m;
  m.pattern = pattern;
  m.spacing = spacing;
  m.angle_deg = angle;
  return m;
}

// The clear before a test matters as much as the one after: HatchGate calls hatch_cached without
// this fixture and leaves its entries behind, which would upset the exact counts expected here.
class HatchCache : public ::testing::Test {
 protected:
  void SetUp() override { hatch::cache_clear(); }
  void TearDown() override { hatch::cache_clear(); }
};

// The predicate and the generator must agree: a row marked usable also has to give a non-empty
// hatch, and a refused one an empty result.
TEST(HatchGate, SettingsThatCanMakeAHatch) {
  struct Row {
    model::HatchMeta meta;
    bool usable;
  };
  // Zero spacing and a NaN angle would each refuse a line pattern, yet this row is usable, so
  // neither value may gate Voronoi. There the seed count decides, as the zero-seed row below
  // shows.
  model::HatchMeta voronoi_no_spacing = meta_of(HatchPattern::Voronoi, 0, kNaN);
  voronoi_no_spacing.voronoi.seeds = 120;
  model::HatchMeta voronoi_no_seeds = meta_of(HatchPattern::Voronoi, 10);
  voronoi_no_seeds.voronoi.seeds = 0;
  // The spacing limit is exclusive: 0.05 is refused and 0.0500001 passes. Infinite and NaN spacing
  // are refused too, and so is a non-finite angle for Lines and Triangle, while Concentric accepts
  // a NaN angle.
  const Row rows[] = {
      {meta_of(HatchPattern::Lines, 0.05), false},
      {meta_of(HatchPattern::Lines, 0.0500001), true},
      {meta_of(HatchPattern::Cross, 0.05), false},
      {meta_of(HatchPattern::Concentric, 0.05), false},
      {meta_of(HatchPattern::Continuous, INFINITY), false},
      {meta_of(HatchPattern::Wave, kNaN), false},
      {meta_of(HatchPattern::Lines, 10, kNaN), false},
      {meta_of(HatchPattern::Triangle, 10, INFINITY), false},
      {meta_of(HatchPattern::Concentric, 10, kNaN), true},
      {voronoi_no_spacing, true},
      {voronoi_no_seeds, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(hatch::hatch_usable(r.meta), r.usable) << static_cast<int>(r.meta.pattern) << " " << r.meta.spacing;
    // The square is ten times as wide as the largest finite spacing in the table, so a usable row
    // has room for strokes and an empty result means the settings were turned down.
    const hatch::SharedHatch got = hatch::hatch_cached(hatched_rect(100, 100, r.meta));
    EXPECT_EQ(!got->empty(), r.usable) << static_cast<int>(r.meta.pattern) << " " << r.meta.spacing;
  }
}

TEST_F(HatchCache, ObjectsWithoutAHatchShareTheEmptyResult) {
  model::Object plain = hatched_rect(10, 10, {});
  plain.hatch.reset();
  const auto a = hatch::hatch_cached(plain), b = hatch::hatch_cached(plain);
  EXPECT_TRUE(a->empty());
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a.get(), hatch::empty_result().get());
  // The shared empty result is handed out without an insert, so objects that have no hatch cannot
  // push real hatches out of the cache.
  EXPECT_EQ(hatch::cache_size(), 0u);
}

TEST_F(HatchCache, OpenPathsGiveAnEmptyListThatIsCached) {
  model::Object line = hatched_rect(0, 0, meta_of(HatchPattern::Lines));
  // The settings are usable but a line encloses no area, so generation does run and yields
  // nothing. That outcome is stored, unlike the case of an object with no hatch, and the repeat
  // below gets the same pointer.
  line.geometry.value = model::Primitive{model::primitive::Line{{0, 0}, {100, 100}}};
  const auto a = hatch::hatch_cached(line);
  EXPECT_TRUE(a->empty());
  EXPECT_EQ(hatch::cache_size(), 1u);
  EXPECT_EQ(hatch::hatch_cached(line).get(), a.get());
}

TEST_F(HatchCache, HitsAndMisses) {
  const model::Object base = hatched_rect(100, 50, meta_of(HatchPattern::Lines, 5));
  const auto first = hatch::hatch_cached(base);
  ASSERT_FALSE(first->empty());
  EXPECT_EQ(hatch::hatch_cached(base).get(), first.get()) << "a repeat is served, not regenerated";

  // A row marked as a hit changes something the key must ignore; the others change something that
  // must lead to a new entry.
  struct Row {
    const char* change;
    void (*apply)(model::Object&);
    bool hit;
  };
  // Head and name stay out of the key. The negative zero row works on bits: -0.0 compares equal to
  // 0.0 but has its sign bit set, so a key made from compared values would wrongly hit. The
  // Voronoi seed counts even though the pattern here is Lines.
  const Row rows[] = {
      {"head", [](model::Object& o) { o.hatch->head = 3; }, true},
      {"name", [](model::Object& o) { o.name = "other"; }, true},
      {"id", [](model::Object& o) { o.id = 2; }, false},
      {"width", [](model::Object& o) { o.hatch->width = 2; }, false},
      {"color", [](model::Object& o) { o.hatch->color.g = 1; }, false},
      {"role", [](model::Object& o) { o.hatch->role = model::Role::Cut; }, false},
      {"transform", [](model::Object& o) { o.transform[4] = 1; }, false},
      {"negative zero", [](model::Object& o) { o.transform[5] = -0.0; }, false},
      {"voronoi seed", [](model::Object& o) { o.hatch->voronoi.rng_seed = 9; }, false},
      {"geometry", [](model::Object& o) { o.geometry.value = model::Primitive{model::primitive::Rect{100, 51}}; }, false},
  };
  for (const Row& r : rows) {
    // A fresh copy for each row keeps the changes from piling up. The pointer test below is sound
    // because the variable first still owns its result, so that address cannot be reused by a
    // later allocation.
    model::Object o = base;
    r.apply(o);
    EXPECT_EQ(hatch::hatch_key(o) == hatch::hatch_key(base), r.hit) << r.change;
    EXPECT_EQ(hatch::hatch_cached(o).get() == first.get(), r.hit) << r.change;
  }
}

TEST_F(HatchCache, KeysTellPathsApartByEveryByte) {
  // Same anchors, one handle present: the presence byte must differ.
  model::VectorPath a = testpaths::of({testpaths::square(0, 0, 10)});
  model::VectorPath b = a;
  b.subpaths[0].anchors[1].handle_in = model::Point{10, 0};
  model::VectorPath c = a;
  // The anchors stay the same and just the closed flag differs, which must be enough to change the
  // key.
  c.subpaths[0].closed = false;
  model::Object oa = hatched_rect(0, 0, meta_of(HatchPattern::Lines));
  // Copied before the paths are assigned, so the three objects share id, transform and hatch
  // settings and a differing key can come from the path alone.
  model::Object ob = oa, oc = oa;
  oa.geometry.value = a;
  ob.geometry.value = b;
  oc.geometry.value = c;
  EXPECT_NE(hatch::hatch_key(oa), hatch::hatch_key(ob));
  EXPECT_NE(hatch::hatch_key(oa), hatch::hatch_key(oc));
  // A path and a primitive with the same corners are different kinds.
  EXPECT_NE(hatch::hatch_key(oa), hatch::hatch_key(hatched_rect(10, 10, meta_of(HatchPattern::Lines))));
}

// The expected stream is spelled out here instead of being taken from the library, so a change of
// field order, width or encoding in the key fails this test even if hits and misses still look
// right.
TEST(HatchKey, IsSipHashOfTheDocumentedByteStream) {
  // The stream written out byte by byte: integers little-endian, floats as
  // their IEEE bits, handles as a presence byte and their point.
  std::vector<std::uint8_t> bytes;
  // Emits the low byte first: put(77, 4) appends 77, 0, 0, 0.
  auto put = [&](std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Copies the bit pattern instead of converting the value, which keeps -0.0 and NaN distinct in
  // the stream.
  auto put_f = [&](double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    put(bits, 8);
  };
  model::Object o;
  // Eight different bytes, so a wrong byte order shows; the first byte in the stream must be 0x08.
  o.id = 0x0102030405060708u;
  o.transform = {1, -0.0, 0.5, 2, 10, -20};
  model::HatchMeta m = meta_of(HatchPattern::Wave, 2.5, 15);
  m.width = 0.3;
  m.color = {1, 2, 3, 4};
  m.role = model::Role::Cut;
  m.voronoi.seeds = 77;
  m.voronoi.rng_seed = 0xfeedu;
  m.voronoi.relax = 3;
  m.voronoi.min_size = 1;
  m.voronoi.max_size = 9;
  m.voronoi.round = 0.25;
  // A NaN never equals itself, but its bits hash like any others.
  m.voronoi.gap = kNaN;
  m.voronoi.clip_to_shape = true;
  o.hatch = m;
  model::VectorPath path = testpaths::of({testpaths::circle(0, 0, 5), testpaths::square(1, 2, 3)});
  path.subpaths[0].anchors[2].handle_in.reset();  // one handle absent
  path.subpaths[1].closed = false;
  o.geometry.value = path;

  put(o.id, 8);
  for (double t : o.transform) put_f(t);
  put(static_cast<std::uint8_t>(m.pattern), 1);
  put_f(m.spacing), put_f(m.angle_deg), put_f(m.width);
  put(m.color.r, 1), put(m.color.g, 1), put(m.color.b, 1), put(m.color.a, 1);
  put(static_cast<std::uint8_t>(m.role), 1);
  // The widths differ on purpose: four bytes for the seed count, eight for the random seed, four
  // for relax.
  put(m.voronoi.seeds, 4), put(m.voronoi.rng_seed, 8), put(m.voronoi.relax, 4);
  put_f(m.voronoi.min_size), put_f(m.voronoi.max_size), put_f(m.voronoi.round), put_f(m.voronoi.gap);
  // The leading 1 is clip_to_shape, set to true above; the draw mode follows with its default
  // value.
  put(1, 1), put(static_cast<std::uint8_t>(m.voronoi.draw), 1);
  put(6, 1);
  for (const model::SubPath& sub : path.subpaths) {
    put(sub.closed ? 1 : 0, 1);
    put(sub.anchors.size(), 8);
    for (const model::Anchor& a : sub.anchors) {
      put_f(a.point.x), put_f(a.point.y);
      // An absent handle adds a single 0 byte and no point, while a present one adds a 1 and
      // sixteen bytes of coordinates. Without the presence byte, streams of different paths could
      // run together.
      for (const auto& h : {a.handle_in, a.handle_out}) {
        put(h ? 1 : 0, 1);
        if (h) put_f(h->x), put_f(h->y);
      }
    }
  }
  EXPECT_EQ(hatch::hatch_key(o), siphash::hash13(bytes.data(), bytes.size()));
}

// Makes a result with a chosen anchor count and default anchors, so that the budget tests can
// control sizes without generating a hatch.
hatch::SharedHatch result_of(std::size_t anchors) {
  model::SubPath sub;
  sub.anchors.resize(anchors);
  return std::make_shared<const hatch::HatchGeometry>(hatch::HatchGeometry{sub});
}

TEST_F(HatchCache, SixtyFourEntriesAreKept) {
  for (std::uint64_t id = 1; id <= 64; ++id) hatch::hatch_cached(hatched_rect(20, 20, meta_of(HatchPattern::Lines), id));
  EXPECT_EQ(hatch::cache_size(), 64u);
  const model::Object first = hatched_rect(20, 20, meta_of(HatchPattern::Lines), 1);
  // Holding this pointer lets the last check tell a kept entry from one generated again.
  const hatch::SharedHatch kept = hatch::cache_lookup(hatch::hatch_key(first));
  ASSERT_NE(kept, nullptr) << "64 distinct hatches all fit";

  // The lookup made id 1 the newest; id 2 is now the oldest and goes next.
  hatch::hatch_cached(hatched_rect(20, 20, meta_of(HatchPattern::Lines), 65));
  EXPECT_EQ(hatch::cache_size(), 64u);
  EXPECT_EQ(hatch::cache_lookup(hatch::hatch_key(hatched_rect(20, 20, meta_of(HatchPattern::Lines), 2))), nullptr);
  EXPECT_EQ(hatch::hatch_cached(first).get(), kept.get());
}

TEST_F(HatchCache, TheSixtyFifthDistinctHatchPushesOutTheFirst) {
  const model::Object first = hatched_rect(20, 20, meta_of(HatchPattern::Lines), 1);
  const hatch::SharedHatch original = hatch::hatch_cached(first);
  // Ids 2 to 65 are 64 further entries, so the last insert evicts id 1, which has not been touched
  // since it went in.
  for (std::uint64_t id = 2; id <= 65; ++id) hatch::hatch_cached(hatched_rect(20, 20, meta_of(HatchPattern::Lines), id));
  // The variable original still owns the evicted result, so the new one must live at another
  // address and the inequality below is meaningful.
  const hatch::SharedHatch again = hatch::hatch_cached(first);
  EXPECT_NE(again.get(), original.get()) << "regenerated";
  EXPECT_EQ(*again, *original) << "held results stay valid and equal";
}

TEST_F(HatchCache, AnchorBudgetTrimsOlderEntries) {
  struct Step {
    std::size_t anchors;
    std::size_t size_after;
  };
  // Sizes add up from the newest entry; the one that reaches 400000 stays and older ones go. The
  // steps build on each other and cannot be reordered: after the lone 400000, two inserts of 10
  // give 10 + 10 + 400000, which crosses at the third entry, so three remain.
  const Step steps[] = {
      {10, 1}, {10, 2}, {10, 3},
      {400000, 1},  // alone over the budget: the newest always stays
      {10, 2},      // the entry that crosses the budget stays
      {10, 3},
      {399990, 2},  // 399990 + 10 reaches the budget at the second entry
  };
  std::uint64_t key = 100;
  for (const Step& s : steps) {
    hatch::cache_insert(++key, result_of(s.anchors));
    EXPECT_EQ(hatch::cache_size(), s.size_after) << "after inserting " << s.anchors;
    // The entry just inserted is already at the front, so this lookup does not disturb the order
    // the next step relies on.
    EXPECT_NE(hatch::cache_lookup(key), nullptr);
  }
}

TEST_F(HatchCache, LookupMovesTheEntryToTheFront) {
  hatch::cache_insert(1, result_of(200000));
  hatch::cache_insert(2, result_of(100000));
  ASSERT_NE(hatch::cache_lookup(1), nullptr);  // order now 1, 2
  hatch::cache_insert(3, result_of(150000));   // 150k + 200k + 100k: 2 crosses
  EXPECT_EQ(hatch::cache_size(), 3u);
  // Without the earlier lookup the order would be 4, 3, 2, 1 with running sums 100k, 250k, 350k
  // and 550k, crossing at the last entry, so nothing would go. Losing entry 2 therefore proves
  // that the lookup reorders.
  hatch::cache_insert(4, result_of(100000));  // 4, 3, 1 reach 450k: 2 goes
  EXPECT_EQ(hatch::cache_lookup(2), nullptr);
  EXPECT_NE(hatch::cache_lookup(1), nullptr);
}

TEST(HatchSnapping, GridRepeatsAndNonFinitePoints) {
  // The grid step is 1e-4: 1.00006 is 10000.6 steps and rounds to 10001, and -0.00016 is -1.6
  // steps and rounds to -2. The expected values are written as step count times 1e-4 so that exact
  // comparison of doubles works.
  const auto two = hatch::push_snapped_vec({0.00004, 1.00006}, {2.5, -0.00016});
  ASSERT_TRUE(two);
  EXPECT_EQ(two->at(0), (overlay::Point{0, 10001 * 1e-4}));
  EXPECT_EQ(two->at(1), (overlay::Point{25000 * 1e-4, -2 * 1e-4}));
  EXPECT_FALSE(hatch::push_snapped_vec({1, 1}, {1.00001, 1}));  // one point after snapping
  // One NaN coordinate refuses the whole run, even though two good points would be left.
  EXPECT_FALSE(hatch::push_snapped_iter({{0, 0}, {1, kNaN}, {2, 2}}));
  // The second point repeats the first, and 0.00001 is a tenth of a step and snaps to 0, so the
  // fourth repeats the third; three points remain.
  const std::vector<curve::Point> run{{0, 0}, {0, 0}, {1, 0}, {1, 0.00001}, {2, 0}};
  const auto slice = hatch::push_snapped_slice(run);
  ASSERT_TRUE(slice);
  EXPECT_EQ(slice->size(), 3u);
}

// A wobbly ring of many lines and curves with a hole.
curve::BezPath wobbly_ring_with_hole() {
  curve::BezPath path;
  const int n = 400;
  for (int i = 0; i < n; ++i) {
    // The radius swings between 42 and 58 in seven waves, so a horizontal line can cross the
    // outline many times.
    const double t = 2 * M_PI * i / n, r = 50 + 8 * std::sin(7 * t);
    const curve::Point p{r * std::cos(t), r * std::sin(t)};
    if (i == 0) path.move_to(p);
    else if (i % 3 == 0) path.curve_to(p + curve::Point{3, -4}, p + curve::Point{-2, 5}, p);
    else path.line_to(p);
  }
  path.close_path();
  path.move_to({-10, -10});
  path.quad_to({0, -30}, {10, -10});
  path.line_to({10, 10});
  path.line_to({-10, 10});  // left open: winding closes it
  return path;
}

TEST(HatchWinding, BandsAgreeWithTheWholePath) {
  // Probed at random points and exactly at vertex heights, where half-open
  // rules bite.
  const curve::BezPath path = wobbly_ring_with_hole();
  const hatch::WindingIndex index(path);
  auto g = rng::Pcg32::from_seed(5);
  int inside = 0;
  for (int k = 0; k < 4000; ++k) {
    // A draw of 0.25 becomes -35. The range from -70 to 70 reaches past the largest vertex radius
    // of 58, so points outside the shape are probed too.
    const curve::Point p{g.next_f64() * 140 - 70, g.next_f64() * 140 - 70};
    ASSERT_EQ(index.winding(p), curve::winding(path, p)) << p.x << "," << p.y;
    inside += index.winding(p) != 0;
  }
  // Guards against probes that agree merely because they miss the shape. The ring covers about
  // 7950 of the 19600 square units, so roughly 1600 of 4000 hits are expected.
  EXPECT_GT(inside, 1000);
  curve::for_each_segment(path, [&](const curve::PathSeg& s) {
    for (double dx : {-0.5, 0.0, 0.5}) {
      const curve::Point p{s.start().x + dx, s.start().y};
      ASSERT_EQ(index.winding(p), curve::winding(path, p));
    }
  });
  // A NaN height belongs to no band and must give 0 instead of a bad index.
  EXPECT_EQ(index.winding({0, kNaN}), 0);
}

// The remembered answers must be the outline's own everywhere: asked twice
// (the second time from memory) at random points, next to every vertex and
// on the box's edges.
TEST(HatchWinding, InsideGridAgreesWithTheOutline) {
  // A triangle with one nearly flat edge and one long slanted edge, in contrast to the
  // axis-aligned rectangle beside it.
  curve::BezPath diagonal;
  diagonal.move_to({0, 0});
  diagonal.line_to({100, 1});
  diagonal.line_to({0, 100});
  diagonal.close_path();
  const curve::BezPath shapes[] = {wobbly_ring_with_hole(), curve::rect_path({0, 0, 100, 100}), diagonal};
  for (const curve::BezPath& path : shapes) {
    const std::optional<hatch::Outline> outline = hatch::make_outline(path);
    ASSERT_TRUE(outline);
    hatch::InsideGrid grid(*outline);
    const curve::Rect b = outline->box;
    std::vector<curve::Point> probes;
    auto g = rng::Pcg32::from_seed(8);
    for (int k = 0; k < 3000; ++k)
      probes.push_back({b.x0 + g.next_f64() * (b.x1 - b.x0), b.y0 + g.next_f64() * (b.y1 - b.y0)});
    curve::for_each_segment(path, [&](const curve::PathSeg& s) {
      // Offsets of 1e-12 land practically on the outline, where an answer remembered for a
      // neighbouring point would be wrong; 0.3 steps clearly off it.
      for (double d : {-0.3, -1e-12, 0.0, 1e-12, 0.3})
        probes.push_back(s.start() + curve::Point{d, d / 3}), probes.push_back(s.start() + curve::Point{d, 0});
    });
    for (double f : {0.0, 0.5, 1.0})
      probes.push_back({b.x0, b.y0 + f * (b.y1 - b.y0)}), probes.push_back({b.x0 + f * (b.x1 - b.x0), b.y1});
    probes.push_back({kNaN, 5});
    int inside = 0;
    for (int pass = 0; pass < 2; ++pass)
      for (const curve::Point& p : probes) {
        ASSERT_EQ(grid.inside(p.x, p.y), outline->inside(p)) << p.x << "," << p.y << " pass " << pass;
        inside += outline->inside(p);
      }
    // Both passes are counted, so the 3000 random probes alone give 6000 answers; the triangle
    // fills half its box and yields about 3000.
    EXPECT_GT(inside, 1000);
  }
}

}  // namespace hatch_test
