// Downloading a catalogue family's files into the fonts folder: URL check,
// file naming, the size limit, registration and the index.
#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "app/files/files.h"
#include "app/fonts/google_fonts.h"
#include "app/online/http.h"
#include "zarvik-core/base/unicode.h"
#include "zarvik-fonts/registry.h"

namespace google_fonts {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// curl allocates the text, so it is copied and released with curl_free. A part that is absent or
// fails gives an empty string, which callers compare like any other value.
std::string url_part(CURLU* u, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(u, part, &raw, 0) != CURLUE_OK || raw == nullptr) return {};
  std::string out(raw);
  curl_free(raw);
  return out;
}

// Plain ASCII ranges keep the answer independent of the locale, and a negative char is simply
// false.
bool alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The URL path's extension when it is 1 to 5 ASCII letters or digits.
std::string extension_of(const std::string& url) {
  // Only the parsed path is searched, so a query cannot supply the extension: "/a/b.woff2?x=1"
  // gives "woff2". A URL that does not parse leaves the path empty and ends as "ttf". So does a
  // dot in a folder name: "/v1.2/a" yields "2/a", whose slash fails the letter test.
  Url u(curl_url());
  std::string path;
  if (u && curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) path = url_part(u.get(), CURLUPART_PATH);
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return "ttf";
  const std::string ext = path.substr(dot + 1);
  if (ext.empty() || ext.size() > 5 || !std::all_of(ext.begin(), ext.end(), alnum)) return "ttf";
  return ext;
}

std::string too_large(std::uint64_t bytes) { return "Font is too large (" + std::to_string(bytes) + " bytes)"; }

// The file's body, at most the limit; a longer body is counted to the end,
// never held whole, so the sentence can name its length.
kv::Result<std::string> fetch_font(const std::string& url) {
  std::string body;
  std::uint64_t received = 0;
  std::optional<std::string> refused;
  http::Request request;
  request.url = url;
  request.timeout = std::chrono::seconds(60);
  // Zero switches off the limit inside http::fetch, which would stop the exchange with a general
  // message. The callbacks below apply max_font_bytes themselves.
  request.max_body = 0;
  request.on_head = [&](const http::Response& head) {
    if (head.status < 200 || head.status > 299) {
      // The reason is stored before returning false, because fetch reports only that the exchange
      // was stopped. It is therefore looked at before the fault further down.
      refused = "Font download failed (" + http::status_text(head.status) + ")";
      return false;
    }
    if (auto declared = head.content_length(); declared && *declared > max_font_bytes) {
      refused = too_large(*declared);
      return false;
    }
    return true;
  };
  request.on_chunk = [&](std::string_view chunk) {
    // Once the count passes the limit the body is dropped and stays empty, as the count only
    // grows. Returning true keeps the transfer running so the full length becomes known.
    received += chunk.size();
    if (received <= max_font_bytes) body.append(chunk);
    else body.clear();
    return true;
  };
  http::Exchange exchange = http::fetch(request);
  if (refused) return kv::fail(*refused);
  if (exchange.fault == http::Fault::unreachable)
    return kv::fail("Could not download font. Check your internet connection.");
  if (!exchange.ok()) return kv::fail(exchange.error);
  // An empty body never reaches on_head before the exchange ends.
  if (exchange.response.status < 200 || exchange.response.status > 299)
    return kv::fail("Font download failed (" + http::status_text(exchange.response.status) + ")");
  // Catches a body that declared no length, or a smaller one than it sent.
  if (received > max_font_bytes) return kv::fail(too_large(received));
  return body;
}

}  // namespace

// The result holds only ASCII letters, digits and "_", so it can add neither a folder separator
// nor a dot to the path built from it. "Noto Sans" becomes "Noto_Sans", and a two-byte "é" becomes
// a single "_".
std::string font_file_name(const std::string& text) {
  if (text.empty()) return "font";
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += alnum(static_cast<char>(c)) ? static_cast<char>(c) : '_';
      ++i;
      continue;
    }
    // One "_" per character: skip the continuation bytes.
    out += '_';
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

