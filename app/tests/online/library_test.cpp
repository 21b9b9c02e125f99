/*
 * Checks the element library end to end: JSON records, address rules, cache naming and age, then
 * fetching the catalog and single elements. The pure checks call the library directly, while the
 * catalog and item tests create a Home first, so cache files land in a temporary folder, and then
 * an HttpsServer that answers for the routed host names. Within such a test the order of calls
 * matters, because each call may find the cache file left by the one before it. Request counts and
 * the source field tell a network answer from a cached one.
 */
#include "app/online/library.h"

#include <gtest/gtest.h>

#include "app/online/site.h"
#include "online/https_server.h"
#include "online/test_hosts.h"
#include "testdir.h"
#include "zarvik-core/base/sha256.h"

namespace {

using online_test::HttpsServer;

const std::string identifier = "com.fenwoldtrix.korvantile";

// A data folder of its own and the built-in manifest address.
struct Home {
  TestDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.c_str()};
  ScopedEnv url{"LIBRARY_MANIFEST_URL", nullptr};
  std::string data() const { return dir / identifier; }
  std::string cache() const { return data() + "/library_manifest.json"; }
};

std::string item_url(const std::string& path) { return "https://" + online_test::blob_host() + path; }

// Puts comma-separated item objects into a manifest with the single category c1, the one that
// item() refers to. An empty string gives an empty item list.
std::string manifest(const std::string& items) {
  return R"({"updatedAt":"2026-12-01","categories":[{"id":"c1","slug":"animals","name":"Animals"}],"items":[)" +
         items + "]}";
}
// The default of 10 bytes is only what the manifest claims; it need not match what the server
// sends, which the size checks below make use of.
std::string item(const std::string& id, const std::string& title, const std::string& url, std::uint64_t bytes = 10) {
  return R"({"id":")" + id + R"(","title":")" + title + R"(","categoryId":"c1","url":")" + url +
         R"(","bytes":)" + std::to_string(bytes) + "}";
}

// The body is encoded as a JSON string inside the route table, so a manifest ends up as JSON
// within JSON and broken text can be served just as well. The result ends in two braces, one for
// the route and one for the table; a caller that adds routes must take off the last one.
std::string routes_with_manifest(const std::string& body, int status = 200) {
  return R"({"/api/library":{"status":)" + std::to_string(status) + R"(,"body":)" + json::to_json_compact(body) + "}}";
}

std::size_t requests_for(const HttpsServer& s, const std::string& path) {
  std::size_t n = 0;
  for (const auto& r : s.requests()) n += r.path == path;
  return n;
}

TEST(LibraryRecords, ReadAndWriteAsTheWebApiDoes) {
  // The input has an unknown sortOrder at the top and an unknown thumb in the item, and both are
  // skipped. Writing back fills in what was absent: tags become an empty list, height null and
  // bytes 0, while the integer width 120 comes out as 120.0. Keys follow the record's own order,
  // so parentId precedes sortOrder although the input has them the other way round.
  auto m = json::from_json<library::Manifest>(
      R"({"sortOrder":4,"items":[{"id":"a","title":"T","categoryId":"c","url":"u","width":120,"thumb":{"x":1}}],
          "categories":[{"id":"c","slug":"s","name":"n","sortOrder":-3,"parentId":null}]})");
  ASSERT_TRUE(m) << m.message();
  EXPECT_EQ(json::to_json_compact(m->items[0]),
            R"({"id":"a","title":"T","categoryId":"c","tags":[],"url":"u","width":120.0,"height":null,"bytes":0,"updatedAt":""})");
  EXPECT_EQ(json::to_json_compact(m->categories[0]), R"({"id":"c","slug":"s","name":"n","parentId":null,"sortOrder":-3})");

  // Absent lists are fine but a null list is not. A byte count must be written as a plain
  // non-negative integer, so 1e3 fails even though its value is whole. A repeated key, a missing
  // url and text after the closing brace fail too, while a category given as an array is read by
  // position.
  struct Row {
    const char* text;
    bool ok;
  } rows[] = {
      {R"({})", true},
      {R"({"items":[{"id":"a","title":"T","categoryId":"c","url":"u","bytes":1.5}]})", false},
      {R"({"items":[{"id":"a","title":"T","categoryId":"c","url":"u","bytes":-1}]})", false},
      {R"({"items":[{"id":"a","title":"T","categoryId":"c","url":"u","bytes":1e3}]})", false},
      {R"({"items":[{"id":17,"title":"T","categoryId":"c","url":"u"}]})", false},
      {R"({"items":[{"id":"a","id":"b","title":"T","categoryId":"c","url":"u"}]})", false},
      {R"({"items":[{"id":"a","title":"T","categoryId":"c"}]})", false},
      {R"({"categories":[["c","s","n"]]})", true},
      {R"({"items":null})", false},
      {R"({} x)", false},
  };
  for (const Row& row : rows) EXPECT_EQ(json::from_json<library::Manifest>(row.text).ok(), row.ok) << row.text;
  // The message has to name the absent field, so that a broken manifest can be traced.
  auto missing = json::from_json<library::Manifest>(R"({"items":[{"id":"a","categoryId":"c"}]})");
  EXPECT_NE(missing.message().find("title"), std::string::npos) << missing.message();

  // A cache file may end in a newline but in no other extra text, and it must say when it was
  // fetched, since its age cannot be judged otherwise.
  struct CacheRow {
    std::string text;
    bool ok;
  } caches[] = {{R"({"fetched_at":100,"manifest":{}})", true},
                {"{\"fetched_at\":100,\"manifest\":{}}\n", true},
                {"{\"fetched_at\":100,\"manifest\":{}}x", false},
                {R"({"manifest":{}})", false}};
  for (const CacheRow& row : caches)
    EXPECT_EQ(json::from_json<library::ManifestCache>(row.text).ok(), row.ok) << row.text;
  EXPECT_EQ(json::to_json_compact(library::ManifestCache{5, {}}),
            R"({"fetched_at":5,"manifest":{"updatedAt":"","categories":[],"items":[]}})");
}

