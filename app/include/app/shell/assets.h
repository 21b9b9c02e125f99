#pragma once
// The embedded front end: a table of brotli-compressed files under their URL
// paths, and the answer of the custom protocol for one request path.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

struct Entry {
  std::string_view key;                     // "/index.html", "/assets/x.js"
  std::span<const unsigned char> brotli;    // one brotli stream
  std::size_t size = 0;                     // bytes once decompressed
};

// Entries sorted by key in byte order (the packer writes them so).
struct Table {
  std::span<const Entry> entries;
};

// The front end built into this executable.
Table embedded_table();

const Entry* find(const Table& table, std::string_view key);

// The decompressed bytes of a key, or nothing when the key is absent or its
// stream is damaged. Every call decompresses afresh.
std::optional<std::vector<unsigned char>> lookup(const Table& table, std::string_view key);

struct Response {
  int status = 200;
  std::string content_type;
  std::vector<unsigned char> body;
  std::string key;  // the entry served; empty for an error
};

Response serve_asset(const Table& table, std::string_view request_path);

// The content type for a served key: sniffed from the bytes unless the key is
// an SVG, then by extension.
std::string content_type(std::string_view key, std::span<const unsigned char> bytes);

// "%" and two hex digits become that byte; any other "%" stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace assets
