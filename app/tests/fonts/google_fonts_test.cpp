/*
 * Tests the store of downloaded fonts: a fonts folder below the config folder and the app id, with
 * downloaded.json listing the family, variant and path of each file. Most tests build a FontsEnv,
 * which points XDG_CONFIG_HOME at a temporary folder, then place fonts or an index there and call
 * google_fonts. Results are checked in the return value, in the index on disk or in the
 * zarvik_fonts registry. The environment has to be set before the call, since the folder is found
 * from it. Tests that register fonts use family names of their own, because the registry is shared
 * by the whole process.
 */
#include "app/fonts/google_fonts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "testdir.h"
#include "zarvik-fonts/registry.h"

namespace {

using google_fonts::DownloadedFont;
using google_fonts::Variant;
using zarvik_fonts::RegisteredFont;

const std::string id = "com.example.fonts";
const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";

// A temporary app data folder whose fonts folder holds copies of real files.
struct FontsEnv {
  // Must stay above xdg, whose initialiser reads dir.path; members are initialised in the order
  // they are declared.
  TestDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.c_str()};
  std::string fonts() const { return dir / (id + "/fonts"); }
  std::string index() const { return fonts() + "/downloaded.json"; }
  // Creates the fonts folder first, so a test can add files before any google_fonts call has made
  // it. Returns the full path, ready to be put in a record.
  std::string add(const std::string& dejavu_name, const std::string& as) const {
    std::filesystem::create_directories(fonts());
    std::string to = fonts() + "/" + as;
    std::filesystem::copy_file(dejavu + dejavu_name, to, std::filesystem::copy_options::overwrite_existing);
    return to;
  }
  void write_index(const std::string& text) const {
    std::filesystem::create_directories(fonts());
    spit(index(), text);
  }
};

// Nothing is escaped, so a quote or backslash in an argument would break the JSON. The invalid
// UTF-8 row below relies on this to get a raw byte into the index.
std::string record(const std::string& family, const std::string& variant, const std::string& path) {
  return R"({"family":")" + family + R"(","variant":")" + variant + R"(","path":")" + path + R"("})";
}

TEST(ParseVariant, LeadingDigitsAndItalic) {
  struct Row {
    std::string variant;
    Variant expected;
  };
  // The leading digits are the weight, and 400 stands in when there are none, when they give 0 or
  // when they exceed 65535. So "300italic" gives 300 and italic, "65535" is kept, "65536" becomes
  // 400 and "bold700" has no leading digits. Italic is judged apart from the number: twenty digits
  // overflow to 400 but the style still holds. It is also case-sensitive, so "Italic" is upright.
  const Row rows[] = {
      {"regular", {400, false}},  {"italic", {400, true}},     {"700", {700, false}},
      {"300italic", {300, true}}, {"100italic", {100, true}},  {"0", {400, false}},
      {"99999", {400, false}},    {"65535", {65535, false}},   {"65536", {400, false}},
      {"", {400, false}},         {"Italic", {400, false}},    {"bold700", {400, false}},
      {"0700", {700, false}},     {"12345678901234567890italic", {400, true}},
      {"900 italic", {900, true}},
  };
  for (const Row& r : rows) EXPECT_EQ(google_fonts::parse_variant(r.variant), r.expected) << r.variant;
}

TEST(FontsDir, CreatedUnderTheAppDataFolder) {
  FontsEnv env;
  auto dir = google_fonts::fonts_dir(id);
  ASSERT_TRUE(dir) << dir.message();
  EXPECT_EQ(*dir, env.fonts());
  EXPECT_TRUE(std::filesystem::is_directory(*dir));

  // With a plain file as the config folder, no app folder can be created below it.
  spit(env.dir / "blocked", "");
  ScopedEnv blocked{"XDG_CONFIG_HOME", (env.dir / "blocked").c_str()};
  auto failed = google_fonts::fonts_dir(id);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.message().rfind("Could not create app data dir: ", 0), 0u) << failed.message();

  // XDG_CONFIG_HOME and HOME both have to be unset to reach this failure, since either one would
  // give a place to start from.
  ScopedEnv no_xdg{"XDG_CONFIG_HOME", nullptr};
  ScopedEnv no_home{"HOME", nullptr};
  auto unresolved = google_fonts::fonts_dir(id);
  ASSERT_FALSE(unresolved);
  EXPECT_EQ(unresolved.message(), "Could not resolve app data dir: unknown path");
}

