// Image keys, hashed once per distinct data URL. The painter asks for every
// image on every frame, and a photo's data URL runs to megabytes, so the
// digest is kept beside a copy of the text it was made from and found again
// by comparing the text itself (never by a shorter fingerprint alone, which
// could hand an edited image its old key).
#include <cstring>
#include <unordered_map>
#include <vector>

#include "zarvik-editor/render/render_items.h"
#include "zarvik-core/base/sha256.h"

namespace render_items {
namespace {

// Kept texts beyond this many bytes are all let go at once.
constexpr std::size_t kKeyCacheBytes = std::size_t{96} << 20;

struct KeyEntry {
  std::string href;
  std::string key;
};

struct KeyCache {
  std::unordered_map<std::uint64_t, std::vector<KeyEntry>> by_print;
  std::size_t bytes = 0;
};

KeyCache& cache() {
  thread_local KeyCache c;
  return c;
}

std::uint64_t load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Word by word: the engine's libc compares byte by byte.
bool same_bytes(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  std::size_t n = a.size();
  for (; n >= 32; n -= 32, p += 32, q += 32) {
    const std::uint64_t diff = (load64(p) ^ load64(q)) | (load64(p + 8) ^ load64(q + 8)) |
                               (load64(p + 16) ^ load64(q + 16)) | (load64(p + 24) ^ load64(q + 24));
    if (diff) return false;
  }
  return std::memcmp(p, q, n) == 0;
}

// The length and a few bytes near the end, where data URLs differ (their
// beginnings are the same media-type prefix); it only picks the bucket.
std::uint64_t print_of(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull ^ s.size();
  const std::size_t take = std::min<std::size_t>(s.size(), 32);
  for (std::size_t i = s.size() - take; i < s.size(); ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 1099511628211ull;
  return h;
}

}  // namespace

std::string image_key(const std::string& href) {
  KeyCache& c = cache();
  const std::uint64_t print = print_of(href);
  auto it = c.by_print.find(print);
  if (it != c.by_print.end()) {
    for (const KeyEntry& e : it->second)
      if (same_bytes(e.href, href)) return e.key;
  }
  if (c.bytes + href.size() > kKeyCacheBytes) {
    c.by_print.clear();
    c.bytes = 0;
  }
  c.bytes += href.size();
  auto& bucket = c.by_print[print];
  bucket.push_back({href, sha256::hex_digest(href)});
  return bucket.back().key;
}

}  // namespace render_items
