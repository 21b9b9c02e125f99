// The close guard, the files from the command line and the app data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/shell/open_files.h"
#include "app/shell/paths.h"
#include "app/shell/shutdown.h"
#include "dispatch_call.h"
#include "zarvik-core/json/json.h"
#include "testdir.h"

namespace {

// Records what the guard asks of the platform layer.
class FakeHost : public host::Host {
 public:
  bool listener = true;
  int emitted = 0;
  std::vector<std::string> closes;
  std::vector<std::string> labels{"main"};
  kv::Status emit(std::string_view event, std::string_view payload) override {
    EXPECT_EQ(event, "app-close-requested");
    EXPECT_EQ(payload, "null");
    if (!listener) return kv::fail("no listener");
    ++emitted;
    return {};
  }
  std::vector<std::string> window_labels() override { return labels; }
  kv::Status request_close(std::string_view label) override {
    closes.emplace_back(label);
    return label == "broken" ? kv::Status(kv::fail("gone")) : kv::Status();
  }
  void post_to_main(std::function<void()> fn) override { fn(); }
};

using shutdown::Verdict;

TEST(CloseGuard, StateTable) {
  shutdown::CloseGuard guard;
  FakeHost host;
  // Disarmed at start: closes go ahead silently.
  EXPECT_EQ(shutdown::guard_close_attempt(&guard, host), Verdict::go_ahead);
  EXPECT_EQ(host.emitted, 0);
  // Armed: every attempt emits again and is held back.
  shutdown::arm_close_guard(guard, true);
  EXPECT_EQ(shutdown::guard_close_attempt(&guard, host), Verdict::hold_back);
  EXPECT_EQ(shutdown::guard_close_attempt(&guard, host), Verdict::hold_back);
  EXPECT_EQ(host.emitted, 2);
  // Nobody listening: the attempt goes ahead even though armed.
  host.listener = false;
  EXPECT_EQ(shutdown::guard_close_attempt(&guard, host), Verdict::go_ahead);
  host.listener = true;
  // Disarmed again.
  shutdown::arm_close_guard(guard, false);
  EXPECT_EQ(shutdown::guard_close_attempt(&guard, host), Verdict::go_ahead);
  EXPECT_EQ(host.emitted, 2);
  // Confirmed: closes go ahead, and arming again does not re-arm.
  shutdown::arm_close_guard(guard, true);
  shutdown::confirm_close(&guard, host);
  EXPECT_TRUE(guard.confirmed);
  EXPECT_EQ(host.closes, std::vector<std::string>{"main"});
  shutdown::arm_close_guard(guard, true);
  EXPECT_EQ(shutdown::guard_close_attempt(&guard, host), Verdict::go_ahead);
  EXPECT_EQ(host.emitted, 2);
  // Without a registered guard everything goes ahead.
  EXPECT_EQ(shutdown::guard_close_attempt(nullptr, host), Verdict::go_ahead);
}

TEST(CloseGuard, ConfirmAsksEveryWindowAndSkipsFailures) {
  shutdown::CloseGuard guard;  // never armed
  FakeHost host;
  host.labels = {"broken", "main"};
  shutdown::confirm_close(&guard, host);
  EXPECT_TRUE(guard.confirmed);
  EXPECT_EQ(host.closes, (std::vector<std::string>{"broken", "main"}));
}

TEST(PendingOpens, KeepsExistingRegularFilesAsGiven) {
  TestDir dir;
  spit(dir / "a.txt", "a");
  spit(dir / "b.txt", "b");
  spit(dir / "bad\xff.txt", "c");
  std::filesystem::create_directory(dir / "somedir");
  std::filesystem::create_symlink("a.txt", dir / "link.txt");
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  const char* argv[] = {"korvantile", "a.txt", "nope.txt", "somedir", "--verbose", "b.txt",
                        "./a.txt",    "link.txt", "bad\xff.txt", "a.txt"};
  auto files = open_files::pending_opens_from_args(10, argv);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "b.txt", "./a.txt", "link.txt", "bad\xef\xbf\xbd.txt", "a.txt"}));
  EXPECT_TRUE(open_files::pending_opens_from_args(1, argv).empty());
}

