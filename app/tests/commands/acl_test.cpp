#include "app/commands/acl.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testdir.h"

namespace {

TEST(Acl, PluginCommandsForTheMainWindowOnly) {
  EXPECT_EQ(acl::allowed_key_count(), 109u);
  struct Row {
    const char* key;
    bool allowed;
  };
  const Row rows[] = {
      {"plugin:dialog|open", true},         {"plugin:dialog|save", true},     {"plugin:fs|read_file", true},
      {"plugin:opener|open_url", true},     {"plugin:app|version", true},     {"plugin:event|listen", true},
      {"plugin:event|unlisten", true},      {"plugin:window|title", true},    {"plugin:dialog|message", true},
      {"plugin:updater|check", false},      {"plugin:updater|install", false}, {"plugin:window|close", false},
      {"plugin:window|set_size", false},    {"plugin:dialog|confirm", false}, {"plugin:fs|remove", false},
      {"plugin:Dialog|open", false},        {"plugin:dialog|open ", false},
  };
  for (const Row& row : rows) {
    auto s = acl::check(row.key, "main", true);
    EXPECT_EQ(s.ok(), row.allowed) << row.key;
    if (!row.allowed) EXPECT_EQ(s.message(), std::string("Command ") + row.key + " not allowed by ACL");
  }
  // Another window, or content that is not ours, may call nothing.
  EXPECT_FALSE(acl::check("plugin:app|version", "second", true).ok());
  EXPECT_FALSE(acl::check("plugin:app|version", "main", false).ok());
}

TEST(Acl, OpenerScope) {
  for (const char* url : {"https://example.org/a", "http://x", "mailto:a@b.c", "tel:+441234"})
    EXPECT_TRUE(acl::check_url(url).ok()) << url;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "HTTPS://x", ""})
    EXPECT_EQ(acl::check_url(url).message(), std::string("Not allowed to open url ") + url);
}

TEST(Acl, FileScopeCannotBeEscaped) {
  TestDir dir;
  std::filesystem::create_directories(dir / "picked/sub");
  std::filesystem::create_directories(dir / "other");
  spit(dir / "picked/sub/in.png", "x");
  spit(dir / "one.png", "x");
  spit(dir / "other/secret.txt", "x");
  std::filesystem::create_symlink(dir / "other/secret.txt", dir / "picked/link.txt");
  acl::FsScope scope;
  scope.allow_folder(dir / "picked");
  scope.allow_file(dir / "one.png");
  struct Row {
    std::string path;
    bool allowed;
  };
  const Row rows[] = {
      {dir / "one.png", true},
      {dir / "picked/sub/in.png", true},
      {dir / "picked/sub/../sub/in.png", true},
      {dir / "picked", true},
      {dir / "picked/../other/secret.txt", false},
      {dir / "picked/link.txt", false},  // a link out of the folder
      {dir / "pickedx/file", false},     // a sibling sharing the prefix
      {dir / "two.png", false},
      {dir / "./one.png", true},
  };
  for (const Row& row : rows) {
    auto s = scope.check(row.path);
    EXPECT_EQ(s.ok(), row.allowed) << row.path;
    if (!row.allowed) EXPECT_EQ(s.message(), "forbidden path: " + row.path);
  }
  EXPECT_FALSE(acl::FsScope().check(dir / "one.png").ok());
}

}  // namespace
