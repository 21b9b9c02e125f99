// The real application under Xvfb, on the placeholder page, whose self-check
// reports on the console: window geometry, the bridge round trip, files from
// the command line, the close guard, a reload, local storage across runs, and
// the shell's plugin calls (the real GTK boxes and choosers, driven with
// xdotool, and a real link handler). Skipped when Xvfb or the window build is
// missing.
#include <gtest/gtest.h>

#if defined(KV_KORVANTILE_BIN) && defined(KV_HAVE_X11)
#include "x11_windows.h"

namespace {

using namespace std::chrono_literals;

// Each test has a private X server and a connection to it.
class WindowSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
    ASSERT_TRUE(d) << "no connection to " << x.display;
  }
  ~WindowSmoke() override {
    if (d) XCloseDisplay(d);
  }
  TestDir dir;
  Xvfb x{dir};
  Display* d = x.display.empty() ? nullptr : XOpenDisplay(x.display.c_str());
};

void press_close(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

TEST_F(WindowSmoke, GuardFilesReloadAndStorage) {
  spit(dir / "a.txt", "abc");
  spit(dir / "b.txt", "b");
  spit(dir / "reload.flag", "");
  std::filesystem::create_directory(dir / "somedir");
  const std::vector<std::string> env = window_env(x, dir, {"KV_CONSOLE_STDOUT=1"});

  // First run: files, window, the guard held twice, then confirmed.
  const std::string log1 = dir / "run1.log";
  pid_t app = spawn({KV_KORVANTILE_BIN, "a.txt", "nope.txt", "somedir", "b.txt"}, log1, env, dir.path.string());
  ASSERT_TRUE(wait_for(log1, "KV-CHECK armed")) << slurp(log1);
  const std::string out = slurp(log1);
  EXPECT_NE(out.find(R"(KV-CHECK version "1.2.9")"), std::string::npos);
  EXPECT_NE(out.find(R"(KV-CHECK pending ["a.txt","b.txt"] [])"), std::string::npos) << out;
  EXPECT_NE(out.find("KV-CHECK bytes-answer 3"), std::string::npos) << out;
  EXPECT_NE(out.find(R"(KV-CHECK acl error "Command plugin:updater|check not allowed by ACL")"), std::string::npos);
  EXPECT_NE(out.find(R"(KV-CHECK acl-set-size error "Command plugin:window|set_size not allowed by ACL")"),
            std::string::npos) << out;
  EXPECT_NE(out.find(R"(KV-CHECK window-title "Korvantile")"), std::string::npos) << out;
  EXPECT_NE(out.find("KV-CHECK confirm false"), std::string::npos) << out;
  EXPECT_NE(out.find("KV-CHECK wasm-streaming true"), std::string::npos) << out;
  EXPECT_NE(out.find("KV-CHECK local-storage-runs 1"), std::string::npos);
  EXPECT_NE(out.find("KV-CHECK window-open-refused true"), std::string::npos) << out;
  EXPECT_NE(out.find("KV-CHECK navigation-refused korvantile:"), std::string::npos) << out;

  Window w = find_window(d, "Korvantile");
  ASSERT_TRUE(w);
  XWindowAttributes attrs;
  XGetWindowAttributes(d, w, &attrs);
  EXPECT_EQ(attrs.width, 1280);
  EXPECT_EQ(attrs.height, 832);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(d, w, &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 960);
  EXPECT_EQ(hints.min_height, 640);
  EXPECT_FALSE(hints.flags & PMaxSize);

  press_close(d, w);
  ASSERT_TRUE(wait_for(log1, "KV-CHECK close-requested 1 null")) << slurp(log1);
  EXPECT_TRUE(find_window(d, "Korvantile"));  // held back
  EXPECT_EQ(::waitpid(app, nullptr, WNOHANG), 0);
  EXPECT_EQ(slurp(log1).find("close-requested 2"), std::string::npos);
  press_close(d, w);  // the page now confirms
  ASSERT_TRUE(wait_for(log1, "KV-CHECK close-requested 2 null"));
  EXPECT_EQ(wait_exit(app), 0);
  // The setup hook looked for downloaded fonts (and made their folder).
  const std::string fonts = dir / "cfg/com.fenwoldtrix.korvantile/fonts";
  EXPECT_TRUE(std::filesystem::is_directory(fonts));
  spit(fonts + "/downloaded.json", "[{\"family\":");  // start-up goes on with a broken index

  // Second run: the page arms, then reloads; with nobody listening any more
  // the armed guard lets the window close. Local storage survived.
  const std::string log2 = dir / "run2.log";
  app = spawn({KV_KORVANTILE_BIN, "reload.flag"}, log2, env, dir.path.string());
  ASSERT_TRUE(wait_for(log2, "KV-CHECK reloaded")) << slurp(log2);
  EXPECT_NE(slurp(log2).find("KV-CHECK local-storage-runs 2"), std::string::npos);
  for (int i = 0; i < 600 && !(w = find_window(d, "Korvantile")); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(w);
  press_close(d, w);
  EXPECT_EQ(wait_exit(app), 0);
}

// The centre of a link as the page logged it: KV-CHECK links {"name":[x,y],...}.
std::pair<std::string, std::string> link_at(const std::string& log, const std::string& name) {
  const std::size_t at = log.find("\"" + name + "\":[", log.find("KV-CHECK links "));
  if (at == std::string::npos) return {};
  const std::size_t x = at + name.size() + 4, comma = log.find(',', x), end = log.find(']', comma);
  return {log.substr(x, comma - x), log.substr(comma + 1, end - comma - 1)};
}

TEST_F(WindowSmoke, PluginCallsInTheRealWindow) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed";

  spit(dir / "plugins.flag", "");
  std::filesystem::create_directories(dir / "pictures");
  spit(dir / "pictures/chosen.png", "picked bytes");
  spit(dir / "pictures/other.png", "sibling bytes");
  // The system's handler for web and mail links: a program that appends
  // each address it is given to a file.
  const std::string opened = dir / "opened.txt";
  spit(dir / "handler.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + opened + "\n");
  std::filesystem::permissions(dir / "handler.sh", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(dir / "data/applications");
  std::filesystem::create_directories(dir / "cfg");
  spit(dir / "data/applications/kv-test-handler.desktop",
       "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + (dir / "handler.sh") +
           " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;\nNoDisplay=true\n");
  const std::string defaults =
      "[Default Applications]\nx-scheme-handler/https=kv-test-handler.desktop\n"
      "x-scheme-handler/http=kv-test-handler.desktop\nx-scheme-handler/mailto=kv-test-handler.desktop\n";
  spit(dir / "cfg/mimeapps.list", defaults);
  spit(dir / "data/applications/mimeapps.list", defaults);
  const std::vector<std::string> env = window_env(x, dir, {"KV_CONSOLE_STDOUT=1", "GTK_USE_PORTAL=0"});
  const std::string log = dir / "run.log";
  pid_t app = spawn({KV_KORVANTILE_BIN, "plugins.flag"}, log, env, dir.path.string());
  const Window main = wait_window([&] { return find_window(d, "Korvantile"); });
  ASSERT_TRUE(main) << slurp(log);

  // alert: a native message box, closed with Return; the page goes on.
  ASSERT_TRUE(wait_for(log, "KV-CHECK alert-called")) << slurp(log);
  Window box = wait_window([&] { return find_dialog(d, main); });
  ASSERT_TRUE(box) << "no message box came up";
  ASSERT_TRUE(xdotool(x.display, dir, {"windowfocus", "--sync", std::to_string(box), "key", "Return"}));
  ASSERT_TRUE(wait_gone(d, main)) << "the message box stayed up";
  spit(dir / "alert.done", "");
  ASSERT_TRUE(wait_for(log, "KV-CHECK after-alert")) << slurp(log);

  // The open dialog: the real chooser, a typed path.
  Window chooser = wait_window([&] { return find_dialog(d, main); });
  ASSERT_TRUE(chooser) << "no file chooser came up: " << slurp(log);
  const std::string picked = dir / "pictures/chosen.png";
  // Under load the chooser may take keys before its location entry is up, or
  // a Return may only pick the entry's completion: type again, press again,
  // until the chooser has gone.
  bool chosen = false;
  for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
    ASSERT_TRUE(xdotool(x.display, dir, {"windowfocus", "--sync", std::to_string(chooser), "key", "ctrl+l", "ctrl+a"}));
    ASSERT_TRUE(xdotool(x.display, dir, {"type", "--delay", "20", picked}));
    for (int press = 0; press < 3 && !chosen; ++press) {
      ASSERT_TRUE(xdotool(x.display, dir, {"key", "Return"}));
      chosen = wait_gone(d, main, 10s);
    }
  }
  ASSERT_TRUE(chosen) << "the chooser did not take the typed path";
  ASSERT_TRUE(wait_for(log, "KV-CHECK open-url-file")) << slurp(log);
  std::string out = slurp(log);
  EXPECT_NE(out.find("KV-CHECK dialog-open \"" + picked + "\""), std::string::npos) << out;
  EXPECT_NE(out.find("KV-CHECK read-picked \"picked bytes\""), std::string::npos) << out;
  EXPECT_NE(out.find("KV-CHECK read-picked-url \"picked bytes\""), std::string::npos) << out;
  EXPECT_NE(out.find("KV-CHECK read-sibling error \"forbidden path: " + (dir / "pictures/other.png") + "\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("KV-CHECK open-url-file error \"Not allowed to open url file:///etc/hostname\""),
            std::string::npos)
      << out;

  // Links: a new-window file link goes nowhere; a new-window mail link and a
  // Ctrl-click on a web link reach the system's handler.
  ASSERT_TRUE(wait_for(log, "KV-CHECK links ")) << slurp(log);
  out = slurp(log);
  const std::string w = std::to_string(main);
  for (const char* name : {"file", "mailto"}) {
    auto [lx, ly] = link_at(out, name);
    ASSERT_FALSE(lx.empty()) << name << ": " << out;
    ASSERT_TRUE(xdotool(x.display, dir, {"mousemove", "--window", w, lx, ly, "click", "1"}));
  }
  // One at a time, so that the handler's file has them in order.
  ASSERT_TRUE(wait_for(opened, "mailto:someone@example.org")) << slurp(opened) << slurp(log);
  auto [hx, hy] = link_at(out, "https");
  ASSERT_TRUE(xdotool(x.display, dir,
                      {"mousemove", "--window", w, hx, hy, "keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
  ASSERT_TRUE(wait_for(opened, "https://example.org/ctrl-clicked")) << slurp(opened) << slurp(log);
  spit(dir / "links.done", "");
  ASSERT_TRUE(wait_for(log, "KV-CHECK origin ")) << slurp(log);
  EXPECT_NE(slurp(log).find("KV-CHECK origin korvantile:"), std::string::npos) << slurp(log);
  EXPECT_EQ(slurp(opened).find("file:"), std::string::npos) << slurp(opened);
  EXPECT_EQ(slurp(opened), "mailto:someone@example.org\nhttps://example.org/ctrl-clicked\n");

  press_close(d, main);
  EXPECT_EQ(wait_exit(app), 0) << slurp(log);
}

}  // namespace
#else
TEST(WindowSmoke, GuardFilesReloadAndStorage) { GTEST_SKIP() << "built without the window or X11"; }
TEST(WindowSmoke, PluginCallsInTheRealWindow) { GTEST_SKIP() << "built without the window or X11"; }
#endif
