/*
 * Serves paths from a small fixture table and compares status, key, content type and bytes with
 * the files under the fixtures' dist folder. A request path is decoded and normalised, looked up
 * as a key, then tried against the fallbacks, ending at the page itself. The narrower tests take
 * single stages of that path: percent decoding, the choice of content type and the plain lookup.
 * Table and folder must hold the same content, so a changed fixture file needs a table built from
 * it.
 */
#include "app/shell/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace assets {
// Declared by hand, so the name and namespace must match the definition or the link fails.
Table fixture_table();
}

namespace {

std::string body_text(const assets::Response& r) { return std::string(r.body.begin(), r.body.end()); }

// Opened in binary so that images and wasm compare byte for byte. A missing file reads as an empty
// string and shows up as a body mismatch.
std::string fixture_file(const std::string& rel) {
  std::ifstream in(std::string(KV_FIXTURES) + "/dist/" + rel, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Assets, ServesKeysWithTheirContentTypes) {
  struct Row {
    const char* path;
    const char* key;
    const char* type;
  };
  // Each row gives the requested path, the entry that must answer and its type. Since unknown
  // paths end at the page, the key is what separates a real hit from a fallback.
  const Row rows[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/assets/index-T3st0001.js", "/assets/index-T3st0001.js", "text/javascript"},
      {"/assets/index-T3st0002.css", "/assets/index-T3st0002.css", "text/css"},
      {"/assets/engine_bg-T3st0003.wasm", "/assets/engine_bg-T3st0003.wasm", "application/wasm"},
      {"/assets/shot@2x-T3st0004.webp", "/assets/shot@2x-T3st0004.webp", "image/webp"},
      {"/favicon.svg", "/favicon.svg", "image/svg+xml"},
      {"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
      {"/data.json", "/data.json", "application/json"},
      {"/LICENSE", "/LICENSE", "application/octet-stream"},
      // Percent escapes, a trailing slash and backslashes find the same entry.
      {"/assets/shot%402x-T3st0004.webp", "/assets/shot@2x-T3st0004.webp", "image/webp"},
      {"/%61ssets/index-T3st0001.js", "/assets/index-T3st0001.js", "text/javascript"},
      {"/favicon.svg/", "/favicon.svg", "image/svg+xml"},
      {"/assets\\index-T3st0001.js", "/assets/index-T3st0001.js", "text/javascript"},
      {"//assets//index-T3st0001.js", "/assets/index-T3st0001.js", "text/javascript"},
      // Fallbacks: a ".html" sibling, a folder's page, then the page itself.
      {"/page", "/page.html", "text/html"},
      {"/guide", "/guide/index.html", "text/html"},
      {"/guide/", "/guide/index.html", "text/html"},
      {"/nope", "/index.html", "text/html"},
      {"/assets/missing.js", "/index.html", "text/html"},
      {"/bad%zzescape", "/index.html", "text/html"},
  };
  const assets::Table table = assets::fixture_table();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    assets::Response r = assets::serve_asset(table, row.path);
    // Also holds for "/nope" and "/assets/missing.js": a path without an entry is answered with
    // the page and 200, not with 404.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.key, row.key);
    EXPECT_EQ(r.content_type, row.type);
    // Keys begin with a slash, and fixture_file adds its own.
    EXPECT_EQ(body_text(r), fixture_file(std::string(row.key).substr(1)));
  }
}

TEST(Assets, PageIsServedByteForByte) {
  // The table is a temporary that is gone after this statement, while the body is read on the next
  // one, so a response must not point into the table object.
  assets::Response r = assets::serve_asset(assets::fixture_table(), "/");
  EXPECT_EQ(body_text(r), fixture_file("index.html"));
}

TEST(Assets, MissingPageAnswers500) {
  const assets::Table full = assets::fixture_table();
  // Copies all entries but the page, in their old order, so the table stays sorted by key.
  std::vector<assets::Entry> without_page;
  for (const assets::Entry& e : full.entries)
    if (e.key != "/index.html") without_page.push_back(e);
  const assets::Table table{without_page};
  assets::Response r = assets::serve_asset(table, "/nope");
  // Without the page the last fallback has nothing to serve. The message names the path that was
  // asked for, not the page's key.
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(body_text(r), "asset not found: /nope");
  // Present keys are still served.
  EXPECT_EQ(assets::serve_asset(table, "/favicon.svg").status, 200);
}

TEST(Assets, PercentDecodingKeepsStrayPercent) {
  struct Row {
    const char* in;
    const char* out;
  };
  // In "%%41" the first percent is not followed by two hex digits, so it stays and decoding goes
  // on at the next character, where "%41" gives "A". Incomplete escapes at the end stay as they
  // are.
  const Row rows[] = {
      {"a%40b", "a@b"}, {"%", "%"}, {"100%", "100%"}, {"%4", "%4"}, {"%zz", "%zz"},
      {"%2F", "/"},     {"%e2%82%ac", "\xe2\x82\xac"}, {"%%41", "%A"},
  };
  for (const Row& row : rows) EXPECT_EQ(assets::percent_decode(row.in), row.out) << row.in;
}

TEST(Assets, InvalidUtf8InPathIsReplacedNotFatal) {
  // The bytes ff and fe cannot occur in UTF-8. The path then matches no key and ends at the page
  // like any other unknown one.
  assets::Response r = assets::serve_asset(assets::fixture_table(), "/%ff%fe");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.key, "/index.html");
}

TEST(Assets, ExtensionDecidesWhenSniffingFindsNothing) {
  struct Row {
    const char* key;
    const char* type;
  };
  // An unknown extension gives text/html, while a key without an extension gives
  // application/octet-stream.
  const Row rows[] = {{"/a.mjs", "text/javascript"}, {"/a.less", "text/css"}, {"/a.csv", "text/csv"},
                      {"/a.txt", "text/plain"},      {"/a.rtf", "application/rtf"},
                      {"/a.jsonld", "application/ld+json"}, {"/a.bin", "application/octet-stream"},
                      {"/a.xyz", "text/html"},       {"/noext", "application/octet-stream"}};
  // Two plain letters match no known signature, so the extension alone decides.
  const std::vector<unsigned char> text{'h', 'i'};
  for (const Row& row : rows) EXPECT_EQ(assets::content_type(row.key, text), row.type) << row.key;
  // An SVG is never sniffed, whatever its bytes look like.
  const std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_EQ(assets::content_type("/x.svg", png), "image/svg+xml");
  // The PNG signature wins over the unknown extension ".dat".
  EXPECT_EQ(assets::content_type("/x.dat", png), "image/png");
}

TEST(Assets, LookupDecompressesEveryEntry) {
  const assets::Table table = assets::fixture_table();
  ASSERT_GE(table.entries.size(), 10u);
  // Strictly ascending, so this rules out duplicate keys as well as disorder.
  for (size_t i = 1; i < table.entries.size(); ++i) EXPECT_LT(table.entries[i - 1].key, table.entries[i].key);
  for (const assets::Entry& e : table.entries) {
    auto bytes = assets::lookup(table, e.key);
    // Stops here if the entry is missing, because the next line dereferences the result.
    ASSERT_TRUE(bytes) << e.key;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), fixture_file(std::string(e.key).substr(1)));
  }
  // A plain lookup has no fallback: unlike serve_asset, it answers an unknown key with nothing.
  EXPECT_FALSE(assets::lookup(table, "/absent"));
}

}  // namespace
