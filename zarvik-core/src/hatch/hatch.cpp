/*
 * Generates the hatch lines of an object and keeps recent results in a list per thread. The cached
 * route checks that the settings are usable, hashes the object's inputs into a 64-bit key,
 * searches the list, and on a miss generates the geometry and inserts it at the front. Generation
 * turns the object's world path into an outline and hands it to the routine for the chosen
 * pattern. Results are shared pointers to constant geometry, so a caller's hatch stays valid after
 * the cache drops it, and no locking is needed for the lists.
 */
#include "zarvik-core/hatch/hatch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <variant>

#include "zarvik-core/base/float_bits.h"
#include "hatch/hatch_patterns.h"
#include "zarvik-core/geom/extrude.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/base/siphash.h"

namespace hatch {

namespace {

// cache_insert dereferences the result of each entry it walks over, so a null result must not be
// stored.
struct CacheEntry {
  std::uint64_t key = 0;
  SharedHatch result;
};

// Most recently used first.
std::vector<CacheEntry>& thread_cache() {
  thread_local std::vector<CacheEntry> cache;
  return cache;
}

void write_point(siphash::Hasher& h, const model::Point& p) {
  h.write_f64(p.x);
  h.write_f64(p.y);
}

// Geometry kind bytes: the primitives in their declaration order, except
// that the stored path takes 6 and the arrow 7.
void write_primitive(siphash::Hasher& h, const model::Primitive& primitive) {
  // The kind byte goes first so that shapes with the same numbers get different input: a Rect of 3
  // by 4 and an Ellipse with radii 3 and 4 differ only there.
  std::visit(
      [&h](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, model::primitive::Rect>) {
          h.write_u8(0);
          h.write_f64(p.width);
          h.write_f64(p.height);
        } else if constexpr (std::is_same_v<T, model::primitive::RoundedRect>) {
          h.write_u8(1);
          h.write_f64(p.width);
          h.write_f64(p.height);
          h.write_f64(p.radius);
        } else if constexpr (std::is_same_v<T, model::primitive::Ellipse>) {
          h.write_u8(2);
          h.write_f64(p.rx);
          h.write_f64(p.ry);
        } else if constexpr (std::is_same_v<T, model::primitive::Line>) {
          h.write_u8(3);
          write_point(h, p.start);
          write_point(h, p.end);
        } else if constexpr (std::is_same_v<T, model::primitive::Polygon>) {
          h.write_u8(4);
          h.write_u32(p.sides);
          h.write_f64(p.radius);
        } else if constexpr (std::is_same_v<T, model::primitive::Star>) {
          h.write_u8(5);
          h.write_u32(p.points);
          h.write_f64(p.outer);
          h.write_f64(p.inner);
        } else {
          // A new primitive type without its own branch stops the build here instead of being
          // hashed as an arrow.
          static_assert(std::is_same_v<T, model::primitive::Arrow>);
          h.write_u8(7);
          h.write_f64(p.length);
          h.write_f64(p.shaft_width);
          h.write_f64(p.head_length);
          h.write_f64(p.head_width);
          h.write_f64(p.head_angle);
        }
      },
      primitive.value);
}

// The path's bytes go through a block buffer: handed to the hasher value by
// value, a 200,000-anchor path cost it a call per field, each misaligned by
// the one-byte fields before it.
class BlockWriter {
 public:
  explicit BlockWriter(siphash::Hasher& h) : h_(h) {}
  // Hands over the remaining bytes. The writer must be destroyed before finish() is called on the
  // hasher, which holds because it is local to write_path.
  ~BlockWriter() { flush(); }
  // Room for the largest record written at once: an anchor with both handles.
  void reserve(std::size_t bytes) {
    // The write methods below do no bounds check, so each record needs a reserve of at least its
    // size beforehand.
    if (kSize - used_ < bytes) flush();
  }
  void u8(std::uint8_t v) { buf_[used_++] = v; }
  void u64(std::uint64_t v) {
    // Both branches store the low byte first, so the byte stream does not depend on the machine.
    // memcpy is used because used_ is often not a multiple of 8.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(buf_ + used_, &v, 8);
    } else {
      for (int i = 0; i < 8; ++i) buf_[used_ + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    used_ += 8;
  }
  void f64(double v) { u64(kv::float_bits(v)); }
  void point(const model::Point& p) {
    f64(p.x);
    f64(p.y);
  }
  void handle(const std::optional<model::Point>& handle) {
    // The leading byte tells a missing handle from one at (0, 0), and marks whether 16 more bytes
    // follow.
    u8(handle ? 1 : 0);
    if (handle) point(*handle);
  }

 private:
  void flush() {
    h_.write(buf_, used_);
    used_ = 0;
  }
  static constexpr std::size_t kSize = 4096;
  siphash::Hasher& h_;
  std::uint8_t buf_[kSize];
  std::size_t used_ = 0;
};

void write_path(siphash::Hasher& h, const model::VectorPath& path) {
  // 16 bytes for the point and 17 for each handle, 50 in all. An anchor without handles takes only
  // 18.
  constexpr std::size_t kAnchorBytes = 2 * 8 + 2 * (1 + 2 * 8);
  BlockWriter w(h);
  w.reserve(1);
  w.u8(6);
  for (const model::SubPath& sub : path.subpaths) {
    w.reserve(9);
    w.u8(sub.closed ? 1 : 0);
    // The count precedes the anchors so that boundaries between subpaths enter the key: two
    // subpaths of two anchors must not hash like one of four.
    w.u64(sub.anchors.size());
    for (const model::Anchor& a : sub.anchors) {
      w.reserve(kAnchorBytes);
      w.point(a.point);
      w.handle(a.handle_in);
      w.handle(a.handle_out);
    }
  }
}

}  // namespace

// Tests only what each pattern depends on: Voronoi needs seeds and ignores spacing and angle,
// Concentric needs spacing, and the others need a finite angle too. NaN and infinity are refused.
bool hatch_usable(const model::HatchMeta& meta) {
  switch (meta.pattern) {
    case model::HatchPattern::Voronoi: return meta.voronoi.seeds != 0;
    case model::HatchPattern::Concentric: return std::isfinite(meta.spacing) && meta.spacing > kMinSpacing;
    default: return std::isfinite(meta.spacing) && meta.spacing > kMinSpacing && std::isfinite(meta.angle_deg);
  }
}

std::uint64_t anchor_total(const HatchGeometry& geometry) {
  std::uint64_t total = 0;
  for (const model::SubPath& sub : geometry) total += sub.anchors.size();
  return total;
}

// Any input that generate_hatch comes to depend on must be written here too, or an edited object
// would get its earlier hatch from the cache. Settings of unselected patterns are included as
// well, so changing one merely costs a recomputation. An object without a hatch is hashed with
// default settings.
std::uint64_t hatch_key(const model::Object& object) {
  const model::HatchMeta meta = object.hatch.value_or(model::HatchMeta{});
  siphash::Hasher h;  // SipHash-1-3, both keys 0
  h.write_u64(object.id);
  for (double t : object.transform) h.write_f64(t);
  h.write_u8(static_cast<std::uint8_t>(meta.pattern));
  h.write_f64(meta.spacing);
  h.write_f64(meta.angle_deg);
  h.write_f64(meta.width);
  h.write_u8(meta.color.r);
  h.write_u8(meta.color.g);
  h.write_u8(meta.color.b);
  h.write_u8(meta.color.a);
  h.write_u8(static_cast<std::uint8_t>(meta.role));
  const model::VoronoiMeta& v = meta.voronoi;
  h.write_u32(v.seeds);
  h.write_u64(v.rng_seed);
  h.write_u32(v.relax);
  h.write_f64(v.min_size);
  h.write_f64(v.max_size);
  h.write_f64(v.round);
  h.write_f64(v.gap);
  h.write_u8(v.clip_to_shape ? 1 : 0);
  h.write_u8(static_cast<std::uint8_t>(v.draw));
  if (const auto* primitive = std::get_if<model::Primitive>(&object.geometry.value))
    write_primitive(h, *primitive);
  else
    write_path(h, std::get<model::VectorPath>(object.geometry.value));
  return h.finish();
}

// One shared empty hatch per thread, so objects without usable settings cost no allocation after
// the first and take no place in the cache.
SharedHatch empty_result() {
  thread_local const SharedHatch empty = std::make_shared<const HatchGeometry>();
  return empty;
}

// Returns null on a miss. A hit moves to the front while the others keep their order: A, B, C with
// a hit on C becomes C, A, B. Keys alone are compared, not the objects.
SharedHatch cache_lookup(std::uint64_t key) {
  auto& cache = thread_cache();
  for (std::size_t i = 0; i < cache.size(); ++i) {
    if (cache[i].key != key) continue;
    std::rotate(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(i),
                cache.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return cache.front().result;
  }
  return nullptr;
}

// Walks from the newest entry and cuts the list behind the one that reaches a limit. That entry
// itself stays, so the new result survives even when it alone exceeds the anchor budget, and the
// list can hold kMaxCacheIndex + 1 entries. Existing keys are not looked for, so callers insert
// only after a failed lookup.
void cache_insert(std::uint64_t key, SharedHatch result) {
  auto& cache = thread_cache();
  cache.insert(cache.begin(), CacheEntry{key, std::move(result)});
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < cache.size(); ++i) {
    if (i >= kMaxCacheIndex) {
      cache.resize(i + 1);
      return;
    }
    total += anchor_total(*cache[i].result);
    if (total >= kCacheAnchorBudget) {
      cache.resize(i + 1);
      return;
    }
  }
}

void cache_clear() { thread_cache().clear(); }
std::size_t cache_size() { return thread_cache().size(); }

SharedHatch hatch_cached(const model::Object& object) {
  if (!object.hatch || !hatch_usable(*object.hatch)) return empty_result();
  const std::uint64_t key = hatch_key(object);
  if (SharedHatch hit = cache_lookup(key)) return hit;
  // An outline that yields nothing still gives a non-null pointer to an empty list. It is cached
  // like any other, so the next lookup counts as a hit and the work is not repeated.
  SharedHatch made = std::make_shared<const HatchGeometry>(generate_hatch(object, *object.hatch));
  cache_insert(key, made);
  return made;
}

HatchGeometry generate_hatch(const model::Object& object, const model::HatchMeta& meta) {
  // Direct callers get the same gate: the patterns assume its guarantees.
  if (!hatch_usable(meta)) return {};
  std::optional<Outline> outline = make_outline(object_paths::world_path(object));
  if (!outline) return {};
  switch (meta.pattern) {
    case model::HatchPattern::Concentric: return concentric_pattern(*outline, meta);
    case model::HatchPattern::Voronoi: return voronoi_pattern(*outline, meta);
    case model::HatchPattern::Continuous: return continuous_pattern(*outline, meta);
    default: return line_patterns(*outline, meta);
  }
}

}  // namespace hatch
