#pragma once
// The design library: the manifest of the maker's online library (fetched,
// checked and cached in `library_manifest.json`), the check of item
// addresses, and item artwork cached as `library/<stem>.svg`, both in the
// application data folder.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/online/http.h"
#include "zarvik-core/base/result.h"
#include "zarvik-core/json/json.h"

namespace library {

struct Category {
  std::string id;
  std::string slug;
  std::string name;
  std::optional<std::string> parent_id;
  std::int64_t sort_order = 0;
};

struct Item {
  std::string id;
  std::string title;
  std::string category_id;
  std::vector<std::string> tags;
  std::string url;
  std::optional<double> width;
  std::optional<double> height;
  std::uint64_t bytes = 0;
  std::string updated_at;
};

struct Manifest {
  std::string updated_at;
  std::vector<Category> categories;
  std::vector<Item> items;
};

// The content of `library_manifest.json`.
struct ManifestCache {
  std::uint64_t fetched_at = 0;  // Unix seconds
  Manifest manifest;
};

enum class Source { live, cached };

struct Loaded {
  Manifest manifest;
  Source source = Source::live;
  std::optional<std::string> error;  // why a cached manifest stands in
};

// The answer of `library_catalog`.
struct CatalogResult {
  std::string updated_at;
  std::vector<Category> categories;
  std::vector<Item> items;
  Source source = Source::live;
  std::optional<std::string> error;
};

// The answer of `library_item_svg`.
struct ItemSvg {
  std::string svg;
  std::string hash;  // SHA-256 of svg, 64 lower-case hex digits
};

inline constexpr std::uint64_t young_cache_seconds = 86399;
inline constexpr std::uint64_t max_item_bytes = 4194304;
inline constexpr std::uint64_t max_manifest_bytes = 64ull << 20;
inline constexpr const char* user_agent = "Korvantile/1.2.9";

// A GET of the library with the user agent and the total time-out; no
// redirects (a redirect would bypass the item address check).
http::Request http_client(std::chrono::seconds timeout);

// `LIBRARY_MANIFEST_URL` as it stands when it is valid UTF-8 and not
// blank, else the built-in address on the maker's www host.
std::string manifest_url();

// Young: fetched at most 86,399 s before `now`, or in the future; any cache
// is young while the clock reads before 1970 (`now` absent).
bool is_young(std::uint64_t fetched_at, std::optional<std::uint64_t> now);

// The cache in the file, or nothing for a missing, unreadable, non-UTF-8
// or unparsable file.
std::optional<ManifestCache> read_manifest_cache(const std::string& path);

kv::Status check_item_url(std::string_view url);
// Parses a fetched body and checks every item address; the first bad item
// refuses the whole manifest.
kv::Result<Manifest> check_manifest_urls(std::string_view text);

// The cached manifest while young, else a fetch (cache written on success;
// the cache stands in, with the failure, when the fetch fails).
kv::Result<Loaded> load_manifest(const std::string& identifier, bool force);
kv::Result<CatalogResult> library_catalog(const std::string& identifier, bool force);

// Item artwork.
kv::Result<std::string> cache_dir(const std::string& identifier);
// Ids of only A-Z, a-z, 0-9 and "-" are their own stem; any other id gets
// "~" and 16 hex digits of its SHA-256, so two ids never share a file.
std::string cache_file_stem(std::string_view id);
std::string item_cache_path(const std::string& dir, std::string_view id);
// "<svg" begins and ends within the first 4,096 characters.
bool looks_like_svg(std::string_view text);
std::string hash_svg(std::string_view text);
kv::Result<ItemSvg> library_item_svg(const std::string& identifier, const std::string& id);

}  // namespace library

template <>
struct json::Codec<library::Category> : json::Record<library::Category> {
  static constexpr std::string_view name = "Category";
  static constexpr json::Field fields[] = {
      json::field<&library::Category::id>("id", json::required),
      json::field<&library::Category::slug>("slug", json::required),
      json::field<&library::Category::name>("name", json::required),
      json::field<&library::Category::parent_id>("parentId"),
      json::field<&library::Category::sort_order>("sortOrder")};
};

template <>
struct json::Codec<library::Item> : json::Record<library::Item> {
  static constexpr std::string_view name = "Item";
  static constexpr json::Field fields[] = {
      json::field<&library::Item::id>("id", json::required),
      json::field<&library::Item::title>("title", json::required),
      json::field<&library::Item::category_id>("categoryId", json::required),
      json::field<&library::Item::tags>("tags"),
      json::field<&library::Item::url>("url", json::required),
      json::field<&library::Item::width>("width"),
      json::field<&library::Item::height>("height"),
      json::field<&library::Item::bytes>("bytes"),
      json::field<&library::Item::updated_at>("updatedAt")};
};

template <>
struct json::Codec<library::Manifest> : json::Record<library::Manifest> {
  static constexpr std::string_view name = "Manifest";
  static constexpr json::Field fields[] = {json::field<&library::Manifest::updated_at>("updatedAt"),
                                           json::field<&library::Manifest::categories>("categories"),
                                           json::field<&library::Manifest::items>("items")};
};

template <>
struct json::Codec<library::ManifestCache> : json::Record<library::ManifestCache> {
  static constexpr std::string_view name = "ManifestCache";
  static constexpr json::Field fields[] = {
      json::field<&library::ManifestCache::fetched_at>("fetched_at", json::required),
      json::field<&library::ManifestCache::manifest>("manifest", json::required)};
};

template <>
struct json::Codec<library::Source> : json::Enum<library::Source> {
  static constexpr json::Word<library::Source> words[] = {{"live", library::Source::live},
                                                          {"cached", library::Source::cached}};
};

template <>
struct json::Codec<library::CatalogResult> : json::Record<library::CatalogResult> {
  static constexpr std::string_view name = "CatalogResult";
  static constexpr json::Field fields[] = {json::field<&library::CatalogResult::updated_at>("updatedAt"),
                                           json::field<&library::CatalogResult::categories>("categories"),
                                           json::field<&library::CatalogResult::items>("items"),
                                           json::field<&library::CatalogResult::source>("source"),
                                           json::field<&library::CatalogResult::error>("error")};
};

template <>
struct json::Codec<library::ItemSvg> : json::Record<library::ItemSvg> {
  static constexpr std::string_view name = "ItemSvg";
  static constexpr json::Field fields[] = {json::field<&library::ItemSvg::svg>("svg"),
                                           json::field<&library::ItemSvg::hash>("hash")};
};
