/*
 * Carries font data between JSON text and plain value structs: each struct or enum has a
 * json::Codec specialisation further down that ties JSON keys or words to its members. The
 * service's answer, the cache and the final FontCatalog all hold the same WebFont vector, so a
 * font keeps one shape on its way through them. The specialisations come after the namespace
 * closes because they need the complete types and belong to json's scope.
 */
#pragma once
// The records of the web-font catalogue: one family (`WebFont`), its
// variable-font axes, the catalogue service's answer and the cached
// catalogue. Read and written only through these codecs.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zarvik-core/json/json.h"

namespace google_fonts {

struct Axis {
  std::string tag;
  double start = 0;
  double end = 0;
  // WebFont's defaulted comparison relies on this one; without it that operator would be deleted.
  // The doubles are compared exactly, with no tolerance.
  friend bool operator==(const Axis&, const Axis&) = default;
};

struct WebFont {
  std::string family;
  std::vector<std::string> variants;
  std::vector<std::string> subsets;
  std::string version;
  std::string lastModified;
  std::map<std::string, std::string> files;  // variant -> URL of its file
  std::string category;
  std::optional<std::string> menu;
  std::optional<std::string> kind;
  // An absent list and an empty one are different values and compare unequal.
  std::optional<std::vector<Axis>> axes;
  friend bool operator==(const WebFont&, const WebFont&) = default;
};

// The catalogue service's answer.
struct WebFontList {
  std::optional<std::string> kind;
  std::vector<WebFont> items;
};

// "google_fonts_catalog.json": seconds since the epoch and the fetched list.
struct CatalogCache {
  // Unsigned, so compare before subtracting: with a clock at 100 and fetched_at at 160, the
  // difference wraps to 2^64 - 60 instead of -60.
  std::uint64_t fetched_at = 0;
  std::vector<WebFont> fonts;
};

// A new enumerator also needs its word in the Codec table below.
enum class CatalogSource { live, cached, bundled };

struct FontCatalog {
  std::vector<WebFont> fonts;
  // A default-constructed catalogue reports bundled, so code that fills it from the service or the
  // cache must set this too.
  CatalogSource source = CatalogSource::bundled;
};

}  // namespace google_fonts

template <>
struct json::Codec<google_fonts::Axis> : json::Record<google_fonts::Axis> {
  static constexpr std::string_view name = "Axis";
  static constexpr json::Field fields[] = {json::field<&google_fonts::Axis::tag>("tag", json::required),
                                           json::field<&google_fonts::Axis::start>("start", json::required),
                                           json::field<&google_fonts::Axis::end>("end", json::required)};
};

template <>
struct json::Codec<google_fonts::WebFont> : json::Record<google_fonts::WebFont> {
  using F = google_fonts::WebFont;
  static constexpr std::string_view name = "WebFont";
  // version, lastModified and category are plain strings without the required mark, so an empty
  // value cannot show whether the key was missing; menu, kind and axes can, being optional.
  static constexpr json::Field fields[] = {
      json::field<&F::family>("family", json::required),   json::field<&F::variants>("variants", json::required),
      json::field<&F::subsets>("subsets", json::required), json::field<&F::version>("version"),
      json::field<&F::lastModified>("lastModified"),       json::field<&F::files>("files", json::required),
      json::field<&F::category>("category"),               json::field<&F::menu>("menu"),
      json::field<&F::kind>("kind"),                       json::field<&F::axes>("axes")};
};

template <>
struct json::Codec<google_fonts::WebFontList> : json::Record<google_fonts::WebFontList> {
  static constexpr std::string_view name = "WebFontList";
  static constexpr json::Field fields[] = {json::field<&google_fonts::WebFontList::kind>("kind"),
                                           json::field<&google_fonts::WebFontList::items>("items")};
};

template <>
struct json::Codec<google_fonts::CatalogCache> : json::Record<google_fonts::CatalogCache> {
  static constexpr std::string_view name = "CatalogCache";
  // Both keys are required: a fetched_at left at its default 0 would read as a fetch in 1970.
  static constexpr json::Field fields[] = {
      json::field<&google_fonts::CatalogCache::fetched_at>("fetched_at", json::required),
      json::field<&google_fonts::CatalogCache::fonts>("fonts", json::required)};
};

template <>
struct json::Codec<google_fonts::CatalogSource> : json::Enum<google_fonts::CatalogSource> {
  static constexpr json::Word<google_fonts::CatalogSource> words[] = {
      {"live", google_fonts::CatalogSource::live},
      {"cached", google_fonts::CatalogSource::cached},
      {"bundled", google_fonts::CatalogSource::bundled}};
};

template <>
struct json::Codec<google_fonts::FontCatalog> : json::Record<google_fonts::FontCatalog> {
  static constexpr std::string_view name = "FontCatalog";
  static constexpr json::Field fields[] = {json::field<&google_fonts::FontCatalog::fonts>("fonts"),
                                           json::field<&google_fonts::FontCatalog::source>("source")};
};
