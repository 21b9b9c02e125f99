// The real application with the real front end under Xvfb: the page comes
// from the asset table into WebKitGTK, the engine module arrives as
// application/wasm and starts, the first tab opens, and a command through
// the bridge answers. The page probe leaves its answer and a snapshot of the
// window in the build folder (KV_PAGE_SHOT_DIR) for a person to look at.
#include <gtest/gtest.h>

#if defined(KV_KORVANTILE_APP_BIN) && defined(KV_PAGE_SHOT_DIR) && defined(KV_APP_HAS_ENGINE)
#include <cstdio>
#include <filesystem>

#include "xvfb.h"

namespace {

TEST(PageSmoke, RealPageOnTheEngineAnswersThroughTheBridge) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  TestDir dir;
  Xvfb x(dir);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  const std::filesystem::path shots = KV_PAGE_SHOT_DIR;
  std::filesystem::create_directories(shots);
  std::filesystem::remove(shots / "window.png");
  std::filesystem::remove(shots / "probe.json");

  const std::vector<std::string> env = window_env(x, dir, {"KV_CONSOLE_STDOUT=1", "KV_PAGE_PROBE=" + shots.string()});
  const std::string log = dir / "run.log";
  pid_t app = spawn({KV_KORVANTILE_APP_BIN}, log, env, dir.path.string());
  EXPECT_EQ(wait_exit(app, std::chrono::seconds(150)), 0) << slurp(log);
  const std::string out = slurp(log);
  // The engine's own start line, written by the module once it runs.
  EXPECT_NE(out.find("zarvik engine ready"), std::string::npos) << out;

  const std::string answer = slurp((shots / "probe.json").string());
  for (const char* part : {R"("booted":true)", R"("tabs":["Untitled 1"])", R"("start":true)", R"("crash":null)",
                           R"("wasmType":"application/wasm")", R"("wasmStreams":true)", R"("version":"1.2.9")",
                           R"("encodeWebp":"RIFF/WEBP")", R"("webpBlobType":)", R"("importerGotEngine":true)",
                           R"("importWorker":"sheets 1")"})
    EXPECT_NE(answer.find(part), std::string::npos) << part << " missing from " << answer << "\n" << out;
  EXPECT_NE(answer.find(R"("wasm":"/assets/zarvik_wasm_bg-)"), std::string::npos) << answer;
  // What WebKitGTK answers for WebP, for the record (PNG on the versions seen so far).
  std::printf("toBlob('image/webp') answered %s\n", answer.substr(answer.find("\"webpBlobType\":")).c_str());

  const std::string png = slurp((shots / "window.png").string());
  ASSERT_GT(png.size(), 1000u) << out;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
#else
TEST(PageSmoke, RealPageOnTheEngineAnswersThroughTheBridge) {
  GTEST_SKIP() << "built without the window, X11 or the front end on the engine";
}
#endif
