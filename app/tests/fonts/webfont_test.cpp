/*
 * Checks how the Google Fonts catalogue is loaded and how font files are fetched, against a
 * scripted HTTPS server and a temporary settings directory. A catalogue load ends in one of three
 * sources, live, cached or bundled, and the tests steer it there by setting the clock, the API
 * key, the cache file and the server's routes. Downloads take their URLs from a cache record
 * written beforehand, pass the URL check, and leave files plus an index under the same directory.
 * The environment must be built before anything is loaded, because it redirects XDG_CONFIG_HOME.
 * The server must be up before its requests are counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/fonts/google_fonts.h"
#include "online/https_server.h"
#include "online/test_hosts.h"
#include "testdir.h"
#include "zarvik-fonts/registry.h"

namespace {

using google_fonts::CatalogSource;
using online_test::HttpsServer;

const std::string id = "com.example.webfonts";
// Path and query exactly as the server logs them. It doubles as the route key, so a change in the
// order of the parameters would miss the route and show up as a fallback.
const std::string live_path = "/webfonts/v1/webfonts?key=test-key&sort=popularity";
const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Member order matters: dir has to exist before xdg is built from its path. The code under test
// then keeps its files in dir/id, which is what data() names.
struct WebEnv {
  TestDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.c_str()};
  // The spaces are deliberate. live_path has the key without them, so a request matches only if
  // the key was trimmed first.
  ScopedEnv key{"GOOGLE_FONTS_API_KEY", " test-key "};
  std::string data() const { return dir / id; }
  std::string cache() const { return data() + "/google_fonts_catalog.json"; }
  // Stores a record stamped with the given second. fonts_json goes in as it is, so it must be a
  // complete JSON array. The directory is made here because a test may call this before any load
  // has created it.
  void write_cache(std::uint64_t at, const std::string& fonts_json) const {
    std::filesystem::create_directories(data());
    spit(cache(), R"({"fetched_at":)" + std::to_string(at) + R"(,"fonts":)" + fonts_json + "}");
  }
};

// One catalogue entry with just the fields a record needs. version, category, menu and the rest
// are left out, which the reader accepts. Neither argument is escaped, and files must be a JSON
// object.
std::string family(const std::string& name, const std::string& files) {
  return R"({"family":")" + name + R"(","variants":[],"subsets":["latin"],"files":)" + files + "}";
}

std::vector<std::string> families(const std::vector<google_fonts::WebFont>& fonts) {
  std::vector<std::string> out;
  for (const auto& f : fonts) out.push_back(f.family);
  return out;
}

// A clock that stands still at the given second. The value is captured by copy, so the clock stays
// valid after this function returns.
google_fonts::Clock at(std::uint64_t seconds) {
  return [seconds] { return std::optional<std::uint64_t>(seconds); };
}

TEST(Catalog, LiveThenCachedForADay) {
  WebEnv env;
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  // The body is JSON inside a JSON string, hence the escaped quotes. The entry omits version,
  // lastModified, category, menu, kind and axes, to show below what they become.
  server.routes(R"({")" + live_path + R"(":{"body":"{\"kind\":\"webfonts#webfontList\",\"items\":[)" +
                R"({\"family\":\"Kv Live\",\"variants\":[\"regular\"],\"subsets\":[],\"files\":{}}]}"}})");
  auto first = google_fonts::load_catalog(id, false, at(5000));
  ASSERT_TRUE(first) << first.message();
  EXPECT_EQ(first->source, CatalogSource::live);
  EXPECT_EQ(families(first->fonts), std::vector<std::string>{"Kv Live"});
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].path, live_path);
  // Compared as exact text, which pins the format on disk: absent text fields are written as "",
  // absent menu, kind and axes as null, and the stamp is the clock's 5000.
  EXPECT_EQ(slurp(env.cache()), R"({"fetched_at":5000,"fonts":[{"family":"Kv Live","variants":["regular"],)"
                                R"("subsets":[],"version":"","lastModified":"","files":{},"category":"",)"
                                R"("menu":null,"kind":null,"axes":null}]})");
  // One second short of a day after the fetch, so the record still counts as fresh.
  auto second = google_fonts::load_catalog(id, false, at(5000 + 86399));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->source, CatalogSource::cached);
  // Still one request in the log: the second load did not ask the server.
  EXPECT_EQ(server.requests().size(), 1u);
  // The form handed to callers differs from the cache file: it names the source in lower case and
  // carries no fetched_at.
  EXPECT_EQ(json::to_json_compact(*second), R"({"fonts":[{"family":"Kv Live","variants":["regular"],"subsets":[],)"
                                            R"("version":"","lastModified":"","files":{},"category":"","menu":null,)"
                                            R"("kind":null,"axes":null}],"source":"cached"})");
}

TEST(Catalog, FreshnessBoundaryAndFallbacks) {
  WebEnv env;
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  server.routes(R"({")" + live_path + R"(":{"body":"{\"items\":[]}"}})");
  struct Row {
    std::uint64_t now;
    bool force;
    CatalogSource expected;
    std::size_t requests;
  };
  // The record is stamped 100000 in each row, so the limit lies between an age of 86399 and 86400
  // seconds. In the second row, now minus fetched_at would wrap to 18446744073709551566 in
  // unsigned arithmetic and look very old, so the future case needs its own handling.
  const Row rows[] = {
      {100000 + 86399, false, CatalogSource::cached, 0},  // a day less a second: fresh
      {100000 - 50, false, CatalogSource::cached, 0},     // written in the future: fresh
      {100000 + 86400, false, CatalogSource::live, 1},    // a day old: fetched
      {100000, true, CatalogSource::live, 1},             // forced
  };
  for (const Row& r : rows) {
    // Written anew for each row, because a live row replaces the record with the empty list from
    // the server.
    env.write_cache(100000, "[" + family("Kv Cached", "{}") + "]");
    // Emptied so that the count below belongs to this row alone.
    server.forget_requests();
    auto got = google_fonts::load_catalog(id, r.force, at(r.now));
    ASSERT_TRUE(got) << got.message();
    EXPECT_EQ(got->source, r.expected) << r.now;
    EXPECT_EQ(server.requests().size(), r.requests) << r.now;
  }
  // A successful answer without items is an empty live list, cached.
  EXPECT_TRUE(google_fonts::read_catalog_cache(env.cache())->fonts.empty());

  // The service failing: the cache however old, forced or not, else the built-in list.
  server.routes(R"({")" + live_path + R"(":{"status":500}})");
  // Stamped 1 and read at 100000000, so the record is over three years old. It is still preferred
  // to the built-in list once the fetch has failed.
  env.write_cache(1, "[" + family("Kv Old", "{}") + "]");
  auto old = google_fonts::load_catalog(id, true, at(100000000));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->source, CatalogSource::cached);
  EXPECT_EQ(families(old->fonts), std::vector<std::string>{"Kv Old"});
  // With the server still failing and the cache unreadable, the built-in list is all that is left.
  // The broken file is not reported as an error.
  spit(env.cache(), "not json");
  auto bundled = google_fonts::load_catalog(id, false, at(100000000));
  ASSERT_TRUE(bundled);
  EXPECT_EQ(bundled->source, CatalogSource::bundled);
  EXPECT_EQ(bundled->fonts, google_fonts::bundled_catalog().value());
}

TEST(Catalog, ServerDownOrNoKeyGivesTheBuiltInList) {
  WebEnv env;
  // Declared after env, so it overrides the key that WebEnv has just set.
  ScopedEnv no_key{"GOOGLE_FONTS_API_KEY", nullptr};
  auto built_in = google_fonts::bundled_catalog();
  ASSERT_TRUE(built_in) << built_in.message();
  EXPECT_FALSE(built_in->empty());
  // Forcing a refresh changes nothing here: without a key or a cache both calls end at the
  // built-in list and still succeed.
  for (bool force : {false, true}) {
    auto got = google_fonts::load_catalog(id, force);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->source, CatalogSource::bundled);
    EXPECT_EQ(families(got->fonts), families(*built_in));
  }
  {
    // Now there is a key, so a refused request takes the place of a missing key, with the same
    // result.
    ScopedEnv key{"GOOGLE_FONTS_API_KEY", "test-key"};
    HttpsServer server(online_test::hosts());  // routed, but no route answers 404
    auto got = google_fonts::load_catalog(id, false);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->source, CatalogSource::bundled);
  }
}

// The list built into the program is the whole catalogue: every family once,
// one full-family file per variant on the file host, the download's own URL
// check passed by every file.
TEST(Catalog, BuiltInListIsTheWholeCatalogueWithOneFilePerVariant) {
  auto built_in = google_fonts::bundled_catalog();
  ASSERT_TRUE(built_in) << built_in.message();
  EXPECT_GT(built_in->size(), 1500u);
  std::set<std::string> names;
  std::size_t files = 0, without_regular = 0;
  for (const google_fonts::WebFont& f : *built_in) {
    // Adds the family name to any failure in the loop, which would otherwise not say which of the
    // many entries broke.
    SCOPED_TRACE(f.family);
    EXPECT_TRUE(names.insert(f.family).second) << "listed twice";
    ASSERT_FALSE(f.variants.empty());
    // A set drops repeats, so equal sizes mean that no variant is listed twice.
    std::set<std::string> variants(f.variants.begin(), f.variants.end());
    EXPECT_EQ(variants.size(), f.variants.size());
    std::set<std::string> keys, urls;
    for (const auto& [variant, url] : f.files) {
      keys.insert(variant);
      urls.insert(url);
      auto checked = google_fonts::check_font_url(url);
      EXPECT_TRUE(checked) << url << ": " << checked.message();
      // Stricter than check_font_url, which also accepts other hosts such as fonts.googleapis.com.
      EXPECT_TRUE(url.starts_with(std::string("https://") + google_fonts::file_host + "/")) << url;
      EXPECT_TRUE(url.ends_with(".ttf") || url.ends_with(".otf")) << url;
    }
    // Equality works both ways: a variant without a file fails, and so does a file for an unlisted
    // variant.
    EXPECT_EQ(keys, variants);
    EXPECT_EQ(urls.size(), f.files.size()) << "two variants share one file";
    EXPECT_EQ(f.kind, "webfonts#webfont");
    ASSERT_TRUE(f.menu);
    // The menu font must be one of the family's own files, not a separate cut-down one.
    EXPECT_TRUE(urls.contains(*f.menu));
    EXPECT_FALSE(f.subsets.empty());
    EXPECT_FALSE(f.category.empty());
    files += f.files.size();
    // Adds 1 when the family has no "regular" file and 0 otherwise.
    without_regular += !f.files.contains("regular");
  }
  // Loose bounds, so the list can be updated without touching the test while a truncated one still
  // fails.
  EXPECT_GT(files, 6000u);
  EXPECT_LT(without_regular, 20u);
  for (const char* known : {"Roboto", "Open Sans", "Lobster", "Source Code Pro", "Dancing Script", "Noto Sans JP"})
    EXPECT_TRUE(names.contains(known)) << known;
}

TEST(Catalog, ClockBeforeTheEpochAndRefusedAnswers) {
  WebEnv env;
  HttpsServer server(online_test::hosts());
  ASSERT_TRUE(server.running());
  // An empty optional stands for a clock that can give no seconds since the epoch.
  const google_fonts::Clock before_epoch = [] { return std::optional<std::uint64_t>(); };
  server.routes(R"({")" + live_path + R"(":{"body":"{\"items\":[]}"}})");
  auto live = google_fonts::load_catalog(id, false, before_epoch);
  ASSERT_TRUE(live);
  EXPECT_EQ(live->source, CatalogSource::live);
  // The fetch succeeds all the same and is stamped 0.
  EXPECT_EQ(google_fonts::read_catalog_cache(env.cache())->fetched_at, 0u);
  // A stamp of 1 is later than that 0, so the record counts as written in the future and is used
  // without a fetch.
  env.write_cache(1, "[]");
  EXPECT_EQ(google_fonts::load_catalog(id, false, before_epoch)->source, CatalogSource::cached);

  // A redirect, a body that is not a list or not UTF-8: the built-in list, quietly.
  std::filesystem::remove(env.cache());
  // The cache has to be gone, or each of these failures would end at the cached list. body_hex
  // lets a route send bytes that a JSON string cannot hold.
  for (const std::string route : {R"({"status":302,"headers":{"Location":"/x"}})", R"({"body":"42"})",
                                  R"({"body_hex":"7b226974656d73223a5b5d2c226b696e64223a2280ff227d"})"}) {
    server.routes(R"({")" + live_path + R"(":)" + route + "}");
    auto got = google_fonts::load_catalog(id, false);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->source, CatalogSource::bundled) << route;
  }
}

TEST(Catalog, CacheRecordRules) {
  TestDir dir;
  const std::string path = dir / "c.json";
  struct Row {
    std::string text;
    bool readable;
  };
  // The stamp must be a whole number from 0 to the largest 64-bit value, and may appear just once.
  // A record may also be a plain array of its fields in order, as in [3,[]]. Inside files a
  // repeated key is allowed, but files itself may not be left out.
  const Row rows[] = {
      {R"({"fetched_at":0,"fonts":[]})", true},
      {R"({"fetched_at":18446744073709551615,"fonts":[]})", true},
      {R"({"fetched_at":1.5,"fonts":[]})", false},
      {R"({"fetched_at":-1,"fonts":[]})", false},
      {R"({"fetched_at":1,"fonts":[],"fetched_at":2})", false},
      {R"({"fonts":[]})", false},
      {R"([3,[]])", true},
      {R"({"fetched_at":1,"fonts":[{"family":"A","variants":[],"subsets":[],"files":{"a":"x","a":"y"}}]})", true},
      {R"({"fetched_at":1,"fonts":[{"family":"A","variants":[],"subsets":[]}]})", false},
  };
  for (const Row& r : rows) {
    spit(path, r.text);
    EXPECT_EQ(google_fonts::read_catalog_cache(path).has_value(), r.readable) << r.text;
  }
  // Of two values for the same key the later one wins, so "a" gives "y". A null menu reads as well
  // as an absent one.
  spit(path, R"({"fetched_at":1,"fonts":[{"family":"A","variants":[],"subsets":[],"files":{"a":"x","a":"y"},"menu":null}]})");
  EXPECT_EQ(google_fonts::read_catalog_cache(path)->fonts[0].files.at("a"), "y");
}

TEST(FontUrl, SchemeAndHost) {
  struct Row {
    std::string url, expected;  // the URL as requested, or the sentence
  };
  // An accepted URL comes back with its host in lower case. For gstatic.com a subdomain is
  // required: the bare domain is refused, and so is evilgstatic.com, which ends in the same
  // letters but has no dot before them.
  const Row rows[] = {
      {"https://fonts.gstatic.com/s/a.ttf", "https://fonts.gstatic.com/s/a.ttf"},
      {"https://FONTS.GSTATIC.COM/s/a.ttf", "https://fonts.gstatic.com/s/a.ttf"},
      {"https://other.gstatic.com/a", "https://other.gstatic.com/a"},
      {"https://fonts.googleapis.com/a", "https://fonts.googleapis.com/a"},
      {"http://fonts.gstatic.com/a.ttf", "Font URL must use https"},
      {"ftp://fonts.gstatic.com/a.ttf", "Font URL must use https"},
      {"https://gstatic.com/a", "Font URL host 'gstatic.com' is not allowed"},
      {"https://evilgstatic.com/a", "Font URL host 'evilgstatic.com' is not allowed"},
      {"https://www.googleapis.com/a", "Font URL host 'www.googleapis.com' is not allowed"},
      {"not a url", "Invalid font URL"},
  };
  for (const Row& r : rows) {
    auto got = google_fonts::check_font_url(r.url);
    EXPECT_EQ(got ? *got : got.message(), r.expected) << r.url;
  }
}

TEST(FontFileName, AsciiLettersAndDigitsOnly) {
  // Replacement goes by character, not by byte: the space and the two characters after "Noto Sans"
  // give three underscores, though those two take six bytes in UTF-8. An empty name becomes
  // "font", so a file name is never empty.
  const std::pair<std::string, std::string> rows[] = {
      {"Kv Test", "Kv_Test"}, {"", "font"}, {"Noto Sans 漢字", "Noto_Sans___"}, {"Ärger-1", "_rger_1"},
      {"700italic", "700italic"}};
  for (const auto& [in, out] : rows) EXPECT_EQ(google_fonts::font_file_name(in), out) << in;
}

// The base is built first, so the settings directory is in place before the server starts.
struct DownloadEnv : WebEnv {
  HttpsServer server{online_test::hosts()};
  std::string fonts() const { return data() + "/fonts"; }
  // A fresh cached catalogue holding "Kv Test" with these files.
  void catalog(const std::string& files) const {
    // Uses the real time because download_google_font takes no clock, and a fixed stamp would
    // count as stale.
    write_cache(*google_fonts::system_seconds(), "[" + family("Kv Test", files) + "]");
  }
};

TEST(Download, EveryVariantInByteOrderRegisteredAndIndexed) {
  DownloadEnv env;
  ASSERT_TRUE(env.server.running());
  // The four URLs differ on purpose: a plain .ttf, an upper-case .TTF, one with no extension, and
  // one that the server answers with 404.
  env.catalog(R"({"regular":"https://fonts.gstatic.com/kv/r.ttf","700italic":"https://fonts.gstatic.com/kv/bi.TTF",)"
              R"("700":"https://fonts.gstatic.com/kv/b","italic":"https://fonts.gstatic.com/kv/missing.ttf"})");
  env.server.routes(R"({"/kv/r.ttf":{"body_file":")" + dejavu + R"("},"/kv/bi.TTF":{"body_file":")" + dejavu +
                    R"("},"/kv/b":{"body":"abc"},"/kv/missing.ttf":{"status":404}})");
  auto got = google_fonts::download_google_font(id, "Kv Test", std::nullopt);
  ASSERT_TRUE(got) << got.message();
  const std::string f = env.fonts();
  // In byte order "700" comes before "700italic", and digits before letters. The failed italic is
  // left out without failing the call. The extension is taken from the URL as written, or .ttf if
  // there is none.
  const std::vector<google_fonts::DownloadedFont> expected = {
      {"Kv Test", "700", f + "/Kv_Test-700.ttf"},
      {"Kv Test", "700italic", f + "/Kv_Test-700italic.TTF"},
      {"Kv Test", "regular", f + "/Kv_Test-regular.ttf"}};
  EXPECT_EQ(*got, expected);
  EXPECT_EQ(slurp(f + "/Kv_Test-700.ttf"), "abc");
  EXPECT_EQ(std::filesystem::file_size(f + "/Kv_Test-regular.ttf"), std::filesystem::file_size(dejavu));
  // The index is indented JSON with no newline at the end, its records in the order of the result.
  EXPECT_EQ(slurp(f + "/downloaded.json"),
            "[\n  {\n    \"family\": \"Kv Test\",\n    \"variant\": \"700\",\n    \"path\": \"" + f +
                "/Kv_Test-700.ttf\"\n  },\n  {\n    \"family\": \"Kv Test\",\n    \"variant\": \"700italic\",\n"
                "    \"path\": \"" + f + "/Kv_Test-700italic.TTF\"\n  },\n  {\n    \"family\": \"Kv Test\",\n"
                "    \"variant\": \"regular\",\n    \"path\": \"" + f + "/Kv_Test-regular.ttf\"\n  }\n]");
  // Bold italic must come from the .TTF file. The size tells them apart, since the file for plain
  // 700 holds three bytes.
  auto bytes = zarvik_fonts::face_bytes("Kv Test", 700, true);
  ASSERT_TRUE(bytes) << bytes.message();
  EXPECT_EQ(bytes->size(), std::filesystem::file_size(dejavu));

  // Again: one record per (family, variant).
  ASSERT_TRUE(google_fonts::download_google_font(id, "Kv Test", " 700 "));
  // The spaces around " 700 " were trimmed and its record replaced, so the index stays at three
  // instead of growing to four.
  EXPECT_EQ(google_fonts::read_downloaded_index(f).size(), 3u);
}

TEST(Download, ChoiceOfVariantAndErrors) {
  DownloadEnv env;
  ASSERT_TRUE(env.server.running());
  env.catalog(R"({"regular":"https://fonts.gstatic.com/kv/r.ttf","900":"http://fonts.gstatic.com/kv/r.ttf",)"
              R"("800":"https://elsewhere.test/kv/r.ttf","300":"https://fonts.gstatic.com/kv/gone"})");
  env.server.routes(R"({"/kv/r.ttf":{"body":"font"},"/kv/gone":{"status":302,"headers":{"Location":"/kv/r.ttf"}}})");
  // "500italic" is not in the catalogue, so the file of "regular" is fetched, but the result and
  // the file name keep the variant that was asked for.
  auto fallback = google_fonts::download_google_font(id, "Kv Test", "500italic");
  ASSERT_TRUE(fallback) << fallback.message();
  EXPECT_EQ(fallback->at(0).variant, "500italic");
  EXPECT_EQ(fallback->at(0).path, env.fonts() + "/Kv_Test-500italic.ttf");
  struct Row {
    std::string family;
    std::optional<std::string> variant;
    std::string expected;
  };
  // The family name must match in case. When one variant is named, its failure is returned to the
  // caller, unlike the skipped one in a full download. The redirect for "300" is reported, not
  // followed.
  const Row rows[] = {
      {"kv test", std::nullopt, "Font family 'kv test' not found in catalog"},
      {"Kv Test", "900", "Font URL must use https"},
      {"Kv Test", "800", "Font URL host 'elsewhere.test' is not allowed"},
      {"Kv Test", "300", "Font download failed (302 Found)"},
  };
  for (const Row& r : rows) {
    auto got = google_fonts::download_google_font(id, r.family, r.variant);
    EXPECT_EQ(got ? std::string("ok") : got.message(), r.expected) << r.family << r.variant.value_or("");
  }
  // Without a "regular" file there is nothing to fall back on, so an unknown variant is an error.
  env.catalog(R"({"700":"https://fonts.gstatic.com/kv/r.ttf"})");
  EXPECT_EQ(google_fonts::download_google_font(id, "Kv Test", "100").message(),
            "Variant '100' is not available for 'Kv Test'");
  env.catalog("{}");
  EXPECT_EQ(google_fonts::download_google_font(id, "Kv Test", std::nullopt).message(),
            "No downloadable files for 'Kv Test'");
}

TEST(Download, SizeLimitDeclaredOrCounted) {
  DownloadEnv env;
  ASSERT_TRUE(env.server.running());
  // The limit is 20 * 1024 * 1024 = 20971520 bytes, and a file of exactly that size is accepted.
  // The chunked answer sends 10485760 + 10485761 = 20971521 bytes, one too many, and has no
  // Content-Length, so it can be caught only by counting.
  env.catalog(R"({"100":"https://fonts.gstatic.com/exact","200":"https://fonts.gstatic.com/over",)"
              R"("300":"https://fonts.gstatic.com/over-chunked"})");
  env.server.routes(R"({"/exact":{"chunks":[{"size":20971520}]},"/over":{"chunks":[{"size":20971521}]},)"
                    R"("/over-chunked":{"chunked":true,"chunks":[{"size":10485760},{"size":10485761}]}})");
  auto exact = google_fonts::download_google_font(id, "Kv Test", "100");
  ASSERT_TRUE(exact) << exact.message();
  EXPECT_EQ(std::filesystem::file_size(exact->at(0).path), 20971520u);
  EXPECT_EQ(google_fonts::download_google_font(id, "Kv Test", "200").message(), "Font is too large (20971521 bytes)");
  EXPECT_EQ(google_fonts::download_google_font(id, "Kv Test", "300").message(), "Font is too large (20971521 bytes)");
}

TEST(Download, NoServerMeansNoConnection) {
  DownloadEnv env;
  env.catalog(R"({"regular":"https://fonts.gstatic.com/kv/r.ttf"})");
  // Replaces the routing that the server's constructor set: same hosts and CA, but port 1, where
  // no listener is expected. The connection fails before any TLS, and the message gives no
  // technical detail.
  http::set_test_routing({online_test::hosts(), 1, online_test::certificates(online_test::hosts()).ca_cert});
  EXPECT_EQ(google_fonts::download_google_font(id, "Kv Test", std::nullopt).message(),
            "Could not download font. Check your internet connection.");
}

}  // namespace
