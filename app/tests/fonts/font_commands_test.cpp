// The font and text commands as the front end meets them: through the
// dispatcher, with fixture fonts registered under families of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "app/commands/dispatch.h"
#include "app/commands/tasks.h"
#include "dispatch_call.h"
#include "testdir.h"
#include "../../../zarvik-fonts/tests/heavy_font.h"
#include "zarvik-fonts/registry.h"
#include "zarvik-fonts/shaping.h"

namespace {

using command::Answer;

const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";

// The app is built with the address of context, so the two belong together: a copied Commands
// would have an app that still points at the first one's context. The other App pointers are null,
// so only commands that can do without them can be called through it.
struct Commands {
  config::AppContext context = config::generated_context(assets::Table{});
  dispatch::App app{&context, nullptr, nullptr, nullptr};

  // A command nobody answers is recorded as a failure under its name, and the test goes on with a
  // default Answer.
  Answer call(const std::string& name, const std::string& json) {
    auto a = dispatch_call(app, name, json);
    EXPECT_TRUE(a.has_value()) << name;
    return a ? *a : Answer{};
  }
  std::string text(const std::string& name, const std::string& json) { return call(name, json).text; }
};

// Works on a copy, so a test can delete or replace the font without touching the system's own
// files. The returned path is the one to register.
std::string copy_font(const TestDir& dir, const std::string& name, const std::string& as) {
  std::filesystem::copy_file(dejavu + name, dir / as, std::filesystem::copy_options::overwrite_existing);
  return dir / as;
}

std::vector<std::uint8_t> bytes_of(const std::string& path) {
  const std::string s = slurp(path);
  return {s.begin(), s.end()};
}

TEST(FontCommands, FontBytesFollowsTheRegistry) {
  TestDir dir;
  Commands cmd;
  const std::string light = copy_font(dir, "DejaVuSans-ExtraLight.ttf", "light.ttf");
  const std::string bold = copy_font(dir, "DejaVuSans-Bold.ttf", "bold.ttf");
  zarvik_fonts::register_font_file("KvTest", 300, false, light);
  zarvik_fonts::register_font_file("KvTest", 500, false, bold);
  Answer a = cmd.call("font_bytes", R"({"family":"KvTest","weight":null})");
  ASSERT_EQ(a.kind, Answer::Kind::bytes) << a.text;
  EXPECT_EQ(a.bytes, bytes_of(light));  // 300 and 500 tie at 400; the first wins

  // Registering the same family, weight and style again drops the old entry and appends the new
  // one. The order is now 500, 300, so the tie at the default weight of 400 falls to the bold
  // file.
  zarvik_fonts::register_font_file("KvTest", 300, false, light);  // now the later entry
  EXPECT_EQ(cmd.call("font_bytes", R"({"family":"KvTest"})").bytes, bytes_of(bold));

  const std::string upright = copy_font(dir, "DejaVuSans.ttf", "r.ttf");
  const std::string italic = copy_font(dir, "DejaVuSans-Oblique.ttf", "i.ttf");
  // Both faces have weight 400 and are equally far from the 700 asked for below, so only the
  // italic flag can choose between them.
  zarvik_fonts::register_font_file("KvTest Italic", 400, false, upright);
  zarvik_fonts::register_font_file("KvTest Italic", 400, true, italic);
  EXPECT_EQ(cmd.call("font_bytes", R"({"family":"KvTest Italic","weight":700,"italic":true})").bytes,
            bytes_of(italic));

  // The registry still knows the family after its files are gone. The failure shows that
  // font_bytes reads the file when it is called and does not answer from bytes kept since
  // registration.
  std::filesystem::remove(light);
  std::filesystem::remove(bold);
  const std::string gone = cmd.text("font_bytes", R"({"family":"KvTest","weight":300})");
  // rfind with position 0 can only match at the start, so this is a prefix test. The rest of the
  // message, the system's reason, is left open.
  EXPECT_EQ(gone.rfind("failed to read font 'KvTest': ", 0), 0u) << gone;
  // 70000 is above 65535, the largest u16. The answer speaks of the argument although the font
  // files are already deleted, so arguments are decoded before any file is read.
  EXPECT_EQ(cmd.text("font_bytes", R"({"family":"KvTest","weight":70000})"),
            "invalid args `weight` for command `font_bytes`: invalid value: integer `70000`, expected u16");
}

TEST(FontCommands, ListingsAsJson) {
  TestDir dir;
  Commands cmd;
  zarvik_fonts::register_font_file("KvList Family", 700, true, copy_font(dir, "DejaVuSans-BoldOblique.ttf", "a.ttf"));
  EXPECT_EQ(cmd.text("list_font_faces", R"({"family":"KvList Family"})"),
            R"([{"label":"Bold Italic","weight":700,"italic":true}])");
  EXPECT_EQ(cmd.text("list_font_faces", R"({"family":"KvList Nobody"})"), "[]");
  const std::string families = cmd.text("list_font_families", "{}");
  EXPECT_NE(families.find(R"("KvList Family")"), std::string::npos);
  // The first and last places found are the same, so the family is listed once.
  EXPECT_EQ(families.find(R"("KvList Family")"), families.rfind(R"("KvList Family")"));
}

TEST(FontCommands, WebFontsAvailableWithAKey) {
  Commands cmd;
  {
    ScopedEnv key("GOOGLE_FONTS_API_KEY", "k");
    EXPECT_EQ(cmd.text("google_fonts_available", "{}"), "true");
  }
  // A key made only of spaces counts as no key.
  ScopedEnv none("GOOGLE_FONTS_API_KEY", "  ");
  EXPECT_EQ(cmd.text("google_fonts_available", "{}"), "false");  // no built-in key in this build
}

TEST(TextCommands, OutlineAndDocument) {
  TestDir dir;
  Commands cmd;
  zarvik_fonts::register_font_file("KvText Sans", 400, false, copy_font(dir, "DejaVuSans.ttf", "s.ttf"));
  // The answer is a JSON string, so the SVG's own quotes arrive escaped, and the C++ literal
  // escapes them once more. With no text the picture is still a valid SVG, as wide and as high as
  // the font size, 12.
  EXPECT_EQ(cmd.text("text_to_paths", R"({"req":{"text":"","family":"KvText Sans","size":12}})"),
            "\"<svg xmlns=\\\"http://www.w3.org/2000/svg\\\" width=\\\"12\\\" height=\\\"12\\\" viewBox=\\\"0 0 12 "
            "12\\\">\\n</svg>\\n\"");
  EXPECT_EQ(cmd.text("text_outline", R"({"req":{"text":"","family":"KvText Sans","size":12}})"), "\"\"");

  // A request may also be an array holding text, family and size in that order. The outline comes
  // back as a JSON string, hence the quote before the first M. This result is the reference for
  // the next checks.
  const std::string straight = cmd.text("text_outline", R"({"req":["AB","KvText Sans",10],"layout":null})");
  EXPECT_EQ(straight.rfind("\"M", 0), 0u) << straight;
  // A spelled-out straight layout and a null distort must give exactly the same outline as leaving
  // them null or out.
  EXPECT_EQ(cmd.text("text_outline", R"({"req":["AB","KvText Sans",10],"layout":{"type":"straight"},"distort":null})"),
            straight);
  // The array form of a layout starts with its type name, followed by its values in order. The
  // distort of type none is accepted beside it.
  const std::string arc = cmd.text(
      "text_outline", R"({"req":["AB","KvText Sans",10],"layout":["arc",50,90,"center"],"distort":{"type":"none"}})");
  EXPECT_EQ(arc.rfind("\"M", 0), 0u) << arc;
  EXPECT_NE(arc, straight);

  struct Row {
    std::string args;
    std::string answer;
  };
  // Each answer is only the expected start of the message. Bad path data gets a message of its
  // own, while an unknown layout type, a number for style or a missing field fails as an invalid
  // argument. The third row has both an unknown family and a bad shape path and reports the
  // family, so the font is looked up before the shape is parsed.
  const std::vector<Row> rows = {
      {R"({"req":["AB","KvText Sans",10],"layout":{"type":"path","d":"M0,0 Q","align":""}})",
       "invalid baseline path: "},
      {R"({"req":["AB","KvText Sans",10],"distort":{"type":"shape","d":"M0,0 Q"}})", "invalid shape path: "},
      {R"({"req":["AB","KvText None",10],"distort":{"type":"shape","d":"M0,0 Q"}})",
       "font family 'KvText None' not found: "},
      {R"({"req":["AB","KvText Sans",10],"layout":{"type":"spiral"}})", "invalid args `layout` for command `text_outline`: "},
      {R"({"req":["AB","KvText Sans",10],"distort":{"type":"warp","style":3,"bend":1}})",
       "invalid args `distort` for command `text_outline`: "},
      {R"({"req":{"text":"AB","family":"KvText Sans"}})", "invalid args `req` for command `text_outline`: missing field `size`"},
      {R"({"layout":null})", "command text_outline missing required key req"},
  };
  for (const Row& r : rows) {
    const std::string got = cmd.text("text_outline", r.args);
    EXPECT_EQ(got.rfind(r.answer, 0), 0u) << r.args << "\n" << got;
  }
}

// Both answers grow with the text (160,000 characters made 329 MB of SVG):
// past 20,000 characters, counted as characters not bytes, they are refused.
TEST(TextCommands, LongTextsAreRefused) {
  TestDir dir;
  Commands cmd;
  zarvik_fonts::register_font_file("KvText Long", 400, false, copy_font(dir, "DejaVuSans.ttf", "l.ttf"));
  // Repeats the unit, not a character: "AB" taken 80,000 times is 160,000 characters.
  auto repeated = [](const std::string& unit, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
  };
  const std::string refused = "This text is too long to outline (at most 20,000 characters).";
  struct Row {
    std::string text;
    bool answered;
  };
  // The first two rows sit on either side of the limit, 20,000 and 20,001. Spaces draw nothing, so
  // even the longest accepted text gives a small answer.
  const Row rows[] = {
      {repeated(" ", 20000), true},
      {repeated(" ", 20001), false},
      {repeated("\xc2\xa0", 20000), true},  // no-break spaces: 40,000 bytes, 20,000 characters
      {repeated("AB", 80000), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.size());
    // The text is pasted into the JSON as it is, so a row may hold only characters that need no
    // escaping there.
    const std::string req = R"({"req":{"text":")" + row.text + R"(","family":"KvText Long","size":10}})";
    for (const char* name : {"text_to_paths", "text_outline"}) {
      const Answer a = cmd.call(name, req);
      EXPECT_EQ(a.kind == Answer::Kind::json, row.answered) << name;
      if (!row.answered) EXPECT_EQ(a.text, refused) << name;
    }
  }
}


// The font and text commands shape, outline and read font files: none runs
// on the thread that delivers the call (the window's), they answer in the
// order they were called, and a device command holding its own thread (a
// plot being streamed) never holds them up.
TEST(FontCommands, RunOffTheCallingThreadInOrderBesideTheDeviceThread) {
  TestDir dir;
  Commands cmd;
  zarvik_fonts::register_font_file("KvText Lane", 400, false, copy_font(dir, "DejaVuSans.ttf", "lane.ttf"));
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> holding;
  // Occupies the device thread until release is set. The holding promise is captured by reference,
  // so it has to outlive the task's first line, while the shared future is copied into the task.
  tasks::on_device_thread([&holding, released] {
    holding.set_value();
    released.wait();
  });
  // Without this wait the calls below could be answered before the device thread is really held,
  // and the test would prove nothing.
  holding.get_future().wait();

  const std::vector<std::pair<std::string, std::string>> calls = {
      {"list_font_families", "{}"},
      {"list_font_faces", R"({"family":"KvText Lane"})"},
      {"font_bytes", R"({"family":"KvText Lane"})"},
      {"text_outline", R"({"req":{"text":"Lane","family":"KvText Lane","size":20}})"},
      {"text_to_paths", R"({"req":{"text":"Lane","family":"KvText Lane","size":20}})"},
      {"downloaded_font_bytes", R"({"path":"/nonexistent/font.ttf"})"},
      {"list_downloaded_fonts", "{}"},
  };
  std::mutex mutex;
  std::vector<std::string> order;
  std::vector<std::future<std::thread::id>> answered;
  for (const auto& [name, args] : calls) {
    // A std::promise cannot be copied, so the reply callback shares ownership of it. It stays
    // alive until the answer arrives, long after this loop step has ended.
    auto done = std::make_shared<std::promise<std::thread::id>>();
    answered.push_back(done->get_future());
    command::Call call;
    call.name = name;
    call.payload.json = args;
    // The name is stored before the promise is set. Once all futures are ready, order is therefore
    // complete and can be read below without the mutex. The init capture copies the name into the
    // callback.
    call.reply = command::Responder([done, &mutex, &order, name = name](Answer) {
      {
        std::lock_guard lock(mutex);
        order.push_back(name);
      }
      done->set_value(std::this_thread::get_id());
    });
    ASSERT_TRUE(dispatch::invoke_dispatcher(cmd.app, call)) << name;
  }
  for (std::size_t i = 0; i < answered.size(); ++i) {
    // A guard against a hang (an answer queued behind the held device thread), not a speed bound.
    ASSERT_EQ(answered[i].wait_for(std::chrono::seconds(60)), std::future_status::ready) << calls[i].first;
    // An answer on this thread would mean the work ran on the caller's thread, which here stands
    // for the window's.
    EXPECT_NE(answered[i].get(), std::this_thread::get_id()) << calls[i].first;
  }
  std::vector<std::string> names;
  for (const auto& c : calls) names.push_back(c.first);
  EXPECT_EQ(order, names);
  // The device thread is let go only after the order has been checked, so all seven answers came
  // while it was held.
  release.set_value();
  tasks::drain();
}

// A font whose letters are enormous (a damaged or hostile file) is neither
// outlined nor handed to the page for its previews, with one sentence.
TEST(FontCommands, AFontOfEnormousLettersIsRefusedWithASentence) {
  TestDir dir;
  Commands cmd;
  const std::string path = dir / "heavy.ttf";
  const auto font = heavy_font::font_of_triangles(5000);
  spit(path, std::string(font.begin(), font.end()));
  zarvik_fonts::register_font_file("KvText Heavy", 400, false, path);
  const std::string req = R"({"req":{"text":"A missing letter: \u4e00","family":"KvText Heavy","size":20}})";
  // font_bytes asks for no outline, yet it must refuse this font with the same sentence as the two
  // commands that draw it.
  for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
           {"text_outline", req}, {"text_to_paths", req}, {"font_bytes", R"({"family":"KvText Heavy"})"}}) {
    const Answer a = cmd.call(name, args);
    EXPECT_EQ(a.kind, Answer::Kind::error) << name;
    EXPECT_EQ(a.text, zarvik_fonts::font_outlines_too_large) << name;
  }
}

}  // namespace

