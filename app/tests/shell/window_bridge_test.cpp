// The command bridge of the real window: the application under Xvfb on the
// real page runs the probe script fixtures/window/bridge.js, which sends
// bytes through the bridge and back, writes a recovery snapshot from a text
// staged in parts and then by key, calls a refused command on both
// of the bridge's paths, and lets a sandboxed frame of the page try both.
#include <gtest/gtest.h>

#if defined(KV_KORVANTILE_APP_BIN) && defined(KV_APP_HAS_ENGINE)
#include <filesystem>

#include "xvfb.h"
#include "zarvik-core/json/json.h"

namespace {

using json::Value;

std::string text_at(const Value& v, std::initializer_list<std::string_view> path) {
  const Value* at = &v;
  for (std::string_view key : path) {
    at = at->is_object() ? at->find(key) : nullptr;
    if (!at) return "<absent>";
  }
  return at->is_string() ? at->as_string() : json::to_json_compact(*at);
}

TEST(WindowBridge, BytesCrossAsBytesAndForeignCallsAreRefused) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  TestDir dir;
  Xvfb x(dir);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  const std::string files = dir / "files";
  std::filesystem::create_directories(files);
  spit(dir / "input.json", R"({"dir":")" + files + "\"}");

  const std::vector<std::string> env = window_env(
      x, dir, {"KV_PAGE_PROBE=" + dir.path.string(), "KV_PAGE_PROBE_SCRIPT=" KV_FIXTURES "/window/bridge.js"});
  const std::string log = dir / "run.log";
  pid_t app = spawn({KV_KORVANTILE_APP_BIN}, log, env, dir.path.string());
  ASSERT_EQ(wait_exit(app, std::chrono::seconds(150)), 0) << slurp(log);

  const std::string probe = slurp(dir / "probe.json");
  auto answer = json::parse(probe);
  ASSERT_TRUE(answer) << answer.message() << "\n" << slurp(log);
  ASSERT_EQ(text_at(*answer, {"booted"}), "true") << probe;

  for (const char* name : {"every", "empty", "one", "big"})
    EXPECT_EQ(text_at(*answer, {"roundTrips", name}), "same") << name << " in " << probe;
  EXPECT_EQ(std::filesystem::file_size(files + "/big.bin"), 20u << 20);
  EXPECT_EQ(text_at(*answer, {"longText"}), "same") << probe;
  EXPECT_EQ(text_at(*answer, {"recovery"}), "same") << probe;
  EXPECT_EQ(text_at(*answer, {"rawPayload", "refused"}),
            "command write_binary_file expected a value for key path but the IPC call used a bytes payload");

  // The same sentence on both paths.
  EXPECT_EQ(text_at(*answer, {"refusedMessage", "refused"}), "Command plugin:updater|check not allowed by ACL");
  EXPECT_EQ(text_at(*answer, {"refusedPosted", "refused"}), "Command plugin:updater|check not allowed by ACL");
  EXPECT_EQ(text_at(*answer, {"errorPosted", "refused"}), "Nothing to send.");
  EXPECT_EQ(text_at(*answer, {"getCall", "answered"}), "commands are only accepted from the application's own page");

  // Neither of the sandboxed frame's calls ran (the window lets no content
  // of another origin run at all, so the frame usually hears nothing).
  EXPECT_FALSE(std::filesystem::exists(files + "/posted-from-frame.txt")) << probe;
  EXPECT_FALSE(std::filesystem::exists(files + "/message-from-frame.txt")) << probe;
  std::printf("sandboxed frame: %s\n", text_at(*answer, {"frame"}).c_str());
}

}  // namespace
#else
TEST(WindowBridge, BytesCrossAsBytesAndForeignCallsAreRefused) {
  GTEST_SKIP() << "built without the window or the front end on the engine";
}
#endif
