// The main road through the real window, as a person walks it: the
// application under Xvfb, driven by the probe script
// (fixtures/window/journey.js), which asks this test on the console for what
// a real pointer or a native file chooser must do and this test does it with
// xdotool. Each step's result is checked: a new A4 document from the Start
// screen, a rectangle dragged on the canvas, a millimetre-sized SVG imported
// at its size, the Generic HPGL cutter added, a cut over Wi-Fi whose bytes
// are what kv-invoke generate_job answers for the saved project, SVG and PDF
// exports that rsvg-convert and pdfinfo read, and the saved project opened
// again by a second start, whose recovery prompt gives the unsaved import tab
// back on Enter. The window's picture after each step, and its last one of
// each start, stay in the build folder (window-journey/) for a person to
// look at.
#include <gtest/gtest.h>

#if defined(KV_KORVANTILE_APP_BIN) && defined(KV_PAGE_SHOT_DIR) && defined(KV_APP_HAS_ENGINE) && \
    defined(KV_INVOKE_BIN) && defined(KV_HAVE_X11)
#include <cmath>
#include <filesystem>
#include <sstream>

#include "loopback.h"
#include "window_job.h"
#include "zarvik-core/json/json.h"
// Last: the X headers define names (None, Status) other headers use.
#include "x11_windows.h"

namespace {

using namespace std::chrono_literals;
using json::Value;
using namespace window_job;

std::string text_of(const Value& v, std::string_view key) {
  const Value* m = member(v, key);
  return m && m->is_string() ? m->as_string() : std::string();
}

double number_of(const Value& v, std::string_view key) {
  const Value* m = member(v, key);
  return m && m->is_number() ? m->as_double() : std::nan("");
}

bool step_done(const Value& answer, std::string_view name) {
  const Value* steps = member(answer, "steps");
  const Value* s = steps ? member(*steps, name) : nullptr;
  return s && s->is_bool() && s->as_bool();
}

// The main window: the first top-level one named after the application that
// is no dialog.
Window find_main(Display* d) {
  return find_top(d, [&](Window w) {
    char* name = nullptr;
    const bool named = XFetchName(d, w, &name) && name && std::string(name).find("Korvantile") != std::string::npos;
    if (name) XFree(name);
    Window owner = 0;
    return named && !XGetTransientForHint(d, w, &owner);
  });
}

// A path typed into the chooser GTK opened for `main`: the open chooser
// takes it in its location field, the save chooser in its name field. Under
// load the chooser may take keys before its field is up, so it is typed
// again until the chooser has gone.
bool choose_path(Display* d, const std::string& display, const TestDir& dir, Window main, bool save,
                 const std::string& path) {
  const Window chooser = wait_window([&] { return find_dialog(d, main); }, 60s);
  if (!chooser) return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<std::string> keys = {"windowfocus", "--sync", std::to_string(chooser), "key"};
    if (!save) keys.push_back("ctrl+l");
    keys.push_back("ctrl+a");
    if (!xdotool(display, dir, keys) || !xdotool(display, dir, {"type", "--delay", "15", path})) return false;
    for (int press = 0; press < 3; ++press) {
      if (!xdotool(display, dir, {"key", "Return"})) return false;
      if (wait_gone(d, main, 15s)) return true;
    }
  }
  return false;
}

// True once `path` holds bytes that stay the same for a moment.
bool wait_written(const std::string& path) {
  std::error_code ec;
  std::uintmax_t last = 0;
  for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(200ms);
    const std::uintmax_t now = std::filesystem::file_size(path, ec);
    if (!ec && now > 0 && now == last) return true;
    last = ec ? 0 : now;
  }
  return false;
}

