// A real cut from the real window: the application under Xvfb opens a
// project given on its command line, and the probe script
// (fixtures/window/wifi_cut.js) adds the Generic HPGL cutter in the Machines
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
#include "xvfb.h"
#include "zarvik-core/json/json.h"

namespace {

using namespace std::chrono_literals;
using json::Value;

const Value* member(const Value& v, std::string_view key) { return v.is_object() ? v.find(key) : nullptr; }

void put(Value& object, std::string_view key, Value value) {
  for (json::Member& m : object.as_object()) {
    if (m.key == key) {
      m.value = std::move(value);
      return;
    }
  }
  object.as_object().push_back(json::Member{std::string(key), std::move(value)});
}

// What the page's record cleaner does before a record goes native: nulls
// dropped at every depth, the integer fields whole.
Value native_record(const Value& v, std::string_view key = {}) {
  if (v.is_object()) {
    Value out = Value::Object{};
    for (const json::Member& m : v.as_object())
      if (!m.value.is_null()) out.as_object().push_back(json::Member{m.key, native_record(m.value, m.key)});
    return out;
  }
  if (v.is_array()) {
    Value out = Value::Array{};
    for (const Value& e : v.as_array())
      if (!e.is_null()) out.as_array().push_back(native_record(e));
    return out;
  }
  const bool integer = key == "passes" || key == "cut_head" || key == "draw_head";
  if (integer && v.type() == Value::Type::Float) return Value(static_cast<std::int64_t>(std::llround(v.as_double())));
  return v;
}

// The job record the Plotter dialog builds for a stored machine entry: the
// scale per page pixel, the marks off on an HPGL machine without a camera,
// no pen offsets without tool-change prompts.
Value job_options(const Value& entry, const Value& catalogue_entry, const Value& stored_marks) {
  Value options = *member(entry, "options");
  const Value* units = member(options, "units");
  const bool inch = units && units->is_string() && (units->as_string() == "inch" || units->as_string() == "in" ||
                                                    units->as_string() == "inches");
  const Value* scale = member(options, "scale");
  put(options, "scale", (scale && scale->is_number() ? scale->as_double() : 1.0) / (inch ? 96.0 : 96.0 / 25.4));
  Value marks = stored_marks.is_object() ? stored_marks : Value(Value::Object{});
  const Value* language = member(catalogue_entry, "language_kind");
  const Value* caps = member(catalogue_entry, "capabilities");
  const Value* pnc = caps ? member(*caps, "print_and_cut") : nullptr;
  const bool hpgl = !(language && language->is_string() && language->as_string() == "gcode");
  if (hpgl && (!pnc || pnc->is_null())) put(marks, "enabled", false);
  put(options, "reg_marks", std::move(marks));
  const Value* prompt = member(options, "prompt_tool_change");
  put(options, "prompt_tool_change", prompt && prompt->is_bool() && prompt->as_bool());
  put(options, "tool_offsets", Value::Array{});
  return native_record(options);
}

// One command through kv-invoke, its arguments on standard input.
kv::Result<Value> invoke(const TestDir& dir, const std::string& name, const std::string& args) {
  spit(dir / "args.json", args);
  const std::string cmd = "XDG_CONFIG_HOME=" + shell_quote(dir / "invoke-cfg") + " " + KV_INVOKE_BIN + " " + name +
                          " - <" + shell_quote(dir / "args.json") + " >" + shell_quote(dir / "answer.json") + " 2>" +
                          shell_quote(dir / "answer.err");
  if (std::system(cmd.c_str()) != 0) return kv::fail(name + ": " + slurp(dir / "answer.err"));
  return json::parse(slurp(dir / "answer.json"));
}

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
                          "KV_PAGE_PROBE_SCRIPT=" KV_FIXTURES "/window/wifi_cut.js"});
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

  auto catalogue = invoke(dir, "machine_catalog", "{}");
  ASSERT_TRUE(catalogue) << catalogue.message();
  const Value* hpgl = nullptr;
  for (const Value& c : catalogue->as_array())
    if (const Value* id = member(c, "id"); id && id->is_string() && id->as_string() == "generic-hpgl") hpgl = &c;
  ASSERT_NE(hpgl, nullptr);
  auto marks = json::parse(text("regMarks").empty() ? "null" : text("regMarks"));
  ASSERT_TRUE(marks);

  Value args = Value::Object{};
  put(args, "docJson", slurp(project));
  put(args, "options", job_options(entry, *hpgl, *marks));
  put(args, "only", nullptr);
  auto job = invoke(dir, "generate_job", json::to_json_compact(args));
  ASSERT_TRUE(job) << job.message();
  std::vector<std::string> chunks;
  for (const Value& c : member(*job, "chunks")->as_array()) chunks.push_back(member(c, "text")->as_string());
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
