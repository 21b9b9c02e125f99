/*
 * Checks the icon files, manifest and HTML links that are written into a folder from PNG data
 * rendered beforehand. Short markers such as P512 take the place of images: the bytes are passed
 * through unchanged, so the tests can find them again in the output. Tests that write use a
 * temporary folder and look at the returned names, the messages and the files left there. The .ico
 * builder, the JSON escaping and the manifest text are also called directly, without a folder.
 */
#include "app/files/favicon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testdir.h"

namespace {

using favicon::IconPng;

IconPng icon(std::uint32_t size, std::string bytes) { return IconPng{size, {bytes.begin(), bytes.end()}}; }

// Reads four bytes, lowest first, as .ico files store numbers; at + 3 must lie inside the string.
// Going through uint8_t matters where char is signed, since a byte of 0x80 or more would otherwise
// set all higher bits too. The top byte is widened to unsigned before its shift so that it cannot
// run into the sign bit of an int.
std::uint32_t le32(const std::string& s, size_t at) {
  return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
         static_cast<std::uint8_t>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

size_t file_count(const TestDir& dir) {
  size_t n = 0;
  // Counts folders and links as well as files, but does not go into subfolders.
  for (auto& e : std::filesystem::directory_iterator(dir.path)) n += 1, (void)e;
  return n;
}

TEST(Favicon, FullSetWritesNineFilesInOrder) {
  TestDir dir;
  // Sent out of order to show that the order of the files does not depend on it.
  std::vector<IconPng> icons = {icon(512, "P512"), icon(16, "P16"), icon(32, "P32"),
                                icon(48, "P48"),   icon(180, "P180"), icon(192, "P192")};
  auto names = favicon::write_favicon_set(dir.path.string(), icons, "<svg/>", {"Site", "#ffffff"});
  ASSERT_TRUE(names.ok()) << names.message();
  // There is no PNG for size 48, which only has a place inside favicon.ico. Five PNG files and
  // four others make nine.
  const std::vector<std::string> expected = {"favicon.ico",  "favicon-16x16.png", "favicon-32x32.png",
                                             "apple-touch-icon.png", "icon-192.png", "icon-512.png",
                                             "favicon.svg",  "site.webmanifest",  "head.html"};
  EXPECT_EQ(*names, expected);
  EXPECT_EQ(slurp(dir / "icon-512.png"), "P512");
  EXPECT_EQ(slurp(dir / "apple-touch-icon.png"), "P180");
  EXPECT_EQ(slurp(dir / "favicon.svg"), "<svg/>");
  // Pins the length by a number, since the comparison below would hold for whatever text
  // head_links returns.
  EXPECT_EQ(slurp(dir / "head.html").size(), 215u);
  EXPECT_EQ(slurp(dir / "head.html"), favicon::head_links());
}

TEST(Favicon, IcoLayout) {
  // Sizes sent as 48, 16, 32 (and a second 16) still give entries 16, 32, 48.
  auto ico = favicon::build_ico({icon(48, "CCCCC"), icon(16, "A"), icon(16, "ignored"), icon(32, "BBB")});
  std::string s(ico.begin(), ico.end());
  // A header of 6 bytes, three entries of 16 and 1 + 3 + 5 bytes of images make 63. The second 16
  // adds nothing, as the first icon of a size wins.
  ASSERT_EQ(s.size(), 6u + 3 * 16 + 9);
  // Three 16-bit numbers: 0, then 1 for an icon, then 3 entries. The length is given because the
  // text would otherwise end at its first zero.
  EXPECT_EQ(s.substr(0, 6), std::string("\0\0\1\0\3\0", 6));
  // The images start behind the header and entries, at 6 + 3 * 16 = 54. Each offset adds the
  // length before it: 54 + 1 = 55 and 55 + 3 = 58.
  const std::uint32_t sizes[] = {16, 32, 48}, lengths[] = {1, 3, 5}, offsets[] = {54, 55, 58};
  for (int i = 0; i < 3; ++i) {
    const size_t e = 6 + 16 * i;
    EXPECT_EQ(static_cast<std::uint8_t>(s[e]), sizes[i]);
    EXPECT_EQ(static_cast<std::uint8_t>(s[e + 1]), sizes[i]);
    // No palette, a reserved zero, one colour plane and 32 (0x20) bits per pixel.
    EXPECT_EQ(s.substr(e + 2, 6), std::string("\0\0\1\0\x20\0", 6));
    EXPECT_EQ(le32(s, e + 8), lengths[i]);
    EXPECT_EQ(le32(s, e + 12), offsets[i]);
  }
  EXPECT_EQ(s.substr(54), "ABBBCCCCC");
  // 180 is no .ico size, so no entry is left and the result is empty instead of a bare header.
  EXPECT_TRUE(favicon::build_ico({icon(180, "x")}).empty());
}

TEST(Favicon, Only32pxIcon) {
  TestDir dir;
  auto names = favicon::write_favicon_set(dir.path.string(), {icon(32, "PNG32")}, "", {"", "#000000"});
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(*names, (std::vector<std::string>{"favicon.ico", "favicon-32x32.png", "favicon.svg", "site.webmanifest",
                                              "head.html"}));
  std::string ico = slurp(dir / "favicon.ico");
  // The offset field of the only entry lies at 6 + 12 = 18, and its image starts at 6 + 16 = 22.
  EXPECT_EQ(le32(ico, 18), 22u);
  EXPECT_EQ(ico.substr(22), "PNG32");
  // An empty SVG text still gives a file, with no bytes in it.
  EXPECT_EQ(slurp(dir / "favicon.svg"), "");
  EXPECT_NE(slurp(dir / "site.webmanifest").find("\"name\": \"\",\n"), std::string::npos);
}

TEST(Favicon, RefusalsWriteNothing) {
  TestDir dir;
  spit(dir / "file", "x");
  struct Row {
    std::string dir;
    std::vector<IconPng> icons;
    std::string message;
  };
  const std::vector<Row> rows = {
      {dir / "file", {icon(16, "a")}, dir / "file" + " is not a folder"},
      {dir / "missing", {icon(16, "a")}, dir / "missing" + " is not a folder"},
      // The folder check comes before the size check.
      {dir / "missing", {icon(180, "a")}, dir / "missing" + " is not a folder"},
      {dir.path.string(), {icon(180, "a"), icon(192, "b"), icon(512, "c")}, "No icon sizes were rendered for the .ico"},
  };
  for (const Row& row : rows) {
    auto r = favicon::write_favicon_set(row.dir, row.icons, "<svg/>", {"n", "#fff"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), row.message);
  }
  // The one entry is the file made at the start, so no refusal left anything behind.
  EXPECT_EQ(file_count(dir), 1u);
}

TEST(Favicon, FailedWriteStopsTheSet) {
  TestDir dir;
  std::filesystem::create_directory(dir / "favicon.svg");  // cannot be opened as a file
  auto r = favicon::write_favicon_set(dir.path.string(), {icon(16, "a")}, "<svg/>", {"n", "#fff"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Could not write " + (dir / "favicon.svg") + ": Is a directory (os error 21)");
  // Files are written in their fixed order and not taken back: those before the failing one stay,
  // those after it are not tried.
  EXPECT_TRUE(std::filesystem::exists(dir / "favicon-16x16.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "site.webmanifest"));
}

TEST(Favicon, LinksInTheFolderAreReplacedNotFollowed) {
  TestDir dir;
  std::filesystem::create_directory(dir / "set");
  std::filesystem::create_directory(dir / "outside");
  // The link points at a file that does not exist yet, so writing through it would create x.svg in
  // the other folder.
  std::filesystem::create_symlink("../outside/x.svg", dir / "set/favicon.svg");
  ASSERT_TRUE(favicon::write_favicon_set(dir / "set", {icon(16, "a")}, "<svg/>", {"n", "#fff"}).ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "outside/x.svg"));
  // symlink_status looks at the name itself, so a link that was still there would not pass as a
  // regular file.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "set/favicon.svg")));
}

TEST(Favicon, JsonEscape) {
  struct Row {
    std::string in, out;
  };
  const Row rows[] = {
      {"plain", "plain"},       {"a\"b", "a\\\"b"},        {"back\\slash", "back\\\\slash"},
      {"\t\n\r", "\\t\\n\\r"},  {std::string("\x08", 1), "\\u0008"}, {"\x1b", "\\u001b"},
      {std::string("\0", 1), "\\u0000"}, {"a/b\x7f", "a/b\x7f"}, {"\xc3\xa9", "\xc3\xa9"},
  };
  for (const Row& row : rows) EXPECT_EQ(favicon::json_escape(row.in), row.out);
}

TEST(Favicon, ManifestText) {
  // The one name fills both name fields and the one colour both colour fields.
  EXPECT_EQ(favicon::web_manifest({"My \"\\ site\n", "#ffffff"}),
            "{\n"
            "  \"name\": \"My \\\"\\\\ site\\n\",\n"
            "  \"short_name\": \"My \\\"\\\\ site\\n\",\n"
            "  \"icons\": [\n"
            "    { \"src\": \"/icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\" },\n"
            "    { \"src\": \"/icon-512.png\", \"sizes\": \"512x512\", \"type\": \"image/png\" }\n"
            "  ],\n"
            "  \"theme_color\": \"#ffffff\",\n"
            "  \"background_color\": \"#ffffff\",\n"
            "  \"display\": \"standalone\"\n"
            "}\n");
}

}  // namespace
