#include "app/shell/recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "testdir.h"

namespace {

using recovery::RecoveryProject;
using recovery::RecoverySnapshot;

const std::string id = "com.example.test";

// The projects as write_recovery takes them, without keys.
std::vector<recovery::RecoveryEntry> entries(const std::vector<RecoveryProject>& projects) {
  std::vector<recovery::RecoveryEntry> out;
  for (const RecoveryProject& p : projects) out.push_back({p.doc_path, p.doc, std::nullopt});
  return out;
}

struct RecoveryEnv {
  TestDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.c_str()};
  std::string folder() const { return dir / (id + "/recovery"); }
  std::string file(const char* name = "autosave.json") const { return folder() + "/" + name; }
};

TEST(Recovery, WritesCompactSnapshotAndReadsItBack) {
  RecoveryEnv env;
  const std::vector<RecoveryProject> projects = {{"/a.kv", "x"}, {std::nullopt, "y"}};
  ASSERT_TRUE(recovery::write_recovery(id, entries(projects)).ok());
  const std::string text = slurp(env.file());
  EXPECT_TRUE(std::regex_match(
      text, std::regex(R"(^\{"savedAt":[0-9]+,"projects":\[\{"docPath":"/a\.kv","doc":"x"\},\{"docPath":null,"doc":"y"\}\]\}$)")))
      << text;
  EXPECT_FALSE(std::filesystem::exists(env.file("autosave.json.tmp")));
  auto read = recovery::read_recovery(id);
  ASSERT_TRUE(read.ok() && read->has_value());
  EXPECT_EQ((*read)->projects, projects);
  EXPECT_GT((*read)->saved_at, 1700000000u);
}

TEST(Recovery, TextsComeBackCharacterForCharacter) {
  RecoveryEnv env;
  const std::vector<RecoveryProject> projects = {{"C:\\odd \"path\"\n", "{not json \xe2\x82\xac \x01"}};
  ASSERT_TRUE(recovery::write_recovery(id, entries(projects)).ok());
  EXPECT_EQ((*recovery::read_recovery(id))->projects, projects);
}

// A tab that did not change since the last write is sent by its key alone.
TEST(Recovery, UnchangedTabsAreTakenFromTheLastWrite) {
  RecoveryEnv env;
  using recovery::RecoveryEntry;
  auto write = [](std::vector<RecoveryEntry> entries) { return recovery::write_recovery(id, entries); };
  auto projects = [] { return (*recovery::read_recovery(id))->projects; };
  ASSERT_TRUE(write({{"/a.kv", "a1", "tab-1"}, {std::nullopt, "b1", "tab-2"}}).ok());
  ASSERT_TRUE(write({{"/a.kv", std::nullopt, "tab-1"}, {"/b.kv", "b2", "tab-2"}}).ok());
  EXPECT_EQ(projects(), (std::vector<RecoveryProject>{{"/a.kv", "a1"}, {"/b.kv", "b2"}}));
  // Only what the last write held: tab-1 again, then tab-2's newest text.
  ASSERT_TRUE(write({{std::nullopt, std::nullopt, "tab-2"}, {"/a.kv", std::nullopt, "tab-1"}}).ok());
  EXPECT_EQ(projects(), (std::vector<RecoveryProject>{{std::nullopt, "b2"}, {"/a.kv", "a1"}}));
  ASSERT_TRUE(write({{std::nullopt, std::nullopt, "tab-2"}}).ok());
  const std::string before = slurp(env.file());
  auto r = write({{"/a.kv", std::nullopt, "tab-1"}});
  EXPECT_EQ(r.message(), "Could not write recovery snapshot: the last snapshot holds no text under \"tab-1\"");
  EXPECT_EQ(slurp(env.file()), before);
  // A write without keys, and a clear, forget every text.
  ASSERT_TRUE(recovery::write_recovery(id, {{std::nullopt, "c"}}).ok());
  EXPECT_FALSE(write({{std::nullopt, std::nullopt, "tab-2"}}).ok());
  ASSERT_TRUE(write({{std::nullopt, "d", "tab-3"}}).ok());
  ASSERT_TRUE(recovery::clear_recovery(id).ok());
  EXPECT_FALSE(write({{std::nullopt, std::nullopt, "tab-3"}}).ok());
  EXPECT_FALSE(std::filesystem::exists(env.file()));
}

