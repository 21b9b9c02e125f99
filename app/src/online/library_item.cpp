// Design-library item artwork: the item cache and the checked download.
#include <openssl/evp.h>

#include <cstdint>

#include "app/files/files.h"
#include "app/online/library.h"
#include "app/online/site.h"
#include "app/shell/paths.h"
#include "app/shell/syserr.h"
#include "zarvik-core/base/sha256.h"
#include "zarvik-core/base/unicode.h"

namespace library {
namespace {

constexpr std::size_t svg_search_chars = 4096;

// The ranges are spelled out so the locale plays no part. Slash, dot and tilde all fail, which
// keeps a plain id usable as a file name and apart from the "~" names of cache_file_stem.
bool is_plain_id(std::string_view id) {
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

std::string quoted(const Item& item) { return "\"" + item.title + "\""; }

kv::Result<std::string> download(const Item& item) {
  http::Request request = http_client(std::chrono::seconds(60));
  request.url = item.url;
  request.max_body = max_item_bytes;
  // Refusing a head outside 200 to 299 ends the transfer early, which the switch below sees as
  // Fault::stopped.
  request.on_head = [](const http::Response& head) { return head.status >= 200 && head.status <= 299; };
  http::Exchange e = http::fetch(request);
  switch (e.fault) {
    case http::Fault::none:
      return std::move(e.response.body);
    case http::Fault::unreachable:
      return kv::fail(site::could_not_reach());
    case http::Fault::stopped:
      return kv::fail(quoted(item) + " could not be fetched (" + http::status_text(e.response.status) + ").");
    case http::Fault::too_large:
      return kv::fail(quoted(item) + " is too large to fetch.");
    case http::Fault::body:
      break;
  }
  return kv::fail(quoted(item) + " could not be read: " + e.error);
}

ItemSvg answer(std::string svg) {
  // The hash is taken first, because the next line moves the text away.
  std::string hash = hash_svg(svg);
  return ItemSvg{std::move(svg), std::move(hash)};
}

}  // namespace

kv::Result<std::string> cache_dir(const std::string& identifier) {
  KV_TRY(std::string base, paths::app_data_dir(identifier));
  std::string dir = base + "/library";
  if (int err = paths::create_dirs(dir)) return kv::fail("Could not create library dir: " + syserr::os_error(err));
  return dir;
}

// A plain id such as "star-2" keeps its name. Any other, say "a/b", becomes "~" and the first 16
// hex digits of its SHA-256, so no path characters reach the disk and the two kinds of name cannot
// meet.
std::string cache_file_stem(std::string_view id) {
  if (is_plain_id(id)) return std::string(id);
  return "~" + sha256::hex_digest(id).substr(0, 16);
}

std::string item_cache_path(const std::string& dir, std::string_view id) {
  return dir + "/" + cache_file_stem(id) + ".svg";
}

// The whole tag must lie within the first 4,096 characters; one that starts later or straddles the
// limit is not found.
bool looks_like_svg(std::string_view text) {
  // The byte offset where the 4,097th character begins (or the end).
  std::size_t chars = 0, end = 0;
  for (; end < text.size(); ++end) {
    // UTF-8 continuation bytes (10xxxxxx) are passed over without counting, so the two bytes of
    // "é" add one to chars.
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    if (chars == svg_search_chars) break;
    ++chars;
  }
  return text.substr(0, end).find("<svg") != std::string_view::npos;
}

// OpenSSL's SHA-256 (hardware-assisted where the processor has it): a 4 MiB
// item is hashed on every answer, cached or not.
std::string hash_svg(std::string_view text) {
  sha256::Digest d{};
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), d.data(), &len, EVP_sha256(), nullptr);
  return sha256::to_hex(d);
}

// A usable cached copy is answered without reading the manifest, so it is served even after the
// item has left the library. An unreadable or non-SVG copy falls through to a fresh download,
// which overwrites it. Saving is best effort: if the write fails, the caller still gets the text
// and the next call downloads again.
kv::Result<ItemSvg> library_item_svg(const std::string& identifier, const std::string& id) {
  KV_TRY(std::string dir, cache_dir(identifier));
  const std::string path = item_cache_path(dir, id);
  if (auto cached = files::read_text_file(path); cached && looks_like_svg(*cached))
    return answer(std::move(cached).value());

  KV_TRY(Loaded loaded, load_manifest(identifier, false));
  const Item* item = nullptr;
  for (const Item& candidate : loaded.manifest.items) {
    if (candidate.id == id) {
      item = &candidate;
      break;
    }
  }
  if (!item) return kv::fail("That element is no longer in the library.");
  KV_CHECK(check_item_url(item->url));
  // The size stated in the manifest can spare a request; download holds the bytes that really
  // arrive to the same limit.
  if (item->bytes > max_item_bytes) return kv::fail(quoted(*item) + " is too large to fetch.");

  KV_TRY(std::string body, download(*item));
  if (!unicode::is_valid_utf8(body)) return kv::fail(quoted(*item) + " is not a text SVG file.");
  if (!looks_like_svg(body)) return kv::fail(quoted(*item) + " is not an SVG file.");
  (void)files::write_file_contents(path, {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
  return answer(std::move(body));
}

}  // namespace library