// The page's requests, "KV-JOURNEY <n> <what> <args...>", answered in order
// until the application ends; false with the reason when one cannot be.
bool serve(Display* d, const std::string& display, const TestDir& dir, Window main, pid_t app,
           const std::string& log, std::string& why, std::optional<int>& exit_code) {
  // Generous: on a loaded machine the whole road has taken three minutes.
  return serve_requests(app, log, "KV-JOURNEY", 400s, why, exit_code, [&](const std::string& words) {
    std::istringstream request(words);
    std::string what;
    request >> what;
    const std::string w = std::to_string(main);
    bool ok = false;
    if (what == "click") {
      std::string x, y;
      request >> x >> y;
      ok = xdotool(display, dir, {"mousemove", "--window", w, x, y, "sleep", "0.1", "click", "1"});
    } else if (what == "drag") {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      request >> x0 >> y0 >> x1 >> y1;
      auto s = [](int v) { return std::to_string(v); };
      // Down, a few moves on the way, up: the canvas sees a person's drag.
      ok = xdotool(display, dir,
                   {"mousemove", "--window", w, s(x0), s(y0), "sleep", "0.1", "mousedown", "1", "sleep", "0.05",
                    "mousemove", "--window", w, s((x0 * 3 + x1) / 4), s((y0 * 3 + y1) / 4), "sleep", "0.05",
                    "mousemove", "--window", w, s((x0 + x1) / 2), s((y0 + y1) / 2), "sleep", "0.05", "mousemove",
                    "--window", w, s(x1), s(y1), "sleep", "0.1", "mouseup", "1"});
    } else if (what == "key") {
      std::string keys;
      request >> keys;
      ok = xdotool(display, dir, {"windowfocus", "--sync", w, "key", keys});
    } else if (what == "open" || what == "save") {
      std::string path;
      std::getline(request >> std::ws, path);
      ok = choose_path(d, display, dir, main, what == "save", path);
      // The page cannot look at the file it wrote; the test tells it, with a
      // key press it waits for, once the chooser has gone and the file is whole.
      if (ok && what == "save") ok = wait_written(path);
      if (ok) ok = xdotool(display, dir, {"windowfocus", "--sync", w, "key", "shift"});
    }
    return ok;
  });
}

// The width of a PNG, from its header.
std::uint32_t png_width(const std::string& png) {
  if (png.size() < 24 || png.substr(0, 8) != std::string("\x89PNG\r\n\x1a\n", 8)) return 0;
  std::uint32_t w = 0;
  for (int i = 16; i < 20; ++i) w = (w << 8) | static_cast<unsigned char>(png[i]);
  return w;
}

// Runs a program with its output in a file; its exit code.
int run(const std::vector<std::string>& argv, const std::string& out) {
  const auto code = wait_exit(spawn(argv, out, {}, ""), 60s);
  return code ? *code : -1;
}

// The objects of the saved project's active sheet, layer by layer.
std::vector<const Value*> objects_of(const Value& doc) {
  std::vector<const Value*> found;
  const Value* sheets = member(doc, "sheets");
  if (!sheets || !sheets->is_array() || sheets->as_array().empty()) return found;
  const Value* active = member(doc, "active");
  const std::size_t i = active && active->is_integer() ? active->as_uint() : 0;
  const Value* page = member(sheets->as_array()[i < sheets->as_array().size() ? i : 0], "doc");
  const Value* layers = page ? member(*page, "layers") : nullptr;
  if (!layers || !layers->is_array()) return found;
  for (const Value& l : layers->as_array())
    if (const Value* objects = member(l, "objects"); objects && objects->is_array())
      for (const Value& o : objects->as_array()) found.push_back(&o);
  return found;
}

