// The real window started with a project whose file name is not UTF-8 (a
// Latin-1 "café" from an old archive): the project opens in the tab the
// untouched untitled one gives way to,
// named with U+FFFD in place of the bad byte, and is read from the file of
// the name's own bytes.
#include <gtest/gtest.h>

#if defined(KV_KORVANTILE_APP_BIN) && defined(KV_APP_HAS_ENGINE)
#include <filesystem>

#include "xvfb.h"
#include "zarvik-core/json/json.h"

namespace {

TEST(WindowOpenName, ANameThatIsNotUtf8OpensInItsTab) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  TestDir dir;
  Xvfb x(dir);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  const std::string project = dir / "caf\xe9.kv";
  std::filesystem::copy_file(KV_FIXTURES "/window/cut.kv", project);
  // The window's picture is kept beside the page tests' screenshots.
  const std::filesystem::path shots = std::filesystem::path(KV_PAGE_SHOT_DIR).parent_path() / "window-open-name";
  std::filesystem::create_directories(shots);
  for (const char* f : {"window.png", "probe.json", "input.json"}) std::filesystem::remove(shots / f);
  spit((shots / "input.json").string(), R"({"tab":"caf\ufffd.kv"})");
  const std::vector<std::string> env = window_env(
      x, dir, {"KV_PAGE_PROBE=" + shots.string(), "KV_PAGE_PROBE_SCRIPT=" KV_FIXTURES "/window/open_project.js"});
  const std::string log = dir / "run.log";
  pid_t app = spawn({KV_KORVANTILE_APP_BIN, project}, log, env, dir.path.string());
  ASSERT_EQ(wait_exit(app, std::chrono::seconds(150)), 0) << slurp(log);
  auto answer = json::parse(slurp((shots / "probe.json").string()));
  ASSERT_TRUE(answer) << answer.message() << "\n" << slurp(log);
  EXPECT_EQ(json::to_json_compact(*answer),
            "{\"opened\":true,\"tabs\":[\"caf\xef\xbf\xbd.kv\"],\"active\":\"caf\xef\xbf\xbd.kv\","
            "\"objects\":[\"Ellipse\",\"Rectangle\"],\"crash\":null}")
      << slurp(log);
}

}  // namespace
#else
TEST(WindowOpenName, ANameThatIsNotUtf8OpensInItsTab) {
  GTEST_SKIP() << "built without the window or the front end on the engine";
}
#endif