// The scheme is compared exactly, so HTTPS in capitals is refused, while the host is compared
// without regard to case. Everything between the slashes and the next slash, question mark or hash
// counts as the host, so a port or a user name makes it a different, off-site one. The blob suffix
// needs a label in front of it: x plus the suffix passes, the suffix alone does not.
TEST(LibraryUrls, OnlyTheMakersHostsOverHttps) {
  const std::string d = site::maker_domain(), suffix = site::blob_suffix();
  struct Row {
    std::string url;
    std::string error;  // "" for allowed
  } rows[] = {
      {"https://" + d + "/a.svg", ""},
      {"https://WWW." + d + "/a.svg", ""},
      {"https://x" + suffix + "?q", ""},
      {"http://" + d + "/a.svg", "Library element URL is not https."},
      {"HTTPS://" + d + "/a.svg", "Library element URL is not https."},
      {"https:///a.svg", "Library element URL has no host."},
      {"https://" + d + ":443/a", "Library element URL points off-site (" + d + ":443)."},
      {"https://me@" + d + "/a", "Library element URL points off-site (me@" + d + ")."},
      {"https://" + suffix.substr(0) + "/a", "Library element URL points off-site (" + suffix + ")."},
      {"https://Evil.Test#" + d, "Library element URL points off-site (evil.test)."},
  };
  for (const Row& row : rows) {
    kv::Status s = library::check_item_url(row.url);
    EXPECT_EQ(s ? "" : s.message(), row.error) << row.url;
  }
}

// A cache is young for less than 86400 seconds: fetched at 1000, it still is at 87399 and no
// longer at 87400. A fetch time ahead of the clock, as 5000 against 10, counts as young, and so
// does an unknown current time.
TEST(LibraryCache, AgeAndStems) {
  struct Row {
    std::uint64_t fetched;
    std::optional<std::uint64_t> now;
    bool young;
  } rows[] = {{1000, 1000 + 86399, true}, {1000, 1000 + 86400, false}, {5000, 10, true}, {0, std::nullopt, true}};
  for (const Row& row : rows) EXPECT_EQ(library::is_young(row.fetched, row.now), row.young) << row.fetched;

  // A plain id is its own file name. An id with other characters, the underscore included, becomes
  // a tilde and the first 16 hex digits of its SHA-256, so a slash cannot lead out of the folder
  // and "a b" and "a_b" do not end up sharing a file.
  EXPECT_EQ(library::cache_file_stem("Cat-01"), "Cat-01");
  EXPECT_EQ(library::cache_file_stem(""), "");
  EXPECT_EQ(library::cache_file_stem("a/b"), "~" + sha256::hex_digest("a/b").substr(0, 16));
  EXPECT_NE(library::cache_file_stem("a b"), library::cache_file_stem("a_b"));
  EXPECT_NE(library::cache_file_stem("a_b"), "a_b");

  // The tag must lie wholly within the first 4096 characters: 4092 spaces plus the four of "<svg"
  // just fit, and one more space pushes it out. The row with the two-byte letter is 4097 bytes but
  // 4096 characters long, so it passes. Capitals do not match.
  const std::string pad(4092, ' ');
  const std::string wide(4092, 'x');
  struct Svg {
    std::string text;
    bool svg;
  } svgs[] = {{"<svg/>", true},
              {pad + "<svg", true},
              {pad + " <svg", false},
              {"\xc3\xa9" + std::string(4091, ' ') + "<svg", true},  // characters, not bytes
              {"<SVG>", false}};
  for (const Svg& s : svgs) EXPECT_EQ(library::looks_like_svg(s.text), s.svg) << s.text.size();
}

