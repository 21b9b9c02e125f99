// The design-library catalogue: manifest address, fetch, item address check
// and the manifest cache.
#include "app/online/library.h"

#include <cstdlib>
#include <ctime>

#include "app/files/files.h"
#include "app/online/site.h"
#include "app/shell/paths.h"
#include "zarvik-core/base/unicode.h"

namespace library {
namespace {

constexpr const char* cache_name = "library_manifest.json";

std::optional<std::uint64_t> now_seconds() {
  const std::time_t t = std::time(nullptr);
  if (t < 0) return std::nullopt;
  return static_cast<std::uint64_t>(t);
}

kv::Result<Manifest> fetch_manifest() {
  http::Request request = http_client(std::chrono::seconds(20));
  request.url = manifest_url();
  request.max_body = max_manifest_bytes;
  // fetch does not treat an error status as a fault, so refusing it here turns it into
  // Fault::stopped. The status is already filled in by then, and the message below can name it.
  request.on_head = [](const http::Response& head) { return head.status >= 200 && head.status <= 299; };
  http::Exchange e = http::fetch(request);
  switch (e.fault) {
    case http::Fault::none:
      break;
    case http::Fault::unreachable:
      return kv::fail(site::could_not_reach());
    case http::Fault::stopped:
      return kv::fail("The library is not available right now (" + http::status_text(e.response.status) + ").");
    case http::Fault::body:
    case http::Fault::too_large:
      return kv::fail("Unreadable library manifest: " + e.error);
  }
  // Bytes that are not valid UTF-8 are replaced before parsing. The addresses are checked before
  // the manifest is returned, so load_manifest caches only what passed.
  return check_manifest_urls(unicode::decode_lossy(e.response.body));
}

// An unreadable clock is stored as 0, which looks old once the clock works again. A failed write
// is ignored, since the fetched manifest is still good to return.
void write_cache(const std::string& path, const Manifest& manifest) {
  ManifestCache cache{now_seconds().value_or(0), manifest};
  const std::string text = json::to_json_compact(cache);
  (void)files::write_file_contents(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace

http::Request http_client(std::chrono::seconds timeout) {
  http::Request r;
  r.user_agent = user_agent;
  r.timeout = timeout;
  // With redirects off, a 3xx answer stays the final one, and fetch_manifest refuses it like any
  // other status outside 200 to 299.
  r.follow_redirects = false;
  return r;
}

std::string manifest_url() {
  // The override replaces the whole address, not only the host.
  return site::env_override("LIBRARY_MANIFEST_URL").value_or("https://" + site::www_host() + "/api/library");
}

// An unknown time counts as young, and a fetched_at in the future gives age 0 instead of wrapping.
// The limit itself is still young.
bool is_young(std::uint64_t fetched_at, std::optional<std::uint64_t> now) {
  if (!now) return true;
  const std::uint64_t age = *now > fetched_at ? *now - fetched_at : 0;
  return age <= young_cache_seconds;
}

// A missing, unreadable or unparsable file is simply no cache, so load_manifest goes on to fetch.
std::optional<ManifestCache> read_manifest_cache(const std::string& path) {
  auto text = files::read_text_file(path);
  if (!text) return std::nullopt;
  auto cache = json::from_json<ManifestCache>(*text);
  if (!cache) return std::nullopt;
  return std::move(cache).value();
}

kv::Status check_item_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (!url.starts_with(scheme)) return kv::fail("Library element URL is not https.");
  std::string_view rest = url.substr(scheme.size());
  const std::string host = http::ascii_lower(rest.substr(0, rest.find_first_of("/?#")));
  if (host.empty()) return kv::fail("Library element URL has no host.");
  const std::string& suffix = site::blob_suffix();
  // The host must be longer than the suffix, so something has to stand before it. If the suffix
  // were ".blob.example", "a.blob.example" would pass and ".blob.example" alone would not.
  if (host == site::maker_domain() || host == site::www_host() ||
      (host.size() > suffix.size() && host.ends_with(suffix)))
    return {};
  return kv::fail("Library element URL points off-site (" + host + ").");
}

kv::Result<Manifest> check_manifest_urls(std::string_view text) {
  auto manifest = json::from_json<Manifest>(text);
  if (!manifest) return kv::fail("Unexpected library manifest: " + manifest.message());
  // One refused address rejects the whole manifest; the item's title is added so the message shows
  // which entry caused it.
  for (const Item& item : manifest->items) {
    kv::Status ok = check_item_url(item.url);
    if (!ok) return kv::fail(ok.message() + " (" + item.title + ")");
  }
  return std::move(manifest).value();
}

// Answers from a young cache, else from the network, else from an old cache. A forced load skips
// the first step but still falls back to the last.
kv::Result<Loaded> load_manifest(const std::string& identifier, bool force) {
  KV_TRY(std::string dir, paths::app_data_dir(identifier));
  const std::string path = dir + "/" + cache_name;
  std::optional<ManifestCache> cache = read_manifest_cache(path);
  if (cache && !force && is_young(cache->fetched_at, now_seconds()))
    return Loaded{std::move(cache->manifest), Source::cached, std::nullopt};

  auto fetched = fetch_manifest();
  if (fetched) {
    // Written before the move below empties the manifest.
    write_cache(path, *fetched);
    return Loaded{std::move(fetched).value(), Source::live, std::nullopt};
  }
  // An old cache travels with the fetch error, so the caller can show the items and still tell
  // that the refresh failed. With no cache, the error itself is the result.
  if (cache) return Loaded{std::move(cache->manifest), Source::cached, fetched.message()};
  return std::move(fetched).error();
}

// Flattens the loaded manifest into one result and passes the source and any refresh error along
// with it.
kv::Result<CatalogResult> library_catalog(const std::string& identifier, bool force) {
  KV_TRY(Loaded loaded, load_manifest(identifier, force));
  return CatalogResult{std::move(loaded.manifest.updated_at), std::move(loaded.manifest.categories),
                       std::move(loaded.manifest.items), loaded.source, std::move(loaded.error)};
}

}  // namespace library