TEST(FontsDir, AFileInPlaceOfTheFolder) {
  FontsEnv env;
  std::filesystem::create_directories(env.dir / id);
  // The app folder exists but a file takes the place of the fonts folder, so the second creation
  // step fails, with its own message. downloaded_fonts turns the same failure into an empty list.
  spit(env.fonts(), "not a folder");
  auto dir = google_fonts::fonts_dir(id);
  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.message(), "Could not create fonts dir: File exists (os error 17)");
  EXPECT_TRUE(google_fonts::downloaded_fonts(id).empty());
}

TEST(DownloadedIndex, UnreadableOrMalformedIndexIsEmpty) {
  const std::string good = record("A", "regular", "/a.ttf");
  struct Row {
    const char* what;
    std::string text;
  };
  // Reading is all or nothing. In the row with one bad record the first record is complete and
  // only the second lacks its path, yet the result is empty, without the good record.
  const Row rows[] = {
      {"not JSON", "{nope"},
      {"an object", good},
      {"trailing text", "[" + good + "] x"},
      {"one bad record", "[" + good + R"(,{"family":"B","variant":"regular"}])"},
      {"a repeated key", R"([{"family":"A","family":"B","variant":"regular","path":"/a"}])"},
      {"a number for a text", R"([{"family":1,"variant":"regular","path":"/a"}])"},
      {"null for a text", R"([{"family":null,"variant":"regular","path":"/a"}])"},
      {"a short array form", R"([["A","regular"]])"},
      {"invalid UTF-8", "[" + record("A\xff", "regular", "/a") + "]"},
      {"empty file", ""},
  };
  for (const Row& r : rows) {
    FontsEnv env;
    env.write_index(r.text);
    EXPECT_TRUE(google_fonts::read_downloaded_index(env.fonts()).empty()) << r.what;
  }
  FontsEnv missing;
  EXPECT_TRUE(google_fonts::read_downloaded_index(missing.fonts()).empty());
  FontsEnv folder;
  // A folder in place of the index file is treated like a missing index.
  std::filesystem::create_directories(folder.index());
  EXPECT_TRUE(google_fonts::read_downloaded_index(folder.fonts()).empty());
}

TEST(DownloadedIndex, ReadsRecordsAndArrayFormsSkippingUnknownKeys) {
  FontsEnv env;
  // Keys may come in any order and unknown ones are skipped with their whole value. The array form
  // has no keys, so its order is fixed: family, variant, path.
  env.write_index(R"( [ {"path":"/a.ttf","variant":"700","family":"Alpha","extra":{"x":[1]}}, ["Beta","italic","/b.ttf"] ] )");
  EXPECT_EQ(google_fonts::read_downloaded_index(env.fonts()),
            (std::vector<DownloadedFont>{{"Alpha", "700", "/a.ttf"}, {"Beta", "italic", "/b.ttf"}}));
}

TEST(DownloadedIndex, WrittenIndentedWithoutAFinalLineFeed) {
  FontsEnv env;
  std::filesystem::create_directories(env.fonts());
  google_fonts::write_downloaded_index(env.fonts(), {{"Alpha Sans", "700italic", "/f/Alpha_Sans-700italic.ttf"}});
  // Compares the exact text, so a change in indentation, key order or final line feed shows up
  // here.
  EXPECT_EQ(slurp(env.index()),
            "[\n  {\n    \"family\": \"Alpha Sans\",\n    \"variant\": \"700italic\",\n"
            "    \"path\": \"/f/Alpha_Sans-700italic.ttf\"\n  }\n]");
  EXPECT_EQ(google_fonts::read_downloaded_index(env.fonts()),
            (std::vector<DownloadedFont>{{"Alpha Sans", "700italic", "/f/Alpha_Sans-700italic.ttf"}}));
  google_fonts::write_downloaded_index(env.fonts(), {});
  EXPECT_EQ(slurp(env.index()), "[]");
}

TEST(DownloadedFonts, KeepsExistingRegularFilesInIndexOrder) {
  FontsEnv env;
  const std::string bold = env.add("DejaVuSans-Bold.ttf", "Kept-700.ttf");
  const std::string regular = env.add("DejaVuSans.ttf", "Kept-regular.ttf");
  std::filesystem::create_directories(env.fonts() + "/folder.ttf");
  const std::string link = env.fonts() + "/link.ttf";
  std::filesystem::create_symlink(regular, link);
  // Five records with three survivors: gone.ttf does not exist and folder.ttf is not a regular
  // file. The link is followed for the check, but its own path is what is returned. The regular
  // face stays ahead of the bold one as in the index, although the bold file was added first.
  env.write_index("[" + record("Kept", "regular", regular) + "," + record("Gone", "regular", env.fonts() + "/gone.ttf") +
                  "," + record("Dir", "regular", env.fonts() + "/folder.ttf") + "," + record("Kept", "700", bold) + "," +
                  record("Linked", "regular", link) + "]");
  const std::string before = slurp(env.index());
  EXPECT_EQ(google_fonts::downloaded_fonts(id),
            (std::vector<DownloadedFont>{{"Kept", "regular", regular}, {"Kept", "700", bold}, {"Linked", "regular", link}}));
  EXPECT_EQ(slurp(env.index()), before);  // the index is not rewritten
}