// A name that is not UTF-8 (Latin-1 "café" from an old archive) reaches the
// page as text with U+FFFD in place of its bad byte, the way the page shows
// it, and every file command given that text back works on the file of the
// name's own bytes: the project opens, saves over itself and is traced.
TEST(PendingOpens, ANameThatIsNotUtf8OpensAndSavesUnderItsOwnBytes) {
  TestDir dir;
  const std::string raw = dir / "caf\xe9.kv";
  const std::string shown = dir / "caf\xef\xbf\xbd.kv";
  spit(raw, "{\"korvantile\":2}");
  spit(dir / "other\xff.kv", "other");
  const std::string other_raw = dir / "other\xff.kv";
  const char* argv[] = {"korvantile", raw.c_str(), other_raw.c_str()};
  static config::AppContext context = config::generated_context(assets::Table{});
  open_files::PendingOpens pending(open_files::pending_opens_from_args(3, argv));
  dispatch::App app{&context, nullptr, &pending, nullptr};
  auto text = [&](const std::string& name, const std::string& args) {
    auto a = dispatch_call(app, name, args);
    return a ? a->text : "<unhandled>";
  };
  const std::string listed = text("take_pending_open_files", "{}");
  EXPECT_EQ(listed, "[" + json::to_json_compact(shown) + "," + json::to_json_compact(dir / "other\xef\xbf\xbd.kv") + "]");

  const std::string path = json::to_json_compact(shown);
  EXPECT_EQ(text("read_text_file", R"({"path":)" + path + "}"), R"("{\"korvantile\":2}")");
  EXPECT_EQ(text("write_text_file", R"({"path":)" + path + R"(,"contents":"{\"korvantile\":2,\"saved\":1}"})"), "null");
  EXPECT_EQ(slurp(raw), R"({"korvantile":2,"saved":1})");
  EXPECT_FALSE(std::filesystem::exists(shown));
  EXPECT_EQ(text("read_text_file", R"({"path":)" + json::to_json_compact(dir / "other\xef\xbf\xbd.kv") + "}"),
            R"("other")");
  // A sentence about the file names it as the page shows it.
  std::filesystem::remove(raw);
  EXPECT_EQ(text("read_text_file", R"({"path":)" + path + "}"),
            "Could not read " + shown + ": No such file or directory (os error 2)");
  // A text that was never such a name is the filesystem's as it stands.
  EXPECT_EQ(text("read_text_file", R"({"path":)" + json::to_json_compact(dir / "caf\xc3\xa9.kv") + "}")
                .rfind("Could not read ", 0),
            0u);
}

TEST(PendingOpens, TakenOnce) {
  open_files::PendingOpens pending({"a.txt", "b.txt"});
  std::vector<std::string> first, second;
  std::thread t([&] { first = pending.take(); });
  second = pending.take();
  t.join();
  // One caller gets the whole list, the other nothing.
  if (first.empty()) std::swap(first, second);
  EXPECT_EQ(first, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(second.empty());
  EXPECT_TRUE(pending.take().empty());
}

TEST(AppDataDir, FromXdgOrHome) {
  TestDir dir;
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "cfg").c_str());
    auto d = paths::app_data_dir("com.example.id");
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(*d, dir / "cfg/com.example.id");
    EXPECT_TRUE(std::filesystem::is_directory(*d));
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnv home("HOME", dir.path.c_str());
    EXPECT_EQ(*paths::resolve_app_data_dir("id"), dir / ".config/id");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(paths::app_data_dir("id").message(), "Could not resolve app data dir: unknown path");
  }
  {
    spit(dir / "blocker", "");
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "blocker").c_str());
    EXPECT_EQ(paths::app_data_dir("id").message(), "Could not create app data dir: Not a directory (os error 20)");
  }
}

}  // namespace
