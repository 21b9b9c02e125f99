#pragma once
// Hatch fills: the line work the plotter draws inside an object's outline,
// generated from its hatch settings and served from a per-thread cache.
// Results are pure geometry in the object's world space; colour, role and
// head are the caller's to attach.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "zarvik-core/model/geometry.h"
#include "zarvik-core/hatch/hatch_settings.h"
#include "zarvik-core/model/object.h"

namespace hatch {

using HatchGeometry = std::vector<model::SubPath>;
// Immutable once made; shared by the cache and every caller on one thread.
using SharedHatch = std::shared_ptr<const HatchGeometry>;

// Cache bounds: entries beyond index kMaxCacheIndex go, and so does every
// entry older than the one whose results bring the anchor total to
// kCacheAnchorBudget. The newest entry always stays.
inline constexpr std::size_t kMaxCacheIndex = 63;
inline constexpr std::uint64_t kCacheAnchorBudget = 400000;

// Settings that can make a hatch: voronoi needs seeds; every other pattern
// a finite spacing above 0.05; all but concentric a finite angle as well.
bool hatch_usable(const model::HatchMeta& meta);

// The object's hatch, generated once per key and thread. Objects without
// usable settings get the thread's shared empty result.
SharedHatch hatch_cached(const model::Object& object);

// The fill itself, uncached; empty when nothing can be drawn.
HatchGeometry generate_hatch(const model::Object& object, const model::HatchMeta& meta);

// SipHash-1-3 (zero keys) over the id, transform, settings (head left out)
// and geometry, floats as their IEEE bits. Objects without hatch settings
// hash as if they had the defaults.
std::uint64_t hatch_key(const model::Object& object);

SharedHatch cache_lookup(std::uint64_t key);
void cache_insert(std::uint64_t key, SharedHatch result);
// The thread's empty result (one shared list per thread).
SharedHatch empty_result();
// Drops every entry of this thread's cache; results held elsewhere live on.
void cache_clear();
std::size_t cache_size();

// Anchors over all subpaths, the measure of the cache budget.
std::uint64_t anchor_total(const HatchGeometry& geometry);

}  // namespace hatch