TEST(RegisterDownloadedFonts, RegistersEveryKeptRecordInOrder) {
  FontsEnv env;
  const std::string regular = env.add("DejaVuSans.ttf", "Kv_Dl_Sans-regular.ttf");
  const std::string italic = env.add("DejaVuSans-Oblique.ttf", "Kv_Dl_Sans-300italic.ttf");
  const std::string bold = env.add("DejaVuSans-Bold.ttf", "Kv_Dl_Sans-700.ttf");
  const std::string again = env.add("DejaVuSerif.ttf", "Kv_Dl_Sans-400.ttf");
  env.write_index("[" + record("Kv Dl Sans", "regular", regular) + "," + record("Kv Dl Sans", "300italic", italic) + "," +
                  record("Kv Dl Sans", "700", bold) + "," + record("Kv Dl Gone", "regular", env.fonts() + "/gone.ttf") +
                  "," + record("Kv Dl Sans", "400", again) + "]");
  // The missing file's record is skipped and the rest are registered in index order: 400, 300
  // italic, 700, then 400 again. The last one drops the first and goes to the end, which leaves
  // 300 italic, 700, 400.
  google_fonts::register_downloaded_fonts(id);

  // "400" registers the same face as "regular" and so replaces it.
  auto entries = zarvik_fonts::registered_entries("Kv Dl Sans");
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(*entries, (std::vector<RegisteredFont>{{italic, 300, true}, {bold, 700, false}, {again, 400, false}}));
  EXPECT_FALSE(zarvik_fonts::registered_entries("Kv Dl Gone").has_value());

  // Asking for the face by weight must give the serif file, which shows that the replacement took
  // effect for reading and not only in the list.
  auto face = zarvik_fonts::face_bytes("Kv Dl Sans", 400, false);
  ASSERT_TRUE(face) << face.message();
  EXPECT_EQ(std::string(face->begin(), face->end()), slurp(again));
}

TEST(RegisterDownloadedFonts, NothingRegisteredForABadIndexAndNoFailure) {
  FontsEnv env;
  const std::string regular = env.add("DejaVuSans.ttf", "Kv_Dl_Bad-regular.ttf");
  // The second record lacks variant and path. That voids the whole index, so the complete first
  // record is not registered either.
  env.write_index("[" + record("Kv Dl Bad", "regular", regular) + "," + R"({"family":"Kv Dl Bad"}])");
  google_fonts::register_downloaded_fonts(id);
  EXPECT_FALSE(zarvik_fonts::registered_entries("Kv Dl Bad").has_value());

  // No app data folder at all: still nothing, and no failure.
  ScopedEnv no_xdg{"XDG_CONFIG_HOME", nullptr};
  ScopedEnv no_home{"HOME", nullptr};
  google_fonts::register_downloaded_fonts(id);
  EXPECT_FALSE(zarvik_fonts::registered_entries("Kv Dl Bad").has_value());
}

TEST(RegisterDownloadedFonts, CreatesTheFontsFolderWhenMissing) {
  FontsEnv env;
  // There is no index and nothing to register, but the call still creates the fonts folder as a
  // side effect.
  google_fonts::register_downloaded_fonts(id);
  EXPECT_TRUE(std::filesystem::is_directory(env.fonts()));
}

}  // namespace

