/*
 * Keeps track of font files already downloaded, through a JSON index stored beside them in the
 * fonts folder. A download merges its records into the index under a lock; at registration the
 * index is read back, entries whose file is gone are skipped, and the rest go to the font
 * registry. The same variant parser serves both paths, so a font gets the same weight and style
 * either way. The code also picks the catalogue service's key and reads a font's bytes after
 * checking that its path resolves inside the fonts folder.
 */
#include "app/fonts/google_fonts.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/files/files.h"
#include "app/shell/config.h"
#include "app/shell/paths.h"
#include "app/shell/syserr.h"
#include "zarvik-core/base/unicode.h"
#include "zarvik-fonts/registry.h"

namespace google_fonts {
namespace {

constexpr const char* index_name = "downloaded.json";

// stat follows symbolic links, so a link to a regular file counts; an error of any kind counts as
// no file.
bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Creates the folder when needed, so even callers that only read may bring it into being.
kv::Result<std::string> fonts_dir(const std::string& identifier) {
  KV_TRY(std::string base, paths::app_data_dir(identifier));
  std::string dir = base + "/fonts";
  if (int err = paths::create_dirs(dir)) return kv::fail("Could not create fonts dir: " + syserr::os_error(err));
  return dir;
}

// The environment wins over the built-in key, but a blank or non-UTF-8 value falls through to it.
// None makes load_catalog skip the service.
std::optional<std::string> api_key() {
  if (const char* env = std::getenv("GOOGLE_FONTS_API_KEY")) {
    const std::string_view key = unicode::trim(env);
    if (!key.empty() && unicode::is_valid_utf8(env)) return std::string(key);
  }
  const std::string_view built_in = unicode::trim(config::webfont_key());
  if (!built_in.empty()) return std::string(built_in);
  return std::nullopt;
}

namespace {

// The index's records, or none when the file exists but cannot be read.
std::optional<std::vector<DownloadedFont>> read_index_for_update(const std::string& dir) {
  std::vector<std::uint8_t> bytes;
  if (int err = files::read_whole(dir + "/" + index_name, bytes)) {
    // A missing index is the normal state before the first download, so it reads as empty. Other
    // read errors give none, which stops update_downloaded_index from overwriting records it could
    // not see.
    if (err == ENOENT) return std::vector<DownloadedFont>{};
    return std::nullopt;
  }
  const std::string text(bytes.begin(), bytes.end());
  // Text that is not UTF-8 or does not parse counts as empty, so the next update replaces the
  // file.
  if (!unicode::is_valid_utf8(text)) return std::vector<DownloadedFont>{};
  auto fonts = json::from_json<std::vector<DownloadedFont>>(text);
  if (!fonts) return std::vector<DownloadedFont>{};
  return std::move(fonts).value();
}

}  // namespace

std::vector<DownloadedFont> read_downloaded_index(const std::string& dir) {
  return read_index_for_update(dir).value_or(std::vector<DownloadedFont>{});
}

void update_downloaded_index(const std::string& dir, const std::vector<DownloadedFont>& saved) {
  // The lock spans reading, merging and writing; without it, two downloads in this process could
  // each write back a list lacking the other's records. write_downloaded_index takes no lock
  // itself.
  static std::mutex index_lock;
  std::lock_guard lock(index_lock);
  auto index = read_index_for_update(dir);
  if (!index) return;
  // Family and variant together are the key: old records for the saved pairs go first, so a
  // repeated download replaces its entry and does not duplicate it.
  std::erase_if(*index, [&](const DownloadedFont& f) {
    return std::any_of(saved.begin(), saved.end(),
                       [&](const DownloadedFont& s) { return s.family == f.family && s.variant == f.variant; });
  });
  index->insert(index->end(), saved.begin(), saved.end());
  std::stable_sort(index->begin(), index->end(), [](const DownloadedFont& a, const DownloadedFont& b) {
    return a.family != b.family ? a.family < b.family : a.variant < b.variant;
  });
  write_downloaded_index(dir, *index);
}

void write_downloaded_index(const std::string& dir, const std::vector<DownloadedFont>& fonts) {
  const std::string text = json::to_json_pretty(fonts);
  (void)files::write_file_contents(dir + "/" + index_name,
                                   {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Filters the returned list only; the index on disk keeps its entries for missing files.
std::vector<DownloadedFont> downloaded_fonts(const std::string& identifier) {
  auto dir = fonts_dir(identifier);
  if (!dir) return {};
  std::vector<DownloadedFont> kept;
  for (DownloadedFont& font : read_downloaded_index(*dir))
    if (is_regular_file(font.path)) kept.push_back(std::move(font));
  return kept;
}

kv::Result<std::vector<std::uint8_t>> downloaded_font_bytes(const std::string& identifier,
                                                           const std::string& path) {
  KV_TRY(std::string dir, fonts_dir(identifier));
  char buf[PATH_MAX];
  // realpath resolves links and ".." on both sides, so the comparison sees real locations. The
  // root is copied out of buf before the second call reuses it.
  if (::realpath(dir.c_str(), buf) == nullptr)
    return kv::fail("Could not resolve fonts dir: " + syserr::os_error(errno));
  const std::filesystem::path root(buf);
  if (::realpath(path.c_str(), buf) == nullptr) return kv::fail("Font not found: " + syserr::os_error(errno));
  const std::filesystem::path file(buf);
  // Component by component, so "/data/fonts-old" is not inside "/data/fonts".
  auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  // Reaching the end of root means that each of its components matched. "/data/fonts/../x" has
  // resolved to "/data/x" by now, so the match stops at "fonts" and the read is refused.
  if (r != root.end()) return kv::fail("Refusing to read outside the fonts directory");
  std::vector<std::uint8_t> bytes;
  if (int err = files::read_whole(file.string(), bytes))
    return kv::fail("Could not read font: " + files::read_cause(err));
  return bytes;
}

// Reads leading digits as the weight and looks for "italic" anywhere: "700italic" gives 700 and
// italic, while "regular" and "italic" keep the default weight.
Variant parse_variant(const std::string& variant) {
  std::uint32_t number = 0;
  std::size_t digits = 0;
  for (char c : variant) {
    if (c < '0' || c > '9') break;
    // Past 65,535 the weight falls back to 400 anyway; stop growing.
    if (number <= 65535) number = number * 10 + static_cast<std::uint32_t>(c - '0');
    ++digits;
  }
  Variant out;
  // The cap also prevents overflow, since the largest value reached is 65,535 * 10 + 9 = 655,359.
  // "70000" stops growing at 70,000, fails this range test and keeps the default weight.
  if (digits > 0 && number > 0 && number <= 65535) out.weight = static_cast<std::uint16_t>(number);
  out.italic = variant.find("italic") != std::string::npos;
  return out;
}

// Repeats for stored files the registration that download_google_font does for new ones.
void register_downloaded_fonts(const std::string& identifier) {
  for (const DownloadedFont& font : downloaded_fonts(identifier)) {
    Variant v = parse_variant(font.variant);
    zarvik_fonts::register_font_file(font.family, v.weight, v.italic, font.path);
  }
}

}  // namespace google_fonts
