// The tool rail's fly-outs in the real window, at the shortest window the
// application allows and at its first size: the application under Xvfb,
// driven by the probe script (fixtures/window/reach.js), which asks this test
// on the console for the window size, the wheel, the pointer moves and the
// clicks a person makes, and this test does them with xdotool. At each size
// every fly-out must show beside its button when the pointer is on it, its
// entries must take a click, and the swatches at the rail's foot must be in
// reach of a rail that draws its scrollbar. The window's pictures stay in the
// build folder (window-reach/) for a person to look at.
#include <gtest/gtest.h>

#if defined(KV_KORVANTILE_APP_BIN) && defined(KV_PAGE_SHOT_DIR) && defined(KV_APP_HAS_ENGINE) && defined(KV_HAVE_X11)
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "zarvik-core/json/json.h"
// Last: the X headers define names (None, Status) other headers use.
#include "x11_windows.h"

namespace {

using namespace std::chrono_literals;
using json::Value;

const Value* member(const Value& v, std::string_view key) { return v.is_object() ? v.find(key) : nullptr; }

Window find_main(Display* d) {
  return find_top(d, [&](Window w) {
    char* name = nullptr;
    const bool named = XFetchName(d, w, &name) && name && std::string(name).find("Korvantile") != std::string::npos;
    if (name) XFree(name);
    Window owner = 0;
    return named && !XGetTransientForHint(d, w, &owner);
  });
}

// The page's requests, "KV-REACH <n> <what> <args...>", answered in order
// until the application ends; false with the reason when one cannot be.
// Light pixels (every channel above 180: the entries' icons) the screen shows
// in a box of the window, as a person sees it; the whole screen is kept as
// `picture` (a PPM file) beside.
int light_pixels(Display* d, Window main, int x, int y, int w, int h, const std::string& picture) {
  int sx = 0, sy = 0;
  Window child = 0;
  XTranslateCoordinates(d, main, DefaultRootWindow(d), x, y, &sx, &sy, &child);
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  XImage* screen = XGetImage(d, DefaultRootWindow(d), 0, 0, sw, sh, AllPlanes, ZPixmap);
  if (!screen) return -1;
  std::string ppm = "P6\n" + std::to_string(sw) + " " + std::to_string(sh) + "\n255\n";
  for (int j = 0; j < sh; ++j)
    for (int i = 0; i < sw; ++i) {
      const unsigned long p = XGetPixel(screen, i, j);
      ppm += {static_cast<char>((p >> 16) & 0xff), static_cast<char>((p >> 8) & 0xff), static_cast<char>(p & 0xff)};
    }
  spit(picture, ppm);
  int light = 0;
  for (int j = std::max(0, sy); j < std::min(sh, sy + h); ++j)
    for (int i = std::max(0, sx); i < std::min(sw, sx + w); ++i) {
      const unsigned long p = XGetPixel(screen, i, j);
      if (((p >> 16) & 0xff) > 180 && ((p >> 8) & 0xff) > 180 && (p & 0xff) > 180) ++light;
    }
  XDestroyImage(screen);
  return light;
}

bool serve(Display* d, const std::string& display, const TestDir& dir, Window main, pid_t app, const std::string& log,
           const std::filesystem::path& shots, std::map<std::string, int>& looked, std::string& why,
           std::optional<int>& exit_code) {
  const std::string w = std::to_string(main);
  return serve_requests(app, log, "KV-REACH", 300s, why, exit_code, [&](const std::string& words) {
    std::istringstream request(words);
    std::string what, a, b, c;
    request >> what >> a >> b >> c;
    bool ok = false;
    if (what == "size") {
      ok = xdotool(display, dir, {"windowsize", "--sync", w, a, b});
    } else if (what == "hover") {
      ok = xdotool(display, dir, {"mousemove", "--window", w, a, b, "sleep", "0.2"});
    } else if (what == "click") {
      ok = xdotool(display, dir, {"mousemove", "--window", w, a, b, "sleep", "0.1", "click", "1"});
    } else if (what == "look") {
      // look <name> <x> <y> <w> <h>: what the screen shows there, kept under the name.
      int x = 0, y = 0, bw = 0, bh = 0;
      std::string more;
      std::getline(request >> std::ws, more);
      std::istringstream(b + " " + c + " " + more) >> x >> y >> bw >> bh;
      std::string key = a;
      std::replace(key.begin(), key.end(), '_', ' ');
      // The screen is looked at again until the entries are drawn there, a few seconds at most: the page's
      // frame may reach the screen a moment after the page has laid it out.
      const std::string picture = (shots / ("screen-" + a + ".ppm")).string();
      const auto until = std::chrono::steady_clock::now() + 5s;
      do {
        looked[key] = light_pixels(d, main, x, y, bw, bh, picture);
        if (looked[key] > 20) break;
        std::this_thread::sleep_for(100ms);
      } while (std::chrono::steady_clock::now() < until);
      ok = looked[key] >= 0;
    } else if (what == "wheel") {
      // Three notches over the rail; button 5 turns the wheel down, 4 up.
      ok = xdotool(display, dir, {"mousemove", "--window", w, a, b, "sleep", "0.1", "click", "--repeat", "3",
                                  "--delay", "60", c == "down" ? "5" : "4", "sleep", "0.2"});
    }
    // Done: the page waits for this key before it looks.
    if (ok) ok = xdotool(display, dir, {"windowfocus", "--sync", w, "key", "shift"});
    return ok;
  });
}

// One start of the application on a screen of the window's size, as a
// person's short screen is: the window fills it, so what pops up near the
// rail's foot has no room below. The answer the page gave for that size.
std::optional<Value> reach_at(int w, int h, std::string& failure) {
  const std::string name = std::to_string(w) + "x" + std::to_string(h);
  TestDir dir;
  Xvfb x(dir, name + "x24");
  if (x.display.empty()) return failure = "Xvfb did not start: " + slurp(dir / "xvfb.log"), std::nullopt;
  Display* d = XOpenDisplay(x.display.c_str());
  if (!d) return failure = "no connection to " + x.display, std::nullopt;
  struct Closer {
    Display* d;
    ~Closer() { XCloseDisplay(d); }
  } closer{d};

  const std::filesystem::path shots = std::filesystem::path(KV_PAGE_SHOT_DIR).parent_path() / "window-reach" / name;
  std::filesystem::remove_all(shots);
  std::filesystem::create_directories(shots);
  spit((shots / "input.json").string(), "{\"sizes\":[[" + std::to_string(w) + "," + std::to_string(h) + "]]}");
  const std::string log = dir / "run.log";
  pid_t app = spawn({KV_KORVANTILE_APP_BIN}, log,
                    window_env(x, dir, {"KV_CONSOLE_STDOUT=1", "KV_PAGE_PROBE=" + shots.string(),
                                        "KV_PAGE_PROBE_SCRIPT=" KV_FIXTURES "/window/reach.js"}),
                    dir.path.string());
  const Window main = wait_window([&] { return find_main(d); });
  if (!main) return failure = "the window did not come up\n" + slurp(log), std::nullopt;
  std::string why;
  std::optional<int> code;
  std::map<std::string, int> looked;
  const bool served = serve(d, x.display, dir, main, app, log, shots, looked, why, code);
  if (!served) wait_exit(app, std::chrono::seconds(1));
  std::filesystem::copy_file(log, shots / "run.log");
  const std::string probe = slurp((shots / "probe.json").string());
  if (!served) return failure = why + "\n" + probe + "\n" + slurp(log), std::nullopt;
  if (code != 0) return failure = "the application failed\n" + slurp(log), std::nullopt;
  auto answer = json::parse(probe);
  if (!answer) return failure = answer.message() + "\n" + slurp(log), std::nullopt;
  const Value* stage = member(*answer, "stage");
  if (!stage || !stage->is_string() || stage->as_string() != "done") return failure = "stopped: " + probe, std::nullopt;
  const Value* sizes = member(*answer, "sizes");
  const Value* seen = sizes ? member(*sizes, name) : nullptr;
  if (!seen) return failure = "nothing seen: " + probe, std::nullopt;
  Value out = *seen;
  Value screen = Value::Object{};
  for (const auto& [name, light] : looked)
    screen.as_object().push_back(json::Member{name, Value(static_cast<std::int64_t>(light))});
  out.as_object().push_back(json::Member{"screen", std::move(screen)});
  return out;
}

TEST(WindowReach, EveryFlyOutShowsAndTakesClicksInShortWindows) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed";
  // The shortest window the application allows, a wide short one, and its first size.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{960, 640}, {1280, 640}, {1280, 832}}) {
    const std::string name = std::to_string(w) + "x" + std::to_string(h);
    std::string failure;
    const std::optional<Value> seen = reach_at(w, h, failure);
    ASSERT_TRUE(seen) << name << ": " << failure;
    const std::string all = name + ": " + json::to_json_compact(*seen);
    for (const char* flyout : {"Rectangle and Square", "Ellipse and Circle", "Node tools", "Boolean", "Zoom"}) {
      const Value* shown = member(*seen, flyout);
      EXPECT_TRUE(shown && shown->is_string() && shown->as_string() == "shown") << flyout << ", " << all;
      // Drawn on the screen, not only laid out: its entries' icons are there to see.
      const Value* screen = member(*seen, "screen");
      const Value* light = screen ? member(*screen, flyout) : nullptr;
      EXPECT_TRUE(light && light->is_number() && light->as_double() > 20) << flyout << " on the screen, " << all;
    }
    const Value* clicked = member(*seen, "zoomInClicked");
    EXPECT_TRUE(clicked && clicked->is_bool() && clicked->as_bool()) << "Zoom in, " << all;
    const Value* swatches = member(*seen, "swatches");
    EXPECT_TRUE(swatches && swatches->is_bool() && swatches->as_bool()) << "swatches, " << all;
    const Value* scrolls = member(*seen, "railScrolls");
    const Value* bar = member(*seen, "scrollbar");
    ASSERT_TRUE(scrolls && scrolls->is_bool() && bar && bar->is_number()) << all;
    // A short window's rail scrolls, and draws a scrollbar a person can see and take.
    if (h < 700) EXPECT_TRUE(scrolls->as_bool()) << all;
    if (scrolls->as_bool()) EXPECT_GE(bar->as_double(), 6.0) << "scrollbar, " << all;
  }
}

}  // namespace
#else
TEST(WindowReach, EveryFlyOutShowsAndTakesClicksInShortWindows) {
  GTEST_SKIP() << "built without the window, the front end on the engine or X11";
}
#endif