// Each step builds on the cache written by the first live answer. Once that file exists, a failed
// forced refresh still succeeds with the cached catalog and carries the reason in its error field;
// only without the file does the call itself fail.
TEST(LibraryCatalog, LiveThenCachedThenForcedAndFailures) {
  Home home;
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  const std::string body = manifest(item("a", "Cat", item_url("/a.svg")));
  server.routes(routes_with_manifest(body));

  auto first = library::library_catalog(identifier, false);
  ASSERT_TRUE(first) << first.message();
  EXPECT_EQ(first->source, library::Source::live);
  EXPECT_FALSE(first->error);
  EXPECT_EQ(json::to_json_compact(*first).substr(0, 80),
            std::string(R"({"updatedAt":"2026-12-01","categories":[{"id":"c1","slug":"animals","name":"Animals")")
                .substr(0, 80));
  EXPECT_TRUE(slurp(home.cache()).starts_with(R"({"fetched_at":)"));

  auto second = library::library_catalog(identifier, false);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->source, library::Source::cached);
  // The count is still one, so the second call was answered from the young cache file without
  // asking the server.
  EXPECT_EQ(requests_for(server, "/api/library"), 1u);

  // Forcing skips the young cache, which is why the request count goes up to two.
  auto forced = library::library_catalog(identifier, true);
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->source, library::Source::live);
  EXPECT_EQ(requests_for(server, "/api/library"), 2u);

  server.routes(routes_with_manifest("gone", 404));
  auto stale = library::library_catalog(identifier, true);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->source, library::Source::cached);
  EXPECT_EQ(json::to_json_compact(*stale).substr(json::to_json_compact(*stale).find("\"source\"")),
            R"("source":"cached","error":"The library is not available right now (404 Not Found)."})");

  // One plain-http item refuses the whole manifest; the cache stays as it was.
  const std::string before = slurp(home.cache());
  server.routes(routes_with_manifest(manifest(item("a", "Cat", item_url("/a.svg")) + "," +
                                              item("b", "Dog", "http://" + site::www_host() + "/b.svg"))));
  auto refused = library::library_catalog(identifier, true);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->error.value_or(""), "Library element URL is not https. (Dog)");
  EXPECT_EQ(slurp(home.cache()), before);

  server.routes(routes_with_manifest("{\"items\":[}"));
  auto garbled = library::library_catalog(identifier, true);
  ASSERT_TRUE(garbled);
  EXPECT_TRUE(garbled->error.value_or("").starts_with("Unexpected library manifest: ")) << *garbled->error;

  server.stop();
  auto down = library::library_catalog(identifier, true);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->error.value_or(""), site::could_not_reach());
  // With the server stopped and the file gone there is nothing to fall back on, so the same
  // network failure now becomes the result of the call.
  std::filesystem::remove(home.cache());
  auto none = library::library_catalog(identifier, false);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.message(), "Could not reach " + site::maker_domain() + ". Check your internet connection.");
}