namespace {

TEST(WebFontCommands, CatalogueAndDownloadArguments) {
  TestDir dir;
  // The config folder is a fresh one and no key is set, so the catalogue can come from neither a
  // user's own files nor a keyed request. Even a forced refresh has to answer from the bundled
  // list.
  ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path.c_str()};
  ScopedEnv no_key{"GOOGLE_FONTS_API_KEY", nullptr};
  Commands cmd;
  for (const std::string args : {"{}", R"({"forceRefresh":null})", R"({"forceRefresh":true})"}) {
    Answer a = cmd.call("google_fonts_catalog", args);
    ASSERT_EQ(a.kind, Answer::Kind::json) << args << a.text;
    EXPECT_TRUE(a.text.starts_with(R"({"fonts":[{"family":")")) << args;
    EXPECT_TRUE(a.text.ends_with(R"(],"source":"bundled"})")) << args;
  }
  // null counts as leaving forceRefresh out, but a text or a number is refused, not converted to a
  // bool.
  for (const std::string args : {R"({"forceRefresh":"yes"})", R"({"forceRefresh":1})"})
    EXPECT_EQ(cmd.call("google_fonts_catalog", args).kind, Answer::Kind::error) << args;
  EXPECT_EQ(cmd.call("download_google_font", "{}").kind, Answer::Kind::error);
  EXPECT_EQ(cmd.call("download_google_font", R"({"family":"Kv","variant":7})").kind, Answer::Kind::error);
  // This request is well formed, so it gets past the argument checks and fails only when the
  // family is looked up in the catalogue.
  Answer missing = cmd.call("download_google_font", R"({"family":"No Such Family"})");
  EXPECT_EQ(missing.kind, Answer::Kind::error);
  EXPECT_EQ(missing.text, "Font family 'No Such Family' not found in catalog");
}

}  // namespace