TEST(WindowJourney, TheMainRoadInTheRealWindow) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed";
  for (const char* tool : {"/usr/bin/rsvg-convert", "/usr/bin/pdfinfo"})
    if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
  TestDir dir;
  Xvfb x(dir);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << slurp(dir / "xvfb.log");
  Display* d = XOpenDisplay(x.display.c_str());
  ASSERT_TRUE(d) << "no connection to " << x.display;
  struct Closer {
    Display* d;
    ~Closer() { XCloseDisplay(d); }
  } closer{d};

  const std::filesystem::path shots = std::filesystem::path(KV_PAGE_SHOT_DIR).parent_path() / "window-journey";
  std::filesystem::remove_all(shots);
  std::filesystem::create_directories(shots / "first");
  std::filesystem::create_directories(shots / "again");
  const std::string out = dir / "out";
  std::filesystem::create_directories(out);
  const std::string svg = dir / "mm_rect.svg";
  std::filesystem::copy_file(KV_FIXTURES "/window/mm_rect.svg", svg);
  Collector peer;
  spit((shots / "first/input.json").string(), R"({"folder":")" + out + R"(","svg":")" + svg +
                                                  R"(","host":"127.0.0.1","port":)" +
                                                  std::to_string(peer.server.port) + "}");

  // The first start: the whole road up to the saved project.
  const std::string log = dir / "run1.log";
  pid_t app = spawn({KV_KORVANTILE_APP_BIN}, log,
                    window_env(x, dir, {"KV_CONSOLE_STDOUT=1", "GTK_USE_PORTAL=0",
                                        "KV_PAGE_PROBE=" + (shots / "first").string(),
                                        "KV_PAGE_PROBE_SCRIPT=" KV_FIXTURES "/window/wifi_steps.js:" KV_FIXTURES "/window/journey.js"}),
                    dir.path.string());
  const Window main = wait_window([&] { return find_main(d); });
  ASSERT_TRUE(main) << "the window did not come up\n" << slurp(log);
  std::string why;
  std::optional<int> code;
  const bool served = serve(d, x.display, dir, main, app, log, why, code);
  if (!served) wait_exit(app, 1s);
  // The console stays beside the picture: the requests and what the page said.
  std::filesystem::copy_file(log, shots / "first/run.log");
  const std::string probe = slurp((shots / "first/probe.json").string());
  ASSERT_TRUE(served) << why << "\n" << probe << "\n" << slurp(log);
  ASSERT_EQ(code, 0) << slurp(log);
  auto answer = json::parse(probe);
  ASSERT_TRUE(answer) << answer.message() << "\n" << slurp(log);
  const std::string seen = "stopped at \"" + text_of(*answer, "stage") + "\": " + probe;

  // What the saved project holds is read back for several steps' checks.
  const std::string saved = out + "/journey.kv";
  auto doc = json::parse(slurp(saved));

  // 1. The Start screen's A4 made a document of 210 x 297 mm.
  ASSERT_TRUE(step_done(*answer, "document")) << "new document: " << seen;
  if (doc) {
    const Value* sheets = member(*doc, "sheets");
    const Value* page = sheets && sheets->is_array() && !sheets->as_array().empty()
                            ? member(sheets->as_array()[0], "doc") : nullptr;
    ASSERT_TRUE(page) << "new document: the saved project has no sheet";
    EXPECT_NEAR(number_of(*page, "width"), 210 * 96 / 25.4, 0.5) << "new document: not A4 wide";
    EXPECT_NEAR(number_of(*page, "height"), 297 * 96 / 25.4, 0.5) << "new document: not A4 high";
  }

  // 2. The dragged rectangle has the drag's proportions.
  ASSERT_TRUE(step_done(*answer, "rectangle")) << "draw a rectangle: " << seen;
  const Value* rect = member(*answer, "rect");
  ASSERT_TRUE(rect) << "draw a rectangle: " << seen;
  EXPECT_NEAR(number_of(*rect, "w") / number_of(*rect, "h"), 2.0, 0.05)
      << "draw a rectangle: a 200 x 100 px drag made " << json::to_json_compact(*rect);

  // 3. The 60 x 30 mm rectangle of a 200 mm wide drawing comes in at its
  // size, and keeps it when pasted into the A4 document.
  ASSERT_TRUE(step_done(*answer, "imported")) << "import an SVG: " << seen;
  const Value* imported = member(*answer, "imported");
  ASSERT_TRUE(imported) << "import an SVG: " << seen;
  const std::string unit = text_of(*imported, "unit");
  const double mm = unit == "Dimensions (in)" ? 25.4 : 1.0;
  EXPECT_TRUE(unit == "Dimensions (in)" || unit == "Dimensions (mm)") << "import an SVG: " << unit;
  EXPECT_NEAR(number_of(*imported, "w") * mm, 60, 0.05) << "import an SVG: " << json::to_json_compact(*imported);
  EXPECT_NEAR(number_of(*imported, "h") * mm, 30, 0.05) << "import an SVG: " << json::to_json_compact(*imported);
  const Value* pasted = member(*answer, "pasted");
  ASSERT_TRUE(pasted) << "import an SVG: " << seen;
  EXPECT_NEAR(number_of(*pasted, "w"), 60, 0.05) << "import an SVG: pasted " << json::to_json_compact(*pasted);
  EXPECT_NEAR(number_of(*pasted, "h"), 30, 0.05) << "import an SVG: pasted " << json::to_json_compact(*pasted);

  // 4. The Machines dialog stored the Generic HPGL cutter on Wi-Fi.
  ASSERT_TRUE(step_done(*answer, "machine")) << "add a cutter: " << seen;
  auto machines = json::parse(text_of(*answer, "machines"));
  ASSERT_TRUE(machines) << "add a cutter: " << text_of(*answer, "machines");
  const Value* list = member(*machines, "machines");
  ASSERT_TRUE(list && list->is_array() && list->as_array().size() == 1) << "add a cutter: " << text_of(*answer, "machines");
  const Value& entry = list->as_array()[0];
  EXPECT_EQ(text_of(entry, "profileId"), "generic-hpgl") << "add a cutter";
  EXPECT_EQ(text_of(entry, "transport"), "wifi") << "add a cutter";

  // 5. The listener got what generate_job answers for the same project.
  ASSERT_TRUE(step_done(*answer, "cut")) << "cut over Wi-Fi: " << seen;
  EXPECT_EQ(text_of(*answer, "cutError"), "") << "cut over Wi-Fi";
  ASSERT_TRUE(doc) << "save: " << doc.message() << "\n" << seen;
  auto marks = json::parse(text_of(*answer, "regMarks").empty() ? "null" : text_of(*answer, "regMarks"));
  ASSERT_TRUE(marks);
  auto chunks = job_chunks(dir, slurp(saved), entry, *marks);
  ASSERT_TRUE(chunks) << "cut over Wi-Fi: " << chunks.message();
  ASSERT_EQ(chunks->size(), 1u) << "cut over Wi-Fi: one chunk for a cutter with one tool and no prompts";
  const std::vector<std::string> received = peer.taken();
  ASSERT_EQ(received.size(), 1u) << "cut over Wi-Fi: connections the listener took";
  EXPECT_EQ(received[0], (*chunks)[0]) << "cut over Wi-Fi: the bytes differ from generate_job's";
  EXPECT_EQ(text_of(*answer, "cutStatus"), "Sent " + std::to_string((*chunks)[0].size()) +
                                            " bytes over Wi-Fi to 127.0.0.1:" + std::to_string(peer.server.port) + ".")
      << "cut over Wi-Fi";

  // 6. The exports: an SVG rsvg-convert draws at A4's width, a one-page A4 PDF.
  ASSERT_TRUE(step_done(*answer, "export_svg")) << "export SVG: " << seen;
  EXPECT_EQ(run({"/usr/bin/rsvg-convert", "-o", dir / "export.png", out + "/journey.svg"}, dir / "rsvg.log"), 0)
      << "export SVG: rsvg-convert refused it: " << slurp(dir / "rsvg.log");
  EXPECT_NEAR(png_width(slurp(dir / "export.png")), 210 * 96 / 25.4, 1.0) << "export SVG: drawn at the wrong width";
  ASSERT_TRUE(step_done(*answer, "export_pdf")) << "export PDF: " << seen;
  EXPECT_EQ(run({"/usr/bin/pdfinfo", out + "/journey.pdf"}, dir / "pdfinfo.log"), 0)
      << "export PDF: pdfinfo refused it: " << slurp(dir / "pdfinfo.log");
  const std::string info = slurp(dir / "pdfinfo.log");
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << "export PDF: " << info;
  EXPECT_NE(info.find("595.2"), std::string::npos) << "export PDF: not A4 wide: " << info;
  EXPECT_NE(info.find("841.8"), std::string::npos) << "export PDF: not A4 high: " << info;

  // 7. The project was saved with both shapes in it.
  ASSERT_TRUE(step_done(*answer, "saved")) << "save: " << seen;
  const std::vector<const Value*> objects = objects_of(*doc);
  EXPECT_EQ(objects.size(), 2u) << "save: " << slurp(saved);
  EXPECT_EQ(text_of(*answer, "stage"), "done") << seen;

  // 8. A second start opens the saved project from its command line; the
  // import tab that was never saved comes back from the recovery prompt with
  // Enter, Restore being its default.
  spit((shots / "again/input.json").string(), R"({"reopen":true,"tab":"journey.kv"})");
  const std::string log2 = dir / "run2.log";
  app = spawn({KV_KORVANTILE_APP_BIN, saved}, log2,
              window_env(x, dir, {"KV_CONSOLE_STDOUT=1", "KV_PAGE_PROBE=" + (shots / "again").string(),
                                  "KV_PAGE_PROBE_SCRIPT=" KV_FIXTURES "/window/wifi_steps.js:" KV_FIXTURES "/window/journey.js"}),
              dir.path.string());
  const Window again_main = wait_window([&] { return find_main(d); });
  ASSERT_TRUE(again_main) << "reopen: the window did not come up\n" << slurp(log2);
  code.reset();
  const bool served_again = serve(d, x.display, dir, again_main, app, log2, why, code);
  if (!served_again) wait_exit(app, 1s);
  std::filesystem::copy_file(log2, shots / "again/run.log");
  const std::string probe2 = slurp((shots / "again/probe.json").string());
  ASSERT_TRUE(served_again) << "reopen: " << why << "\n" << probe2 << "\n" << slurp(log2);
  ASSERT_EQ(code, 0) << "reopen: " << slurp(log2);
  auto again = json::parse(probe2);
  ASSERT_TRUE(again) << "reopen: " << again.message() << "\n" << slurp(log2);
  EXPECT_EQ(text_of(*again, "stage"), "done") << "reopen: stopped at \"" << text_of(*again, "stage") << "\": " << probe2;
  EXPECT_EQ(text_of(*again, "prompt"), "Recover unsaved work?") << "reopen: " << probe2;
  EXPECT_EQ(text_of(*again, "focused"), "Restore") << "reopen: the prompt's default: " << probe2;
  const Value* restored = member(*again, "restoredObjects");
  ASSERT_TRUE(restored && restored->is_array()) << "reopen: " << probe2;
  EXPECT_EQ(restored->as_array().size(), 1u) << "reopen: the restored import tab: " << probe2;
  // Restore adds the recovered tab beside the project the command line opened.
  const Value* tabs_after = member(*again, "tabsAfterRestore");
  ASSERT_TRUE(tabs_after && tabs_after->is_array()) << "reopen: " << probe2;
  bool kept = false;
  for (const Value& t : tabs_after->as_array()) kept = kept || (t.is_string() && t.as_string() == "journey.kv");
  EXPECT_TRUE(kept) << "reopen: Restore closed the project named on the command line: " << probe2;
  EXPECT_EQ(tabs_after->as_array().size(), 2u) << "reopen: " << probe2;
  const Value* names = member(*again, "reopened");
  const Value* before = member(*answer, "objects");
  ASSERT_TRUE(names && before) << "reopen: " << probe2;
  EXPECT_EQ(json::to_json_compact(*names), json::to_json_compact(*before)) << "reopen: other objects than were saved";
}

}  // namespace
#else
TEST(WindowJourney, TheMainRoadInTheRealWindow) {
  GTEST_SKIP() << "built without the window, the front end on the engine or X11";
}
#endif
