/*
 * Pins down what a window's content may do: which plugin commands it may call, which links it may
 * open and which files it may read. The command and link tests share one generated access list,
 * while the file tests build their own scope over a temporary folder. Most refusals are compared
 * by their full sentence, so rewording a message fails here just as changing a rule does.
 */
#include "app/commands/acl.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/config.h"
#include "testdir.h"

namespace {

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// asset table is empty because these tests use only the access list.
const permissions::AccessList& access() {
  static const config::AppContext ctx = config::generated_context(assets::Table{});
  return ctx.access;
}

TEST(Acl, PluginCommandsForTheMainWindowOnly) {
  // Keeps a grant from slipping in or out unnoticed: a change to the allowed commands must change
  // this number too.
  EXPECT_EQ(access().allowed.size(), 109u);
  struct Row {
    const char* key;
    bool allowed;
  };
  // The last two rows differ from an allowed key only by a capital letter and by a trailing blank,
  // so keys have to match exactly.
  const Row rows[] = {
      {"plugin:dialog|open", true},         {"plugin:dialog|save", true},     {"plugin:fs|read_file", true},
      {"plugin:opener|open_url", true},     {"plugin:app|version", true},     {"plugin:event|listen", true},
      {"plugin:event|unlisten", true},      {"plugin:window|title", true},    {"plugin:dialog|message", true},
      {"plugin:updater|check", false},      {"plugin:updater|install", false}, {"plugin:window|close", false},
      {"plugin:window|set_size", false},    {"plugin:dialog|confirm", false}, {"plugin:fs|remove", false},
      {"plugin:Dialog|open", false},        {"plugin:dialog|open ", false},
  };
  for (const Row& row : rows) {
    auto s = acl::check(access(), row.key, "main", true);
    EXPECT_EQ(s.ok(), row.allowed) << row.key;
    if (!row.allowed) EXPECT_EQ(s.message(), std::string("Command ") + row.key + " not allowed by ACL");
  }
  // Another window, or content that is not ours, may call nothing.
  EXPECT_FALSE(acl::check(access(), "plugin:app|version", "second", true).ok());
  // The same command passes for the same window in the table above; only the last argument,
  // whether the content is our own, differs.
  EXPECT_FALSE(acl::check(access(), "plugin:app|version", "main", false).ok());
}

TEST(Acl, OpenerScope) {
  for (const char* url : {"https://example.org/a", "http://x", "mailto:a@b.c", "tel:+441234", "https://"})
    EXPECT_TRUE(acl::check_url(access(), url).ok()) << url;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "HTTPS://x", "", "https:/x",
                          " https://x", "xhttps://x", "data:text/html,https://x"})
    EXPECT_EQ(acl::check_url(access(), url).message(), std::string("Not allowed to open url ") + url);
  // Without the opener's scope nothing opens.
  EXPECT_FALSE(acl::check_url(permissions::AccessList{}, "https://example.org").ok());
}

TEST(Acl, GlobStarMatchesAnyText) {
  struct Row {
    const char* pattern;
    const char* text;
    bool match;
  };
  // A star may cover no text at all, and it crosses slashes. In `a*b*c` against `aXbYbZc` the
  // second star can take `YbZ`. `a*a` needs two letters, because a single `a` cannot serve both
  // ends.
  const Row rows[] = {
      {"https://*", "https://a/b?c=*", true}, {"https://*", "https://", true},  {"https://*", "http://a", false},
      {"*", "", true},                        {"", "", true},                   {"", "a", false},
      {"a*b*c", "abc", true},                 {"a*b*c", "aXbYbZc", true},       {"a*b*c", "aXbYcZ", false},
      {"main", "main", true},                 {"main", "main2", false},         {"ma*", "main", true},
      {"*.png", "a.png.txt", false},          {"**", "anything", true},         {"a*a", "a", false},
  };
  for (const Row& row : rows) EXPECT_EQ(acl::glob_match(row.pattern, row.text), row.match) << row.pattern << " " << row.text;
}