kv::Result<std::string> check_font_url(const std::string& url) {
  Url u(curl_url());
  // The flag lets curl parse schemes it does not support, so such an address reaches the https
  // message below instead of being called invalid.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return kv::fail("Invalid font URL");
  if (url_part(u.get(), CURLUPART_SCHEME) != "https") return kv::fail("Font URL must use https");
  std::string host = url_part(u.get(), CURLUPART_HOST);
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::string file_host_name = file_host;
  // Takes the name from its first dot on, dot included. If file_host were "a.example.com", parent
  // would be ".example.com": "b.example.com" passes, while "example.com" and "badexample.com" do
  // not. file_host must contain a dot, or substr throws.
  const std::string parent = file_host_name.substr(file_host_name.find('.'));
  const bool under_parent = host.size() > parent.size() && host.ends_with(parent);
  if (!under_parent && host != second_file_host) return kv::fail("Font URL host '" + host + "' is not allowed");
  // Requested as checked: the host in the lower-case form it was allowed in.
  if (curl_url_set(u.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK) return kv::fail("Invalid font URL");
  return url_part(u.get(), CURLUPART_URL);
}

// Saves each wanted file independently: a failure is remembered and the loop goes on. The call
// fails only when nothing was saved, with the last failure as its message; after a partial success
// the failures are not reported.
kv::Result<std::vector<DownloadedFont>> download_google_font(const std::string& identifier, const std::string& family,
                                                             const std::optional<std::string>& variant) {
  KV_TRY(FontCatalog catalog, load_catalog(identifier, false));
  auto entry = std::find_if(catalog.fonts.begin(), catalog.fonts.end(),
                            [&](const WebFont& f) { return f.family == family; });
  if (entry == catalog.fonts.end()) return kv::fail("Font family '" + family + "' not found in catalog");

  std::vector<std::pair<std::string, std::string>> wanted;  // (variant, URL)
  // A blank variant counts as none, which asks for the whole family.
  const std::string requested = variant ? std::string(unicode::trim(*variant)) : std::string();
  if (!requested.empty()) {
    // When the requested variant is missing, the regular file stands in but keeps the requested
    // name. Asking for "700" then saves under "-700" and registers weight 700 with the regular
    // file's data.
    if (auto it = entry->files.find(requested); it != entry->files.end())
      wanted.emplace_back(requested, it->second);
    else if (auto regular = entry->files.find("regular"); regular != entry->files.end())
      wanted.emplace_back(requested, regular->second);
    else
      return kv::fail("Variant '" + requested + "' is not available for '" + family + "'");
  } else {
    if (entry->files.empty()) return kv::fail("No downloadable files for '" + family + "'");
    // The map already iterates in byte order of the variant names.
    wanted.assign(entry->files.begin(), entry->files.end());
  }

  KV_TRY(std::string dir, fonts_dir(identifier));
  std::vector<DownloadedFont> saved;
  std::optional<std::string> last_error;
  for (const auto& [name, url] : wanted) {
    auto checked = check_font_url(url);
    if (!checked) {
      last_error = checked.error().message;
      continue;
    }
    // Fetches the URL that check_font_url returned, not the catalogue's own text, so what was
    // checked is what is requested.
    auto body = fetch_font(*checked);
    if (!body) {
      last_error = body.error().message;
      continue;
    }
    // Family "Open Sans" with variant "700italic" and a ttf address gives
    // "Open_Sans-700italic.ttf". Saving the same variant again with the same extension lands on
    // the same path.
    const std::string path = dir + "/" + font_file_name(family) + "-" + font_file_name(name) + "." + extension_of(*checked);
    if (kv::Status written = files::write_file_contents(
            path, {reinterpret_cast<const std::uint8_t*>(body->data()), body->size()});
        !written) {
      // The sentence names the path; the user gets the system's reason only.
      const std::string& message = written.error().message;
      // Cuts the path out of the message: "Could not save /x/a.ttf: No space left" becomes "Could
      // not save font: No space left". A message of another shape is kept whole.
      const std::string prefix = "Could not save " + path + ": ";
      last_error = "Could not save font: " + (message.starts_with(prefix) ? message.substr(prefix.size()) : message);
      continue;
    }
    // Registration follows the write, because the registry is handed the path and not the bytes.
    const Variant v = parse_variant(name);
    zarvik_fonts::register_font_file(family, v.weight, v.italic, path);
    saved.push_back({family, name, path});
  }
  if (saved.empty()) return kv::fail(last_error.value_or("No font files could be downloaded."));
  // The index is updated once, after the loop, with just the files that were written. The call
  // returns nothing, so a problem there does not undo the download.
  update_downloaded_index(dir, saved);
  return saved;
}

}  // namespace google_fonts
