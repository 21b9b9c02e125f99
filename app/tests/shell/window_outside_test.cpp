// The real window and a project whose images name addresses on another
// machine (a loopback listener stands in for it): the project opens and
// draws, the window asks that machine for nothing, and the page's policy
// refuses a load of the page's own making from it.
#include <gtest/gtest.h>

#if defined(KV_KORVANTILE_APP_BIN) && defined(KV_APP_HAS_ENGINE)
#include <filesystem>

#include "loopback.h"
#include "xvfb.h"
#include "zarvik-core/json/json.h"

namespace {

// Answers every request with a 404 at once and keeps its request line, so a
// load that reaches it ends (and is counted) instead of waiting.
struct Outside {
  Listener server;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<std::string> requests;
  std::thread thread{[this] {
    while (!stop) {
      int conn = server.accept_within(std::chrono::milliseconds(100));
      if (conn < 0) continue;
      std::string head;
      char buf[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(conn, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
      }
      const std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)send(conn, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(conn);
      std::lock_guard lock(mutex);
      requests.push_back(head.substr(0, head.find("\r\n")));
    }
  }};
  Outside() = default;
  ~Outside() {
    stop = true;
    thread.join();
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    return requests;
  }
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(WindowOutside, ImagesOfAnOpenedProjectNeverReachTheirAddresses) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  TestDir dir;
  Xvfb x(dir);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  Outside outside;
  const std::string address = "127.0.0.1:" + std::to_string(outside.server.port);
  const std::string project = dir / "outside.kv";
  spit(project, replaced(slurp(KV_FIXTURES "/window/image-outside-href.kv"), "127.0.0.1:8931", address));
  spit(dir / "input.json", R"({"tab":"outside.kv","outside":")" + address + "\"}");

  const std::vector<std::string> env = window_env(
      x, dir, {"KV_PAGE_PROBE=" + dir.path.string(), "KV_PAGE_PROBE_SCRIPT=" KV_FIXTURES "/window/outside_images.js"});
  const std::string log = dir / "run.log";
  pid_t app = spawn({KV_KORVANTILE_APP_BIN, project}, log, env, dir.path.string());
  ASSERT_EQ(wait_exit(app, std::chrono::seconds(150)), 0) << slurp(log);

  const std::string probe = slurp(dir / "probe.json");
  auto answer = json::parse(probe);
  ASSERT_TRUE(answer) << answer.message() << "\n" << slurp(log);
  const json::Value* opened = answer->find("opened");
  ASSERT_TRUE(opened && opened->is_bool() && opened->as_bool()) << probe;
  EXPECT_EQ(json::to_json_compact(*answer->find("control")), "\"refused\"") << probe;
  EXPECT_EQ(outside.taken(), std::vector<std::string>{}) << probe;
  // One refusal, the control's: the project's own images were never even tried.
  const json::Value* refused = answer->find("refused");
  ASSERT_TRUE(refused && refused->is_array()) << probe;
  ASSERT_EQ(refused->as_array().size(), 1u) << probe;
  EXPECT_EQ(refused->as_array()[0].as_string().rfind("http://" + address, 0), 0u) << probe;
}

}  // namespace
#else
TEST(WindowOutside, ImagesOfAnOpenedProjectNeverReachTheirAddresses) {
  GTEST_SKIP() << "built without the window or the front end on the engine";
}
#endif