TEST(Acl, FileScopeCannotBeEscaped) {
  TestDir dir;
  std::filesystem::create_directories(dir / "picked/sub");
  std::filesystem::create_directories(dir / "other");
  spit(dir / "picked/sub/in.png", "x");
  spit(dir / "picked/direct.png", "x");
  spit(dir / "one.png", "x");
  spit(dir / "other/secret.txt", "x");
  // The link lies directly in the picked folder and would pass by its name, so it has to be judged
  // by where it points.
  std::filesystem::create_symlink(dir / "other/secret.txt", dir / "picked/link.txt");
  acl::FsScope scope;
  // A picked folder grants itself and its direct entries but nothing deeper; a picked file grants
  // that one file.
  scope.allow_folder(dir / "picked");
  scope.allow_file(dir / "one.png");
  struct Row {
    std::string path;
    bool allowed;
  };
  // A path is judged by where it ends: `picked/sub/../direct.png` arrives at a direct entry and
  // passes, while `picked/../other/secret.txt` starts inside the folder but leaves it.
  const Row rows[] = {
      {dir / "one.png", true},
      {dir / "picked/direct.png", true},
      {dir / "picked/sub/../direct.png", true},
      {dir / "picked", true},
      {dir / "picked/sub", true},             // a direct entry, itself a folder
      {dir / "picked/sub/in.png", false},     // two levels below the picked folder
      {dir / "picked/../other/secret.txt", false},
      {dir / "picked/link.txt", false},  // a link out of the folder
      {dir / "pickedx/file", false},     // a sibling sharing the prefix
      {dir / "two.png", false},
      {dir / "./one.png", true},
  };
  for (const Row& row : rows) {
    auto s = scope.check(row.path);
    EXPECT_EQ(s.ok(), row.allowed) << row.path;
    // The message repeats the path as it was sent, with any `..` still in it.
    if (!row.allowed) EXPECT_EQ(s.message(), "forbidden path: " + row.path);
  }
  // A fresh scope grants nothing, even for a file that exists.
  EXPECT_FALSE(acl::FsScope().check(dir / "one.png").ok());
}

TEST(Acl, ReadFileTakesPathsAndFileUrls) {
  TestDir dir;
  std::filesystem::create_directories(dir / "my pictures");
  spit(dir / "my pictures/picked one.png", "\x89PNG");
  spit(dir / "my pictures/sibling.png", "no");
  acl::FsScope scope;
  // A file grant does not reach the folder around it, so the sibling stays refused.
  scope.allow_file(dir / "my pictures/picked one.png");
  const std::string picked = dir / "my pictures/picked one.png";
  std::string encoded = picked;
  // Encodes the blanks only; the loop ends because `%20` holds none.
  for (std::size_t at; (at = encoded.find(' ')) != std::string::npos;) encoded.replace(at, 1, "%20");

  struct Row {
    std::string sent;
    std::string error;  // empty: the picked file's bytes
  };
  // An encoded NUL must refuse the whole URL, since a path cut off at that point would name the
  // picked file. A host is refused too, even `localhost`. The last row drops the path's leading
  // slash and writes it after `file:`, which gives the one-slash form of the same file.
  const std::vector<Row> rows = {
      {picked, ""},
      {"file://" + encoded, ""},
      {"file://" + picked, ""},  // a blank left as it is still decodes
      {dir / "my pictures/sibling.png", "forbidden path: " + (dir / "my pictures/sibling.png")},
      {"file://host/x", "forbidden path: file://host/x"},
      {"file://localhost" + encoded, "forbidden path: file://localhost" + encoded},
      {"file:relative.png", "forbidden path: file:relative.png"},
      {"file://" + encoded + "%00.txt", "forbidden path: file://" + encoded + "%00.txt"},
      {"https://example.org/a.png", "forbidden path: https://example.org/a.png"},
      // Before, a URL was taken as a relative path: a folder named "file:" must not help.
      {"file:/" + encoded.substr(1), ""},
  };
  for (const Row& row : rows) {
    auto bytes = acl::read_file(scope, row.sent);
    if (row.error.empty()) {
      ASSERT_TRUE(bytes.ok()) << row.sent << ": " << bytes.message();
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "\x89PNG") << row.sent;
    } else {
      ASSERT_FALSE(bytes.ok()) << row.sent;
      EXPECT_EQ(bytes.message(), row.error) << row.sent;
    }
  }

  // A picked file that claims 64 GiB (sparse) is refused, not allocated.
  const std::string huge = dir / "my pictures/huge.png";
  spit(huge, "");
  std::filesystem::resize_file(huge, std::uintmax_t{64} << 30);
  // Granted first, so that the refusal below comes from the size and not from the scope.
  scope.allow_file(huge);
  EXPECT_EQ(acl::read_file(scope, huge).message(), "Could not read " + huge + ": the file is too large");
}

}  // namespace
