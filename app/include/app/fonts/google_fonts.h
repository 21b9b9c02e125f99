#pragma once
// Downloaded web fonts: the "fonts" folder of the app data folder, its index
// "downloaded.json", and their registration with the font registry so that
// downloads survive restarts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <cstdint>
#include <functional>

#include "app/fonts/webfont.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/base/result.h"

namespace google_fonts {

// One downloaded font file and where it is stored.
struct DownloadedFont {
  std::string family;
  std::string variant;
  std::string path;
  friend bool operator==(const DownloadedFont&, const DownloadedFont&) = default;
};

struct Variant {
  std::uint16_t weight = 400;
  bool italic = false;
  friend bool operator==(const Variant&, const Variant&) = default;
};

// The folder, created with its parents when missing; fails with the app data
// folder's sentences or "Could not create fonts dir: {}".
kv::Result<std::string> fonts_dir(const std::string& identifier);

// The catalogue service's key: GOOGLE_FONTS_API_KEY trimmed, else the
// built-in key trimmed; none when both are blank.
std::optional<std::string> api_key();

// The records of "downloaded.json" in `dir`; empty for a missing or
// unreadable file, text that is not UTF-8, or anything but an array of
// records.
std::vector<DownloadedFont> read_downloaded_index(const std::string& dir);

// Replaces "downloaded.json" in `dir` (two-space indented); failures are
// ignored.
void write_downloaded_index(const std::string& dir, const std::vector<DownloadedFont>& fonts);

// Replaces the index's records of the same (family, variant) by `saved`,
// keeping the index sorted by family then variant. One process-wide lock
// orders overlapping updates, so concurrent downloads keep each other's
// records; an index that exists but cannot be read (other than a missing
// file or unparsable text) is left as it is rather than overwritten.
void update_downloaded_index(const std::string& dir, const std::vector<DownloadedFont>& saved);

// The index's records whose path names an existing regular file, in index
// order; empty when the fonts folder cannot be had.
std::vector<DownloadedFont> downloaded_fonts(const std::string& identifier);

// The bytes of a file inside the fonts folder (links and ".." resolved
// first); anything that resolves outside is refused with "Refusing to read
// outside the fonts directory".
kv::Result<std::vector<std::uint8_t>> downloaded_font_bytes(const std::string& identifier, const std::string& path);

// Weight from the leading digits (400 for none, 0 or above 65,535); italic
// when the name contains "italic".
Variant parse_variant(const std::string& variant);

// Registers every listed file with the font registry, in index order. Run by
// the setup hook at start-up; never fails.
void register_downloaded_fonts(const std::string& identifier);

// ---- The catalogue ----------------------------------------------------------

// The catalogue service's host, the font file host (every host under its
// parent domain may serve files) and the service's second file host.
inline constexpr const char* catalog_host = "www.googleapis.com";
inline constexpr const char* file_host = "fonts.gstatic.com";
inline constexpr const char* second_file_host = "fonts.googleapis.com";

// The cache file's record; none for a missing, unreadable or unparsable file.
std::optional<CatalogCache> read_catalog_cache(const std::string& path);

// The list built into the program, parsed anew on every call; fails with
// "Bundled Google Fonts catalog is unreadable: " and the reader's error.
kv::Result<std::vector<WebFont>> bundled_catalog();

// Seconds since the epoch, none before it.
using Clock = std::function<std::optional<std::uint64_t>()>;
std::optional<std::uint64_t> system_seconds();

// A cache younger than a day unless forced, else a live fetch (cached for
// the next day), else the cache of any age, else the built-in list. Only the
// app data folder's and the built-in list's failures are reported.
kv::Result<FontCatalog> load_catalog(const std::string& identifier, bool force, const Clock& clock = system_seconds);

// ---- Downloads ---------------------------------------------------------------

// ASCII letters and digits kept, every other character one "_"; "font" for
// an empty text.
std::string font_file_name(const std::string& text);

// The URL as it will be requested: https, on the font hosts only.
kv::Result<std::string> check_font_url(const std::string& url);

inline constexpr std::uint64_t max_font_bytes = 20971520;

// Downloads the family's files (one variant, or all in variant byte order)
// into the fonts folder, registers them and records them in the index.
kv::Result<std::vector<DownloadedFont>> download_google_font(const std::string& identifier, const std::string& family,
                                                             const std::optional<std::string>& variant);

}  // namespace google_fonts

template <>
struct json::Codec<google_fonts::DownloadedFont> : json::Record<google_fonts::DownloadedFont> {
  static constexpr std::string_view name = "DownloadedFont";
  static constexpr json::Field fields[] = {
      json::field<&google_fonts::DownloadedFont::family>("family", json::required),
      json::field<&google_fonts::DownloadedFont::variant>("variant", json::required),
      json::field<&google_fonts::DownloadedFont::path>("path", json::required)};
};