// A large text crosses in parts staged under its tab's key; the write that
// names the staged text puts it in the file whole, and until then the file
// keeps the last whole snapshot.
TEST(Recovery, StagedTextsGoInWholeOrNotAtAll) {
  RecoveryEnv env;
  using recovery::RecoveryEntry;
  auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  auto stage = [&](const char* key, std::uint64_t at, std::string_view s) {
    return recovery::stage_recovery_text(id, key, at, bytes(s));
  };
  auto staged = [](const char* key, std::uint64_t n) { return RecoveryEntry{"/a.kv", std::nullopt, key, n}; };
  auto projects = [] { return (*recovery::read_recovery(id))->projects; };
  ASSERT_TRUE(recovery::write_recovery(id, {{"/a.kv", "first", "tab-1"}}).ok());
  const std::string first = slurp(env.file());
  // "€" is cut between two parts: the text is whole only when joined.
  const std::string text = "{\"name\":\"\xe2\x82\xac\"}";
  ASSERT_TRUE(stage("tab-1", 0, text.substr(0, 10)).ok());
  EXPECT_EQ(slurp(env.file()), first);
  // Not all of it yet: refused, nothing written.
  EXPECT_EQ(recovery::write_recovery(id, {staged("tab-1", text.size())}).message(),
            "Could not write recovery snapshot: the text staged under \"tab-1\" is not whole");
  EXPECT_EQ(slurp(env.file()), first);
  ASSERT_TRUE(stage("tab-1", 10, text.substr(10)).ok());
  ASSERT_TRUE(recovery::write_recovery(id, {staged("tab-1", text.size()), {std::nullopt, "other", "tab-2"}}).ok());
  EXPECT_EQ(projects(), (std::vector<RecoveryProject>{{"/a.kv", text}, {std::nullopt, "other"}}));
  // The staged text is held like a text sent whole: the next write may name it by key.
  ASSERT_TRUE(recovery::write_recovery(id, {{"/a.kv", std::nullopt, "tab-1"}}).ok());
  EXPECT_EQ(projects(), (std::vector<RecoveryProject>{{"/a.kv", text}}));
  // ... and the staging is gone: naming it as staged again fails.
  EXPECT_FALSE(recovery::write_recovery(id, {staged("tab-1", text.size())}).ok());

  // A part that does not follow the ones before drops the staged text.
  const std::string held = slurp(env.file());
  ASSERT_TRUE(stage("tab-3", 0, "abc").ok());
  EXPECT_EQ(stage("tab-3", 2, "def").message(),
            "Could not write recovery snapshot: a part of the text staged under \"tab-3\" went missing");
  EXPECT_FALSE(stage("tab-3", 3, "def").ok());
  EXPECT_FALSE(recovery::write_recovery(id, {staged("tab-3", 6)}).ok());
  // A part at 0 begins the text again.
  ASSERT_TRUE(stage("tab-3", 0, "ab").ok());
  ASSERT_TRUE(stage("tab-3", 0, "xy").ok());
  ASSERT_TRUE(stage("tab-3", 2, "z").ok());
  EXPECT_EQ(slurp(env.file()), held);
  ASSERT_TRUE(recovery::write_recovery(id, {staged("tab-3", 3)}).ok());
  EXPECT_EQ(projects(), (std::vector<RecoveryProject>{{"/a.kv", "xyz"}}));

  // Text cut inside a character never reaches the file.
  ASSERT_TRUE(stage("tab-4", 0, text.substr(0, 10)).ok());
  EXPECT_EQ(recovery::write_recovery(id, {staged("tab-4", 10)}).message(),
            "Could not write recovery snapshot: the text staged under \"tab-4\" is not UTF-8 text");
  EXPECT_EQ(projects(), (std::vector<RecoveryProject>{{"/a.kv", "xyz"}}));
  // A write that succeeds drops what was staged and not taken.
  ASSERT_TRUE(stage("tab-6", 0, "abc").ok());
  ASSERT_TRUE(recovery::write_recovery(id, {{std::nullopt, "other", "tab-2"}}).ok());
  EXPECT_FALSE(recovery::write_recovery(id, {staged("tab-6", 3)}).ok());
  EXPECT_FALSE(stage("tab-6", 3, "def").ok());
  // A clear forgets what was staged.
  ASSERT_TRUE(stage("tab-5", 0, "abc").ok());
  ASSERT_TRUE(recovery::clear_recovery(id).ok());
  EXPECT_FALSE(recovery::write_recovery(id, {staged("tab-5", 3)}).ok());
  EXPECT_FALSE(std::filesystem::exists(env.file()));
}