namespace {

TEST(DownloadedFontBytes, InsideTheFontsFolderOnly) {
  FontsEnv env;
  const std::string inside = env.add("DejaVuSans.ttf", "Kv_Test-regular.ttf");
  std::filesystem::create_directories(env.fonts() + "/sub");
  spit(env.fonts() + "/sub/x.bin", "abc");
  spit(env.dir / "x", "secret");
  spit(env.dir / "fonts-old", "secret");
  // The first link leads out of the fonts folder and is refused below, while the second leads to a
  // font inside it and can be read. What counts is where a link ends, not where it stands.
  std::filesystem::create_symlink(env.dir / "x", env.fonts() + "/link.ttf");
  std::filesystem::create_symlink(inside, env.fonts() + "/inner.ttf");

  auto bytes = google_fonts::downloaded_font_bytes(id, inside);
  ASSERT_TRUE(bytes) << bytes.message();
  EXPECT_EQ(bytes->size(), std::filesystem::file_size(inside));
  // A path with ".." in it is accepted as long as it resolves to a file inside the folder.
  auto nested = google_fonts::downloaded_font_bytes(id, env.fonts() + "/sub/../sub/x.bin");
  ASSERT_TRUE(nested) << nested.message();
  EXPECT_EQ(std::string(nested->begin(), nested->end()), "abc");
  EXPECT_TRUE(google_fonts::downloaded_font_bytes(id, env.fonts() + "/inner.ttf"));

  const std::string refused = "Refusing to read outside the fonts directory";
  for (const std::string& path : {env.fonts() + "/../x", env.fonts() + "/link.ttf", env.dir / (id + "/fonts-old"),
                                  std::string("/etc/hostname")}) {
    if (!std::filesystem::exists(path)) continue;
    auto r = google_fonts::downloaded_font_bytes(id, path);
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.message(), refused) << path;
  }
  auto missing = google_fonts::downloaded_font_bytes(id, env.fonts() + "/none.ttf");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.message(), "Font not found: No such file or directory (os error 2)");
  // The fonts folder itself passes the check on its place and fails only when it is read.
  auto folder = google_fonts::downloaded_font_bytes(id, env.fonts());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.message(), "Could not read font: Is a directory (os error 21)");
  // A sparse file inside the folder claims 64 GiB: refused, never allocated.
  spit(env.fonts() + "/huge.ttf", "");
  // The shift is done in uintmax_t because 64 << 30 is 2^36, too large for a 32-bit int.
  std::filesystem::resize_file(env.fonts() + "/huge.ttf", std::uintmax_t{64} << 30);
  auto huge = google_fonts::downloaded_font_bytes(id, env.fonts() + "/huge.ttf");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.message(), "Could not read font: the file is too large");
}

}  // namespace

namespace {

TEST(UpdateDownloadedIndex, ReplacesSameVariantsAndKeepsSortOrder) {
  FontsEnv env;
  env.write_index("[" + record("Zed", "regular", "/z") + "," + record("Abel", "700", "/a7") + "," +
                  record("Abel", "regular", "/ar") + "]");
  // One record replaces Abel regular, so its path goes from /ar to /new, and the other is new. The
  // result is sorted by family and then by variant as text, so "100" comes before "700" and
  // "regular", and Zed moves from first to last.
  google_fonts::update_downloaded_index(env.fonts(), {{"Abel", "regular", "/new"}, {"Abel", "100", "/a1"}});
  EXPECT_EQ(google_fonts::read_downloaded_index(env.fonts()),
            (std::vector<DownloadedFont>{{"Abel", "100", "/a1"}, {"Abel", "700", "/a7"}, {"Abel", "regular", "/new"},
                                         {"Zed", "regular", "/z"}}));

  // An index that cannot be parsed counts as empty, so the update writes a new one holding just
  // the given records.
  env.write_index("not json");
  google_fonts::update_downloaded_index(env.fonts(), {{"Abel", "100", "/a1"}});
  EXPECT_EQ(google_fonts::read_downloaded_index(env.fonts()), (std::vector<DownloadedFont>{{"Abel", "100", "/a1"}}));
}

TEST(UpdateDownloadedIndex, OverlappingUpdatesKeepEveryRecord) {
  FontsEnv env;
  std::filesystem::create_directories(env.fonts());
  std::vector<std::thread> threads;
  // Eight threads add ten different variants each to a family of their own, so no record replaces
  // another and 80 must remain. Each update reads the index, changes it and writes it back. If two
  // of them overlapped unguarded, the later write would drop the other's record and the count
  // would fall short.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i)
        google_fonts::update_downloaded_index(env.fonts(), {{"F" + std::to_string(t), std::to_string(i), "/p"}});
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(google_fonts::read_downloaded_index(env.fonts()).size(), 80u);
}

TEST(ApiKey, EnvironmentTrimmedThenTheBuiltInKey) {
  {
    // The three bytes at the end are an ideographic space in UTF-8, so trimming has to know
    // Unicode spaces as well as the ASCII space and tab in front.
    ScopedEnv key("GOOGLE_FONTS_API_KEY", " \t test-key\xE3\x80\x80");
    EXPECT_EQ(google_fonts::api_key(), std::optional<std::string>("test-key"));
  }
  // The built-in key is empty in this build.
  ScopedEnv blank("GOOGLE_FONTS_API_KEY", " \n ");
  EXPECT_EQ(google_fonts::api_key(), std::nullopt);
  ScopedEnv unset("GOOGLE_FONTS_API_KEY", nullptr);
  EXPECT_EQ(google_fonts::api_key(), std::nullopt);
}

}  // namespace
