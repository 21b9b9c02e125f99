// The installed program as a desktop starts it: bin/korvantile from the
// prefix the install checks filled (KV_INSTALL_PREFIX, set by ctest), with a
// project file as the desktop entry's %F hands it over. Its window must carry
// the desktop id as its class, so that the launcher's entry owns it, and the
// project must open in the only tab, the untouched untitled one giving way.
// The snapshot stays in the build folder (installed-window/window.png) for a
// person to look at.
#include <gtest/gtest.h>

#if defined(KV_PAGE_SHOT_DIR) && defined(KV_APP_HAS_ENGINE) && defined(KV_HAVE_X11)
#include <cstdlib>
#include <filesystem>

#include "app/devices/udev.h"
#include "app/shell/config.h"
#include "xvfb.h"
#include "zarvik-core/json/json.h"
// Last: the X headers define names (None, Status) other headers use.
#include "x11_windows.h"

namespace {

namespace fs = std::filesystem;

TEST(InstalledWindow, OpensTheProjectNamedOnItsCommandLine) {
  const char* prefix = std::getenv("KV_INSTALL_PREFIX");
  if (!prefix) GTEST_SKIP() << "runs after the install checks (ctest -R kv-installed-window)";
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const fs::path bin = fs::path(prefix) / "bin/korvantile";
  ASSERT_TRUE(fs::exists(bin)) << bin;
  const std::string id = config::identity::identifier;
  // The installed names follow the configuration's identifier.
  for (const fs::path& file : {fs::path("share/applications") / (id + ".desktop"),
                               fs::path("share/metainfo") / (id + ".metainfo.xml"),
                               fs::path("share/mime/packages") / (id + ".xml"),
                               fs::path("lib/udev/rules.d") / udev::rules_file_name()})
    EXPECT_TRUE(fs::exists(fs::path(prefix) / file)) << file;

  TestDir dir;
  Xvfb x(dir);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  const fs::path shots = fs::path(KV_PAGE_SHOT_DIR).parent_path() / "installed-window";
  fs::create_directories(shots);
  for (const char* f : {"window.png", "probe.json", "input.json"}) fs::remove(shots / f);

  // A name with a blank, as a file manager hands it over: one argument.
  const std::string project = dir / "Sign order.kv";
  fs::copy_file(KV_FIXTURES "/window/cut.kv", project);
  spit((shots / "input.json").string(), R"({"tab":"Sign order.kv"})");
  const std::vector<std::string> env =
      window_env(x, dir, {"KV_PAGE_PROBE=" + shots.string(),
                          "KV_PAGE_PROBE_SCRIPT=" KV_FIXTURES "/window/open_project.js"});
  const std::string log = dir / "run.log";
  pid_t app = spawn({bin.string(), project}, log, env, dir.path.string());

  // The window is up long before the page has loaded and the probe quits.
  // (Asked of the display here: a search by xdotool ends with an X error
  // when a window it lists goes before it asks about it, as GTK's passing
  // windows do at start-up.)
  Display* d = XOpenDisplay(x.display.c_str());
  ASSERT_TRUE(d) << x.display;
  EXPECT_TRUE(wait_window([&] { return find_window_of_class(d, id); })) << "no window of class " << id;
  XCloseDisplay(d);

  ASSERT_EQ(wait_exit(app, std::chrono::seconds(150)), 0) << slurp(log);
  auto answer = json::parse(slurp((shots / "probe.json").string()));
  ASSERT_TRUE(answer) << answer.message() << "\n" << slurp(log);
  EXPECT_EQ(json::to_json_compact(*answer),
            R"({"opened":true,"tabs":["Sign order.kv"],"active":"Sign order.kv","objects":["Ellipse","Rectangle"],)"
            R"("crash":null})")
      << slurp(log);
  const std::string png = slurp((shots / "window.png").string());
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
#else
TEST(InstalledWindow, OpensTheProjectNamedOnItsCommandLine) {
  GTEST_SKIP() << "built without the window or the front end on the engine";
}
#endif