TEST(Recovery, ReadsFixtureTable) {
  struct Row {
    const char* file;
    std::optional<RecoverySnapshot> expected;
  };
  const Row rows[] = {
      {"current.json", RecoverySnapshot{5, {{"/a.kv", "x"}, {std::nullopt, "y"}}}},
      {"array-project.json", RecoverySnapshot{9, {{"/p", "x"}}}},
      {"legacy.json", RecoverySnapshot{7, {{"/old.kv", "legacy"}}}},
      {"legacy-no-path.json", RecoverySnapshot{7, {{std::nullopt, "legacy"}}}},
      {"empty-projects.json", std::nullopt},
      {"negative.json", std::nullopt},
      {"fractional.json", std::nullopt},
      {"exponent.json", std::nullopt},
      {"too-large.json", std::nullopt},
      {"trailing.json", std::nullopt},
      {"projects-not-array.json", std::nullopt},
      {"missing-saved-at.json", std::nullopt},
      {"duplicate.json", std::nullopt},
      {"not-utf8.json", std::nullopt},
      {"garbage.json", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    RecoveryEnv env;
    std::filesystem::create_directories(env.folder());
    std::filesystem::copy_file(std::string(KV_FIXTURES) + "/recovery/" + row.file, env.file());
    auto read = recovery::read_recovery(id);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, row.expected);
    // Reading never touches the file.
    EXPECT_EQ(slurp(env.file()), slurp(std::string(KV_FIXTURES) + "/recovery/" + row.file));
  }
}

TEST(Recovery, ReadAndClearCreateTheFolder) {
  {
    RecoveryEnv env;
    auto read = recovery::read_recovery(id);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->has_value());
    EXPECT_TRUE(std::filesystem::is_directory(env.folder()));
  }
  {
    RecoveryEnv env;
    EXPECT_TRUE(recovery::clear_recovery(id).ok());
    EXPECT_TRUE(std::filesystem::is_directory(env.folder()));
  }
}

TEST(Recovery, EmptyWriteAndClearRemoveBothFiles) {
  for (bool via_write : {true, false}) {
    RecoveryEnv env;
    std::filesystem::create_directories(env.folder());
    spit(env.file(), "old");
    spit(env.file("autosave.json.tmp"), "half");
    auto r = via_write ? recovery::write_recovery(id, {}) : recovery::clear_recovery(id);
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(std::filesystem::exists(env.file()));
    EXPECT_FALSE(std::filesystem::exists(env.file("autosave.json.tmp")));
    EXPECT_TRUE(recovery::clear_recovery(id).ok());  // nothing left: still fine
  }
}

TEST(Recovery, FailureSentences) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    for (auto r : {recovery::write_recovery(id, {{std::nullopt, "x"}}), recovery::clear_recovery(id)})
      EXPECT_EQ(r.message(), "Could not resolve app data dir: unknown path");
    EXPECT_EQ(recovery::read_recovery(id).message(), "Could not resolve app data dir: unknown path");
  }
  {
    RecoveryEnv env;
    std::filesystem::create_directories(env.dir / id);
    spit(env.folder(), "a file where the folder belongs");
    EXPECT_EQ(recovery::read_recovery(id).message(), "Could not create recovery dir: File exists (os error 17)");
  }
  {
    // The tmp name taken by a folder: the old snapshot stays.
    RecoveryEnv env;
    std::filesystem::create_directories(env.file("autosave.json.tmp"));
    spit(env.file(), "previous");
    auto r = recovery::write_recovery(id, {{std::nullopt, "x"}});
    EXPECT_EQ(r.message(), "Could not write recovery snapshot: Is a directory (os error 21)");
    EXPECT_EQ(slurp(env.file()), "previous");
    // Clearing stops at the first failure that is not absence.
    std::filesystem::remove(env.file());
    spit(env.file("autosave.json.tmp/inner"), "");
    EXPECT_EQ(recovery::clear_recovery(id).message(), "Could not clear recovery snapshot: Is a directory (os error 21)");
  }
  {
    // A folder where the snapshot belongs: the rename fails, the bytes stay in the tmp file.
    RecoveryEnv env;
    std::filesystem::create_directories(env.file() + "/inner");
    auto r = recovery::write_recovery(id, {{std::nullopt, "x"}});
    EXPECT_EQ(r.message(), "Could not store recovery snapshot: Is a directory (os error 21)");
    EXPECT_NE(slurp(env.file("autosave.json.tmp")).find("\"doc\":\"x\""), std::string::npos);
  }
}

}  // namespace
