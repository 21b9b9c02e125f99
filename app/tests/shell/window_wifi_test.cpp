// A real cut from the real window: the application under Xvfb opens a
// project given on its command line, and the probe script
// (fixtures/window/wifi_cut.js after wifi_steps.js) adds the Generic HPGL cutter in the Machines
// dialog, sends over Wi-Fi to a listener on 127.0.0.1 and reads the status
// line. What the listener received must be the chunks kv-invoke generate_job
// answers for the same project, with the options the Plotter dialog builds
// from the machine entry the page stored. The snapshot of the window stays in
// the build folder (window-wifi/window.png) for a person to look at.
#include <gtest/gtest.h>

#if defined(KV_KORVANTILE_APP_BIN) && defined(KV_PAGE_SHOT_DIR) && defined(KV_APP_HAS_ENGINE) && defined(KV_INVOKE_BIN)
#include <cmath>
#include <filesystem>

#include "loopback.h"
#include "window_job.h"
#include "xvfb.h"

namespace {

using namespace std::chrono_literals;
using json::Value;
using namespace window_job;

TEST(WindowWifi, CutFromTheRealWindowReachesALoopbackListener) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  TestDir dir;
  Xvfb x(dir);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  const std::filesystem::path shots = std::filesystem::path(KV_PAGE_SHOT_DIR).parent_path() / "window-wifi";
  std::filesystem::create_directories(shots);
  for (const char* f : {"window.png", "probe.json", "input.json"}) std::filesystem::remove(shots / f);

  const std::string project = dir / "cut.kv";
  std::filesystem::copy_file(KV_FIXTURES "/window/cut.kv", project);
  Collector peer;
  spit((shots / "input.json").string(),
       R"({"tab":"cut.kv","host":"127.0.0.1","port":)" + std::to_string(peer.server.port) + "}");

  const std::vector<std::string> env =
      window_env(x, dir, {"KV_CONSOLE_STDOUT=1", "KV_PAGE_PROBE=" + shots.string(),
                          "KV_PAGE_PROBE_SCRIPT=" KV_FIXTURES "/window/wifi_steps.js:" KV_FIXTURES "/window/wifi_cut.js"});
  const std::string log = dir / "run.log";
  pid_t app = spawn({KV_KORVANTILE_APP_BIN, project}, log, env, dir.path.string());
  ASSERT_EQ(wait_exit(app, std::chrono::seconds(180)), 0) << slurp(log);

  auto answer = json::parse(slurp((shots / "probe.json").string()));
  ASSERT_TRUE(answer) << answer.message() << "\n" << slurp(log);
  auto text = [&](std::string_view key) {
    const Value* v = member(*answer, key);
    return v && v->is_string() ? v->as_string() : std::string();
  };
  ASSERT_EQ(text("stage"), "done") << slurp((shots / "probe.json").string()) << "\n" << slurp(log);
  EXPECT_EQ(text("error"), "");

  // The entry the Machines dialog and the Wi-Fi fields stored.
  auto machines = json::parse(text("machines"));
  ASSERT_TRUE(machines) << text("machines");
  const Value* list = member(*machines, "machines");
  ASSERT_TRUE(list && list->is_array() && list->as_array().size() == 1) << text("machines");
  const Value& entry = list->as_array()[0];
  for (auto [key, want] : {std::pair{"profileId", "generic-hpgl"}, {"transport", "wifi"}, {"wifiHost", "127.0.0.1"}}) {
    const Value* got = member(entry, key);
    EXPECT_TRUE(got && got->is_string() && got->as_string() == want) << key << " in " << text("machines");
  }
  const Value* port = member(entry, "wifiPort");
  EXPECT_TRUE(port && port->is_integer() && port->as_uint() == peer.server.port) << text("machines");

  auto marks = json::parse(text("regMarks").empty() ? "null" : text("regMarks"));
  ASSERT_TRUE(marks);
  auto job = job_chunks(dir, slurp(project), entry, *marks);
  ASSERT_TRUE(job) << job.message();
  const std::vector<std::string>& chunks = *job;
  ASSERT_FALSE(chunks.empty());

  const std::vector<std::string> received = peer.taken();
  ASSERT_EQ(received.size(), chunks.size());
  for (std::size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(received[i], chunks[i]) << "chunk " << i;
  // One chunk for a cutter with one tool and no prompts.
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(text("status"), "Sent " + std::to_string(chunks[0].size()) + " bytes over Wi-Fi to 127.0.0.1:" +
                                std::to_string(peer.server.port) + ".");

  const std::string png = slurp((shots / "window.png").string());
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
#else
TEST(WindowWifi, CutFromTheRealWindowReachesALoopbackListener) {
  GTEST_SKIP() << "built without the window or the front end on the engine";
}
#endif
