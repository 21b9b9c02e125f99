/*
 * Answers requests for front-end files from a table of Brotli-compressed entries. serve_asset
 * cleans the request path, turns it into candidate keys and takes the first one that find locates;
 * lookup then unpacks that entry and content_type labels it, by signature first and by extension
 * second. Table keys must have the form to_key builds, with a leading slash, and must be sorted,
 * because the search is binary.
 */
#include "app/shell/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <cstring>

#include "zarvik-core/base/unicode.h"

namespace assets {
namespace {

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parts split on "/" and "\", empty and "." parts dropped, joined under "/".
std::string to_key(std::string_view path) {
  std::string key;
  size_t start = 0;
  // The loop runs one step past the end so that the last part is added too: "a//./b\c" becomes
  // "/a/b/c". A ".." part is kept like any other name.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      std::string_view part = path.substr(start, i - start);
      if (!part.empty() && part != ".") {
        key += '/';
        key += part;
      }
      start = i + 1;
    }
  }
  return key.empty() ? "/" : key;
}

bool starts_with_bytes(std::span<const unsigned char> b, size_t at, std::string_view sig) {
  return b.size() >= at + sig.size() && std::memcmp(b.data() + at, sig.data(), sig.size()) == 0;
}

// Signatures of the binary formats a front end ships; text formats are left
// to the extension.
std::string_view sniff(std::span<const unsigned char> b) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the leading zero byte; a plain C string would end there and the empty
  // signature would match everything.
  if (starts_with_bytes(b, 0, "\0asm"sv)) return "application/wasm";
  // Bytes 4 to 7 of a RIFF file hold its length, so the format tag is checked at 8.
  if (starts_with_bytes(b, 0, "RIFF"sv) && starts_with_bytes(b, 8, "WEBP"sv)) return "image/webp";
  if (starts_with_bytes(b, 0, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with_bytes(b, 0, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (starts_with_bytes(b, 0, "GIF87a"sv) || starts_with_bytes(b, 0, "GIF89a"sv)) return "image/gif";
  if (starts_with_bytes(b, 0, "\0\0\1\0"sv)) return "image/vnd.microsoft.icon";
  if (starts_with_bytes(b, 0, "BM"sv) && b.size() > 14) return "image/bmp";
  if (starts_with_bytes(b, 0, "%PDF"sv)) return "application/pdf";
  if (starts_with_bytes(b, 0, "wOFF"sv)) return "font/woff";
  if (starts_with_bytes(b, 0, "wOF2"sv)) return "font/woff2";
  if (starts_with_bytes(b, 0, "OTTO"sv)) return "font/otf";
  if (starts_with_bytes(b, 0, "\0\1\0\0\0"sv)) return "font/ttf";
  return {};
}

std::string_view by_extension(std::string_view key) {
  size_t dot = key.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string_view ext = key.substr(dot + 1);
  struct Row {
    std::string_view ext, type;
  };
  static constexpr Row rows[] = {
      {"css", "text/css"},        {"less", "text/css"},
      {"sass", "text/css"},       {"styl", "text/css"},
      {"csv", "text/csv"},        {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},  {"mjs", "text/javascript"},
      {"json", "application/json"}, {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},       {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},   {"txt", "text/plain"},
      {"bin", "application/octet-stream"},
  };
  for (const Row& r : rows)
    if (r.ext == ext) return r.type;
  // Reached for an extension that is not in the table, while a key without a dot has already
  // returned as octet-stream. The comparison is case-sensitive.
  return "text/html";
}

}  // namespace

// Relies on the entries being sorted by key. The result points into the table's entries, so it
// must not outlive them.
const Entry* find(const Table& table, std::string_view key) {
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  if (it == table.entries.end() || it->key != key) return nullptr;
  return &*it;
}

// Returns nothing both for an unknown key and for data that doesn't unpack to exactly entry->size
// bytes. serve_asset calls find first, so for it an empty result means a decoding failure.
std::optional<std::vector<unsigned char>> lookup(const Table& table, std::string_view key) {
  const Entry* entry = find(table, key);
  if (!entry) return std::nullopt;
  std::vector<unsigned char> out(entry->size);
  size_t out_size = out.size();
  // A zero-length buffer still needs a valid pointer for the decoder.
  unsigned char spare = 0;
  auto result = BrotliDecoderDecompress(entry->brotli.size(), entry->brotli.data(), &out_size,
                                        out.empty() ? &spare : out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry->size) return std::nullopt;
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An incomplete or non-hex escape is copied as it stands: "%41%2" gives "A%2". The result may
    // not be valid UTF-8, which is why serve_asset passes it through decode_lossy.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A recognised signature outranks the extension, so JPEG bytes under "/a.png" are labelled
// image/jpeg. SVG keys skip the signatures and go by name.
std::string content_type(std::string_view key, std::span<const unsigned char> bytes) {
  if (!ends_with(key, ".svg")) {
    std::string_view sniffed = sniff(bytes);
    if (!sniffed.empty() && sniffed != "text/plain") return std::string(sniffed);
  }
  return std::string(by_extension(key));
}

// Tries the path itself, then with ".html", then as a folder, then the front page: "/docs/" looks
// for "/docs", "/docs.html", "/docs/index.html" and "/index.html". The bare "/" becomes empty and
// goes straight to "index.html".
Response serve_asset(const Table& table, std::string_view request_path) {
  std::string_view path = request_path;
  if (ends_with(path, "/")) path.remove_suffix(1);
  std::string decoded = unicode::decode_lossy(percent_decode(path));
  std::string_view rel = decoded;
  if (rel.empty()) {
    rel = "index.html";
  } else if (rel.front() == '/') {
    rel.remove_prefix(1);
  }

  std::string rel_text(rel);
  const std::string candidates[] = {to_key(rel_text), to_key(rel_text + ".html"), to_key(rel_text + "/index.html"),
                                    "/index.html"};
  static const bool debug = std::getenv("KV_DEBUG") != nullptr;
  for (size_t i = 0; i < std::size(candidates); ++i) {
    const std::string& key = candidates[i];
    const Entry* entry = find(table, key);
    if (!entry) {
      if (debug && i + 1 < std::size(candidates))
        std::fprintf(stderr, "korvantile: asset %s not found, trying %s\n", key.c_str(), candidates[i + 1].c_str());
      continue;
    }
    // An entry that is found but can't be unpacked ends the request; later candidates are not
    // tried.
    auto bytes = lookup(table, key);
    if (!bytes) {
      std::string message = "asset could not be decompressed: " + key;
      std::fprintf(stderr, "korvantile: %s\n", message.c_str());
      return Response{500, "text/plain", std::vector<unsigned char>(message.begin(), message.end()), {}};
    }
    Response r;
    r.status = 200;
    r.key = key;
    if (ends_with(key, ".html")) {
      std::string text = unicode::decode_lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      r.body.assign(text.begin(), text.end());
    } else {
      r.body = std::move(*bytes);
    }
    // Read from r.body, since bytes may have been moved from by now.
    r.content_type = content_type(key, r.body);
    return r;
  }

  std::string message = "asset not found: " + candidates[0];
  std::fprintf(stderr, "korvantile: %s\n", message.c_str());
  return Response{500, "text/plain", std::vector<unsigned char>(message.begin(), message.end()), {}};
}

}  // namespace assets
