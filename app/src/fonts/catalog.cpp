// The web-font catalogue: a one-day cache in the app data folder over the
// catalogue service, with the built-in list as the last resort.
#include <chrono>

#include "app/files/files.h"
#include "app/fonts/google_fonts.h"
#include "app/online/http.h"
#include "app/shell/paths.h"
#include "bundled_catalog.h"
#include "zarvik-core/base/unicode.h"

namespace google_fonts {
namespace {

constexpr const char* cache_name = "google_fonts_catalog.json";
// Inclusive limit in seconds: an entry aged 86,399 is still fresh, one aged 86,400 (a full day) is
// not.
constexpr std::uint64_t max_fresh_age = 86399;

// Works byte by byte on unsigned values, so the shift and mask index the hex table correctly for
// bytes above 127. "a b+" becomes "a+b%2B".
std::string form_encode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '*')
      out += static_cast<char>(c);
    else if (c == ' ')
      out += '+';
    else
      out += {'%', hex[c >> 4], hex[c & 15]};
  }
  return out;
}

// The service's list, or none for any failure (the reason is not wanted).
std::optional<std::vector<WebFont>> fetch_live(const std::string& key) {
  http::Request request;
  request.url = std::string("https://") + catalog_host + "/webfonts/v1/webfonts?key=" + form_encode(key) +
                "&sort=popularity";
  request.timeout = std::chrono::seconds(20);
  http::Exchange exchange = http::fetch(request);
  if (!exchange.ok() || exchange.response.status < 200 || exchange.response.status > 299) return std::nullopt;
  if (!unicode::is_valid_utf8(exchange.response.body)) return std::nullopt;
  auto list = json::from_json<WebFontList>(exchange.response.body);
  if (!list) return std::nullopt;
  return std::move(list->items);
}

}  // namespace

std::optional<std::uint64_t> system_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 would wrap to a huge number in the unsigned cast, so it counts as no
  // time at all.
  if (since.count() < 0) return std::nullopt;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

// A missing, unreadable, non-UTF-8 or unparsable file all count as no cache, which sends
// load_catalog on to the service instead of failing.
std::optional<CatalogCache> read_catalog_cache(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (files::read_whole(path, bytes) != 0) return std::nullopt;
  const std::string text(bytes.begin(), bytes.end());
  if (!unicode::is_valid_utf8(text)) return std::nullopt;
  auto cache = json::from_json<CatalogCache>(text);
  if (!cache) return std::nullopt;
  return std::move(cache).value();
}

kv::Result<std::vector<WebFont>> bundled_catalog() {
  auto fonts = json::from_json<std::vector<WebFont>>(bundled_catalog_text());
  if (!fonts) return kv::fail("Bundled Google Fonts catalog is unreadable: " + fonts.error().message);
  return std::move(fonts).value();
}

// Tries a fresh cache, then the service, then a cache of any age, then the bundled list. Force
// skips only the first step, so a forced load without a connection can still answer from the
// cache.
kv::Result<FontCatalog> load_catalog(const std::string& identifier, bool force, const Clock& clock) {
  KV_TRY(std::string dir, paths::app_data_dir(identifier));
  const std::string cache_path = dir + "/" + cache_name;
  std::optional<CatalogCache> cache = read_catalog_cache(cache_path);
  if (cache && !force) {
    const std::optional<std::uint64_t> now = clock();
    // An unknown time or a fetched_at in the future gives age 0, which keeps the cache and stops
    // the subtraction from wrapping. With fetched_at 1000, a clock of 900 gives 0 and a clock of
    // 87,400 gives 86,400, which is stale.
    const std::uint64_t age = now && *now > cache->fetched_at ? *now - cache->fetched_at : 0;
    if (age <= max_fresh_age) return FontCatalog{std::move(cache->fonts), CatalogSource::cached};
  }
  // Without a key the service is not asked at all.
  if (const std::optional<std::string> key = api_key()) {
    if (auto live = fetch_live(*key)) {
      // The list is copied into the cache text before it is moved into the result below. A
      // fetched_at of 0 from an unreadable clock makes the entry stale as soon as the clock works
      // again.
      const std::string text = json::to_json_compact(CatalogCache{clock().value_or(0), *live});
      // Not being able to cache only costs a fetch next time.
      (void)files::write_file_contents(cache_path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
      return FontCatalog{std::move(*live), CatalogSource::live};
    }
  }
  if (cache) return FontCatalog{std::move(cache->fonts), CatalogSource::cached};
  KV_TRY(std::vector<WebFont> bundled, bundled_catalog());
  return FontCatalog{std::move(bundled), CatalogSource::bundled};
}

}  // namespace google_fonts