// The override may name a host outside the maker's own, unlike an element's address. A value of
// only spaces counts as unset.
TEST(LibraryCatalog, ManifestAddressOverride) {
  Home home;
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  server.routes(R"({"/other":{"body":"{}"}})");
  {
    ScopedEnv blank("LIBRARY_MANIFEST_URL", "   ");
    EXPECT_EQ(library::manifest_url(), "https://" + site::www_host() + "/api/library");
  }
  ScopedEnv set("LIBRARY_MANIFEST_URL", ("https://" + online_test::stranger_host() + "/other").c_str());
  auto live = library::library_catalog(identifier, false);
  ASSERT_TRUE(live) << live.message();
  EXPECT_EQ(live->source, library::Source::live);
  // The live answer above has filled the cache, so an unusable address gives the cached catalog
  // together with the could-not-reach sentence instead of a failure.
  ScopedEnv broken("LIBRARY_MANIFEST_URL", "not a url");
  auto bad = library::library_catalog(identifier, true);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->error.value_or(""), site::could_not_reach());
}

TEST(LibraryItem, DownloadsWithEveryCheckThenAnswersFromTheCache) {
  Home home;
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  const std::string late = std::string(4096, ' ') + "<svg/>";
  // The item "ok" claims exactly the permitted size and "big" one byte more, both at the same
  // address. "huge" and "stream" claim 10 bytes but send 4194305, the first in one piece and the
  // second as a chunked answer of two, so the size actually received has to be checked as well as
  // the claimed one.
  std::string routes = routes_with_manifest(manifest(
      item("ok", "T", item_url("/ok.svg"), library::max_item_bytes) + "," +
      item("big", "T", item_url("/ok.svg"), library::max_item_bytes + 1) + "," + item("late", "T", item_url("/late.svg")) +
      "," + item("bin", "T", item_url("/bin.svg")) + "," + item("err", "T", item_url("/err.svg")) + "," +
      item("huge", "T", item_url("/huge.svg")) + "," + item("stream", "T", item_url("/stream.svg"))));
  // Takes off the brace that closes the table, so the element routes can be appended before it is
  // closed again.
  routes.pop_back();
  routes += R"(,"/ok.svg":{"body":)" + json::to_json_compact(svg) + R"(},"/late.svg":{"body":)" +
            json::to_json_compact(late) + R"(},"/bin.svg":{"body_hex":"3c7376673effff"},)" +
            R"("/err.svg":{"status":500,"body":"<html>"},)" +
            R"("/huge.svg":{"chunks":[{"size":4194305}]},)" +
            R"("/stream.svg":{"chunked":true,"chunks":[{"size":4194304},{"size":1}]}})";
  server.routes(routes);

  // The bytes for "bin" begin with a valid svg tag followed by two 0xff bytes, which are not
  // UTF-8, so the text check has to refuse them. "late" has its tag after 4096 spaces, just beyond
  // the part that is searched. An id that is not in the manifest, the empty one included, gets the
  // same answer.
  struct Row {
    std::string id;
    std::string error;
  } rows[] = {
      {"big", "\"T\" is too large to fetch."},
      {"late", "\"T\" is not an SVG file."},
      {"bin", "\"T\" is not a text SVG file."},
      {"err", "\"T\" could not be fetched (500 Internal Server Error)."},
      {"huge", "\"T\" is too large to fetch."},
      {"stream", "\"T\" is too large to fetch."},
      {"gone", "That element is no longer in the library."},
      {"", "That element is no longer in the library."},
  };
  for (const Row& row : rows) {
    auto r = library::library_item_svg(identifier, row.id);
    EXPECT_EQ(r ? "" : r.message(), row.error) << row.id;
  }
  EXPECT_EQ(requests_for(server, "/ok.svg"), 0u);  // "big" was refused before any request

  // This has to come after the count above, because "ok" and "big" share an address and this call
  // does request it.
  auto fetched = library::library_item_svg(identifier, "ok");
  ASSERT_TRUE(fetched) << fetched.message();
  EXPECT_EQ(fetched->svg, svg);
  const std::string cached_file = home.data() + "/library/ok.svg";
  EXPECT_EQ(slurp(cached_file), svg);
  // Clearing the record lets the next check show that the repeated call asked for neither the
  // manifest nor the element.
  server.forget_requests();
  auto again = library::library_item_svg(identifier, "ok");
  ASSERT_TRUE(again);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(again->hash, fetched->hash);
  EXPECT_EQ(again->hash, sha256::hex_digest(slurp(cached_file)));
  EXPECT_EQ(json::to_json_compact(*again), R"({"svg":)" + json::to_json_compact(svg) + R"(,"hash":")" + again->hash + "\"}");
  // A refused download leaves no file behind, so a later call cannot take it from the cache.
  EXPECT_FALSE(std::filesystem::exists(home.data() + "/library/late.svg"));
}

}  // namespace
