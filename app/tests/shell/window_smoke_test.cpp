// The real application under Xvfb, on the placeholder page, whose self-check
// reports on the console: window geometry, the bridge round trip, files from
// the command line, the close guard, a reload, and local storage across runs.
// Skipped when Xvfb or the window build is missing.
#include <gtest/gtest.h>

#if defined(KV_KORVANTILE_BIN) && defined(KV_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "xvfb.h"

namespace {

using namespace std::chrono_literals;

Window find_window(Display* d, const char* title) {
  Window root_ret, parent;
  Window* children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes attrs;
      if (XFetchName(d, children[i], &name) && name && std::string(name) == title &&
          XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable)
        found = children[i];
      if (name) XFree(name);
    }
    if (children) XFree(children);
  }
  return found;
}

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

TEST(WindowSmoke, GuardFilesReloadAndStorage) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  TestDir dir;
  Xvfb x(dir);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  Display* d = XOpenDisplay(x.display.c_str());
  ASSERT_TRUE(d) << "no connection to " << x.display;
  spit(dir / "a.txt", "abc");
  spit(dir / "b.txt", "b");
  spit(dir / "reload.flag", "");
  std::filesystem::create_directory(dir / "somedir");
  const std::vector<std::string> env = {"DISPLAY=" + x.display, "XDG_CONFIG_HOME=" + (dir / "cfg"),
                                        "XDG_DATA_HOME=" + (dir / "data"), "XDG_CACHE_HOME=" + (dir / "cache"),
                                        "KV_CONSOLE_STDOUT=1", "NO_AT_BRIDGE=1"};

  // First run: files, window, the guard held twice, then confirmed.
  const std::string log1 = dir / "run1.log";
  pid_t app = spawn({KV_KORVANTILE_BIN, "a.txt", "nope.txt", "somedir", "b.txt"}, log1, env, dir.path.string());
  ASSERT_TRUE(wait_for(log1, "KV-CHECK armed")) << slurp(log1);
  const std::string out = slurp(log1);
  EXPECT_NE(out.find(R"(KV-CHECK version "1.2.9")"), std::string::npos);
  EXPECT_NE(out.find(R"(KV-CHECK pending ["a.txt","b.txt"] [])"), std::string::npos) << out;
  EXPECT_NE(out.find("KV-CHECK bytes-answer 3"), std::string::npos) << out;
  EXPECT_NE(out.find(R"(KV-CHECK acl error "Command plugin:updater|check not allowed by ACL")"), std::string::npos);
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
  XCloseDisplay(d);
}

}  // namespace
#else
TEST(WindowSmoke, GuardFilesReloadAndStorage) { GTEST_SKIP() << "built without the window or X11"; }
#endif
