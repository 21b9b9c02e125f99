/*
 * Finds the font face for a family, weight and italic flag, and keeps the results in a
 * process-wide cache. A lookup tries the cache first, then registered files, then installed faces
 * of that exact family, and last the locator's best match. Registering a file updates the
 * registry, raises its generation and then evicts the family's cached faces. The registry and the
 * cache each have their own lock, and file reads happen outside both.
 */
#include "zarvik-fonts/registry.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "file_bytes.h"
#include "zarvik-fonts/system_fonts.h"

namespace zarvik_fonts {
namespace {

struct FaceKeyHash {
  std::size_t operator()(const FaceKey& k) const {
    std::size_t h = std::hash<std::string>{}(k.family);
    // The italic flag takes the lowest bit beneath the weight: 700 italic packs to 1401. The rest
    // mixes that value into the family's hash.
    return h ^ (std::hash<std::uint32_t>{}((std::uint32_t{k.weight} << 1) | (k.italic ? 1u : 0u)) + 0x9e3779b97f4a7c15ull +
                (h << 6) + (h >> 2));
  }
};

// Never destroyed: download tasks and stamp jobs may still run while the
// process exits.
struct Registry {
  // Guards `families`; the generation is atomic because resolve_face reads it without this lock.
  std::shared_mutex lock;
  std::unordered_map<std::string, std::vector<RegisteredFont>> families;
  // Counts registrations, so that a face built from what the registry held
  // before a registration is not cached after that registration's eviction.
  std::atomic<std::uint64_t> generation{0};
};
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

struct FaceCache {
  std::shared_mutex lock;
  std::unordered_map<FaceKey, SharedFace, FaceKeyHash> faces;
};
FaceCache& cache() {
  static auto* c = new FaceCache;
  return *c;
}

// The caller must hold the cache's lock exclusively. Faces already handed out live on through
// their shared pointers.
void evict_locked(FaceCache& c, const std::string& family) {
  std::erase_if(c.faces, [&](const auto& entry) { return entry.first.family == family; });
}

// `entries` must not be empty, as the first one is the starting candidate.
kv::Result<SharedFace> read_registered(const std::string& family, const std::vector<RegisteredFont>& entries,
                                       std::uint16_t weight, bool italic) {
  const RegisteredFont* best = &entries.front();
  std::uint32_t best_distance = face_distance(best->weight, best->italic, weight, italic);
  for (const RegisteredFont& e : entries) {
    std::uint32_t d = face_distance(e.weight, e.italic, weight, italic);
    // Strictly less, so on a tie the earlier entry stays.
    if (d < best_distance) best = &e, best_distance = d;
  }
  auto bytes = read_file(best->path);
  if (!bytes) return kv::fail("failed to read font '" + family + "': " + bytes.message());
  // A registered file is always opened at its first face, index 0.
  return SharedFace(std::make_shared<FaceData>(FaceData{std::move(*bytes), 0}));
}

// Takes the faces by value so that the winner's bytes can be moved out instead of copied.
std::optional<SharedFace> best_installed(std::uint16_t weight, bool italic, std::vector<SystemFace> faces) {
  if (faces.empty()) return std::nullopt;
  std::stable_sort(faces.begin(), faces.end(), [&](const SystemFace& a, const SystemFace& b) {
    auto da = face_distance(a.weight, a.italic, weight, italic);
    auto db = face_distance(b.weight, b.italic, weight, italic);
    // With 500 wanted, 400 and 600 are equally far and the lighter 400 wins; the face index
    // settles faces of equal weight and style.
    if (da != db) return da < db;
    if (a.weight != b.weight) return a.weight < b.weight;
    if (a.italic != b.italic) return !a.italic;
    return a.face_index < b.face_index;
  });
  SystemFace& first = faces.front();
  return SharedFace(std::make_shared<FaceData>(FaceData{std::move(first.bytes), first.face_index}));
}

kv::Result<SharedFace> read_best_match(const std::string& family, std::uint16_t weight, bool italic) {
  auto handle = best_match(family, weight, italic);
  if (!handle) return kv::fail("font family '" + family + "' not found: " + handle.message());
  auto bytes = handle_bytes(*handle);
  if (!bytes) return kv::fail("failed to read font '" + family + "': " + bytes.message());
  return SharedFace(std::make_shared<FaceData>(FaceData{std::move(*bytes), handle->face_index}));
}

// Files are read, the locator asked and faces sorted without any lock held.
kv::Result<SharedFace> build_face(const std::string& family, std::uint16_t weight, bool italic) {
  auto entries = registered_entries(family);
  // Registered files take precedence: once a family has one, a failed read is returned as an error
  // and installed fonts are not tried.
  if (entries && !entries->empty()) return read_registered(family, *entries, weight, italic);
  if (auto installed = best_installed(weight, italic, system_family_handles(family))) return std::move(*installed);
  return read_best_match(family, weight, italic);
}

}  // namespace

std::uint32_t face_distance(std::uint16_t weight, bool italic, std::uint16_t wanted_weight, bool wanted_italic) {
  // Subtracts the smaller from the larger, since a negative difference would wrap in the unsigned
  // result.
  std::uint32_t d = weight > wanted_weight ? weight - wanted_weight : wanted_weight - weight;
  // For weights up to 1000 the right style beats any weight difference: with 400 upright wanted,
  // 900 upright scores 500 and 400 italic scores 10000.
  return d + (italic != wanted_italic ? 10000u : 0u);
}

void register_font_file(const std::string& family, std::uint16_t weight, bool italic, const std::string& path) {
  {
    Registry& r = registry();
    std::unique_lock lock(r.lock);
    auto& list = r.families[family];
    // Registering the same weight and style again replaces the old path instead of adding a second
    // entry.
    std::erase_if(list, [&](const RegisteredFont& e) { return e.weight == weight && e.italic == italic; });
    list.push_back(RegisteredFont{path, weight, italic});
    // Raised after the list has changed and before the eviction below; resolve_face relies on this
    // order.
    r.generation.fetch_add(1);
  }
  // The two locks are never held together.
  FaceCache& c = cache();
  std::unique_lock lock(c.lock);
  evict_locked(c, family);
}

// Returns a copy, so callers can read files from it without holding the lock.
std::optional<std::vector<RegisteredFont>> registered_entries(const std::string& family) {
  Registry& r = registry();
  std::shared_lock lock(r.lock);
  auto it = r.families.find(family);
  if (it == r.families.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> registered_families() {
  Registry& r = registry();
  std::shared_lock lock(r.lock);
  std::vector<std::string> names;
  names.reserve(r.families.size());
  for (const auto& [name, entries] : r.families) names.push_back(name);
  return names;
}

void evict_family(const std::string& family) {
  FaceCache& c = cache();
  std::unique_lock lock(c.lock);
  evict_locked(c, family);
}

kv::Result<SharedFace> resolve_face(const std::string& family, std::uint16_t weight, bool italic) {
  FaceKey key{family, weight, italic};
  FaceCache& c = cache();
  {
    std::shared_lock lock(c.lock);
    auto it = c.faces.find(key);
    if (it != c.faces.end()) return it->second;
  }
  // Must be read before build_face looks at the registry, or a registration in between would go
  // unnoticed.
  const std::uint64_t generation = registry().generation.load();
  KV_TRY(SharedFace built, build_face(family, weight, italic));
  // Another thread may have resolved the same key meanwhile: the first
  // insertion wins and everyone shares it.
  std::unique_lock lock(c.lock);
  // Checked under the cache lock. A registration has either raised the number already, and the
  // face is returned uncached, or its eviction still waits for this lock and will remove the
  // entry.
  if (registry().generation.load() != generation) return built;
  // try_emplace leaves an existing entry alone, so the result may be the face another thread
  // built.
  auto [it, inserted] = c.faces.try_emplace(std::move(key), std::move(built));
  return it->second;
}

kv::Result<std::vector<std::uint8_t>> face_bytes(const std::string& family, std::uint16_t weight, bool italic) {
  KV_TRY(SharedFace face, resolve_face(family, weight, italic));
  return face->bytes;
}

}  // namespace zarvik_fonts
