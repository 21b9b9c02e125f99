/*
 * Drives commands through the dispatcher by name and JSON text, the way a window's call arrives,
 * and compares the whole answer. A fixture wires real shell state to a recording host, so a test
 * can look at both the reply and what the command changed. Further tests pin the command table,
 * the error sentences for bad arguments, the answer when memory runs out, and the agreement
 * between the quick byte-list scanner and the JSON layer.
 */
#include "app/commands/dispatch.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "app/commands/args.h"
#include "app/commands/tasks.h"
#include "dispatch_call.h"
#include "testdir.h"

namespace {

using command::Answer;

// Stands in for the window system: it reports one window, notes each close request and fails every
// emit as if nobody were listening.
class RecordingHost : public host::Host {
 public:
  std::vector<std::string> closes;
  kv::Status emit(std::string_view, std::string_view) override { return kv::fail("no listener"); }
  std::vector<std::string> window_labels() override { return {"main"}; }
  kv::Status request_close(std::string_view label) override {
    closes.emplace_back(label);
    return {};
  }
  // Runs the work at once on the calling thread, so no test needs an event loop.
  void post_to_main(std::function<void()> fn) override { fn(); }
};

struct Fixture {
  config::AppContext context = config::generated_context(assets::Table{});
  shutdown::CloseGuard guard;
  open_files::PendingOpens pending{{"a.txt", "b.txt"}};
  RecordingHost host;
  // Points at the members above, so commands change the very objects a test inspects, and a
  // Fixture must stay where it was built.
  dispatch::App app{&context, &guard, &pending, &host};

  // Answers nothing for an unknown name.
  std::optional<Answer> call(const std::string& name, const std::string& json, bool bytes_payload = false) {
    return dispatch_call(app, name, json, bytes_payload);
  }
  // The JSON text of a success or the sentence of a failure.
  std::string text(const std::string& name, const std::string& json) {
    // Reads only the text of an answer, so a command that replies with raw bytes has to be checked
    // through `call`. The marker keeps an unknown name apart from an empty reply.
    auto a = call(name, json);
    return a ? a->text : "<unhandled>";
  }
};

TEST(Dispatch, IndexHoldsEveryCommandOnce) {
  std::set<std::string_view> names;
  int blocking = 0, async = 0;
  for (const dispatch::Command& c : dispatch::index()) {
    names.insert(c.name);
    // A comparison adds 1 or 0, so these two lines count the commands of each mode.
    blocking += c.mode == dispatch::Mode::blocking;
    async += c.mode == dispatch::Mode::async;
  }
  EXPECT_EQ(dispatch::index().size(), 59u);
  // The set drops duplicates; the same size as the index proves that no name occurs twice.
  EXPECT_EQ(names.size(), 59u);
  EXPECT_EQ(blocking, 9);
  EXPECT_EQ(async, 7);
  // The key order matters: decoding reports the first key that fails in this order, as the
  // `send_wifi` rows further down show.
  EXPECT_EQ(dispatch::find("send_wifi")->keys, "bytes,host,port");
  // Device and printer commands never run on the window's thread.
  for (const char* name : {"send_wifi", "stream_gcode", "list_printers", "print_image", "generate_job"})
    EXPECT_EQ(dispatch::find(name)->mode, dispatch::Mode::device) << name;
  // A digest streams the whole file, which may take minutes.
  EXPECT_EQ(dispatch::find("file_digest")->mode, dispatch::Mode::blocking);
  // The snapshot of large projects takes a while to write and sync: off the
  // window's thread, its commands on one thread in arrival order.
  for (const char* name : {"read_recovery", "write_recovery", "stage_recovery_text", "clear_recovery"})
    EXPECT_EQ(dispatch::find(name)->mode, dispatch::Mode::recovery) << name;
}

// The address space left to a command, from what the process maps now.
void limit_address_space(std::size_t more) {
  // The first field of statm is the total mapped size, counted in pages, while the limit below is
  // set in bytes.
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  struct rlimit limit {};
  ::getrlimit(RLIMIT_AS, &limit);
  // Only the soft limit changes; the hard limit stays as it was read.
  limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + more;
  ::setrlimit(RLIMIT_AS, &limit);
}

// A body that runs out of memory answers its call with a sentence: the
// failure used to escape on the window's thread and end the program.
TEST(DispatchDeathTest, AFailedAllocationIsAnswered) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#endif
  // Earlier tests leave the task runtime's threads behind: the child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the threadsafe style the child runs this test again from its start, so everything up to
  // EXPECT_EXIT happens in both processes.
  TestDir dir;
  const std::string path = dir / "big.bin";
  spit(path, "");
  // Extends the empty file to 256 MiB without writing data; the size only has to exceed the room
  // left below.
  std::filesystem::resize_file(path, std::size_t{256} << 20);
  // The fixture is built before the limit, so that its own setup is not what fails. With 128 MiB
  // of room, reading a 256 MiB file into memory cannot succeed. The child leaves through _Exit
  // with 0 only for an error answer, and the pattern then checks the sentence it printed to
  // stderr.
  EXPECT_EXIT(
      {
        Fixture fx;
        limit_address_space(std::size_t{128} << 20);
        auto a = fx.call("read_binary_file", R"({"path":")" + path + R"("})");
        std::fprintf(stderr, "%s\n", a ? a->text.c_str() : "<unhandled>");
        std::_Exit(a && a->kind == Answer::Kind::error ? 0 : 1);
      },
      testing::ExitedWithCode(0), "^the operation ended unexpectedly: out of memory\n$");
}

TEST(Dispatch, NamesMatchWholeAndCaseSensitive) {
  Fixture fx;
  EXPECT_EQ(fx.text("app_version", "{}"), "\"1.2.9\"");
  // Empty argument text serves as well as `{}` for a command that takes no arguments.
  EXPECT_EQ(fx.text("core_version", ""), "\"1.2.9\"");
  // Each of the first five names is one edit away from a real one. The plugin name is on the
  // access list, yet it is no command of this dispatcher.
  for (const char* name : {"App_version", "app_version ", " app_version", "app_versio", "app_version2", "",
                           "plugin:app|version"})
    EXPECT_FALSE(fx.call(name, "{}")) << name;
  // The two blanks are intended: one belongs to the name, which is repeated unchanged.
  EXPECT_EQ(dispatch::not_found("app_version "), "command app_version  not found");
}

TEST(Dispatch, ArgumentDecoding) {
  Fixture fx;
  // `answer` holds either the JSON of a success or the error sentence, since `text` returns both
  // alike.
  struct Row {
    const char* name;
    const char* json;
    std::string answer;
  };
  // Numbers sit just past the limit of their type: 65536 is one above the largest u16, 4294967296
  // one above the largest u32. Rows whose arguments decode end at the command's own first check,
  // such as a blank host or an empty list, so no device is needed. The `vectorize_image` row with
  // empty options gets as far as opening the file, and relies on the working folder holding no
  // file called `x`.
  const Row rows[] = {
      {"send_wifi", "{}", "command send_wifi missing required key bytes"},
      {"send_wifi", R"({"bytes":[1]})", "command send_wifi missing required key host"},
      {"send_wifi", R"({"host":"h","port":9100})", "command send_wifi missing required key bytes"},
      {"send_wifi", R"({"bytes":[1],"host":"h","port":9100.5})",
       "invalid args `port` for command `send_wifi`: invalid type: floating point `9100.5`, expected u16"},
      {"send_wifi", R"({"bytes":[1],"host":"h","port":65536})",
       "invalid args `port` for command `send_wifi`: invalid value: integer `65536`, expected u16"},
      {"send_wifi", R"({"bytes":[1],"host":"h","port":-1})",
       "invalid args `port` for command `send_wifi`: invalid value: integer `-1`, expected u16"},
      {"send_wifi", R"({"bytes":[1],"host":" ","port":9100})", "Enter the cutter's IP address."},
      {"send_wifi", R"({"bytes":[1],"host":null,"port":9100})",
       "invalid args `host` for command `send_wifi`: invalid type: null, expected a string"},
      {"send_wifi", R"({"bytes":[1,256],"host":"h","port":1})",
       "invalid args `bytes` for command `send_wifi`: invalid value: integer `256`, expected u8"},
      {"send_wifi", R"({"bytes":[1.0],"host":"h","port":1})",
       "invalid args `bytes` for command `send_wifi`: invalid type: floating point `1.0`, expected u8"},
      {"send_serial", R"({"bytes":[],"port":"p","baud":4294967296})",
       "invalid args `baud` for command `send_serial`: invalid value: integer `4294967296`, expected u32"},
      // Extra keys are ignored; an optional null is the same as absent.
      {"send_wifi", R"({"bytes":[1],"host":"","port":9100,"extra":{"x":[1,2]}})", "Enter the cutter's IP address."},
      {"test_wifi", R"({"host":"","port":9100,"profileId":null})", "Enter the cutter's IP address."},
      {"stream_gcode", R"({"lines":[],"port":"p","baud":9600,"waitOk":null})", "Nothing to send."},
      {"send_serial", R"({"bytes":[1],"port":"","baud":9600})", "No serial port selected."},
      {"list_cutters", R"({"preferred":5})",
       "invalid args `preferred` for command `list_cutters`: invalid type: integer `5`, expected a string"},
      {"arm_close_guard", R"({"armed":"yes"})",
       "invalid args `armed` for command `arm_close_guard`: invalid type: string \"yes\", expected a boolean"},
      {"text_to_paths", R"({"req":3})",
       "invalid args `req` for command `text_to_paths`: invalid type: integer `3`, expected struct TextReq"},
      {"write_recovery", R"({"projects":[{"docPath":"/a"}]})",
       "invalid args `projects` for command `write_recovery`: missing field `doc`"},
      {"write_recovery", R"({"projects":[["/a"]]})",
       "invalid args `projects` for command `write_recovery`: invalid length 1, expected struct RecoveryProject with 4 elements"},
      {"write_recovery", R"({"projects":[{"docPath":"/a","doc":null}]})",
       "invalid args `projects` for command `write_recovery`: missing field `doc`"},
      {"write_favicon_set", R"({"dir":"/","icons":[{"size":16}],"svg":"","meta":{}})",
       "invalid args `icons` for command `write_favicon_set`: missing field `bytes`"},
      {"write_favicon_set", R"({"dir":"/","icons":[],"svg":"","meta":["n"]})",
       "invalid args `meta` for command `write_favicon_set`: invalid length 1, expected struct FaviconMeta with 2 elements"},
      // A path holding U+0000 would name another file to the system.
      {"read_text_file", R"({"path":"/tmp/a.txt\u0000zzz"})",
       "invalid args `path` for command `read_text_file`: the path holds a NUL character (U+0000)"},
      {"write_favicon_set", R"({"dir":"/tmp\u0000x","icons":[],"svg":"","meta":{}})",
       "invalid args `dir` for command `write_favicon_set`: the path holds a NUL character (U+0000)"},
      // A later key never masks an earlier failure.
      {"write_text_file", R"({"contents":5})", "command write_text_file missing required key path"},
      // Asynchronous and blocking commands answer decoding errors from their task.
      {"library_item_svg", "{}", "command library_item_svg missing required key id"},
      {"send_to_cutter", R"({"bytes":[],"vid":1,"pid":2})", "Nothing to send."},
      {"send_to_cutter", R"({"bytes":[1],"vid":1,"pid":70000})",
       "invalid args `pid` for command `send_to_cutter`: invalid value: integer `70000`, expected u16"},
      {"vectorize_image", R"({"path":"x","opts":{}})", "failed to read x: No such file or directory (os error 2)"},
      {"vectorize_image", R"({"path":"x","opts":{"mode":{"polygon":1}}})",
       "invalid args `opts` for command `vectorize_image`: invalid type: integer `1`, expected unit"},
      {"vectorize_image", R"({"path":"x","opts":{"accuracy":"0.5"}})",
       "invalid args `opts` for command `vectorize_image`: invalid type: string \"0.5\", expected f64"},
      {"vectorize_image", R"({"path":"x","opts":null})",
       "invalid args `opts` for command `vectorize_image`: invalid type: null, expected struct TraceOptions"},
      {"image_has_transparent_background", R"({"path":"/"})", "failed to read /: Is a directory (os error 21)"},
      {"svg_clip", R"({"svg":"<svg xmlns=\"http://www.w3.org/2000/svg\"/>"})", "tracing produced no outline"},
  };
  // Prints the name and the JSON on a mismatch, because many rows share a command.
  for (const Row& row : rows) EXPECT_EQ(fx.text(row.name, row.json), row.answer) << row.name << " " << row.json;
}

TEST(Dispatch, BytesPayload) {
  Fixture fx;
  auto a = fx.call("write_binary_file", "", true);
  ASSERT_TRUE(a);
  // The refusal names `path`, a key the command needs, because a bytes payload carries no named
  // values.
  EXPECT_EQ(a->text, "command write_binary_file expected a value for key path but the IPC call used a bytes payload");
  // Commands without arguments still run.
  EXPECT_EQ(fx.call("app_version", "", true)->text, "\"1.2.9\"");
}

TEST(Dispatch, ShellCommandsThroughTheDispatcher) {
  Fixture fx;
  TestDir dir;
  EXPECT_EQ(fx.text("take_pending_open_files", "{}"), R"(["a.txt","b.txt"])");
  // The first call emptied the list, so each file name is handed over once.
  EXPECT_EQ(fx.text("take_pending_open_files", ""), "[]");

  // A command with nothing to report answers with the JSON text null.
  EXPECT_EQ(fx.text("arm_close_guard", R"({"armed":true})"), "null");
  EXPECT_TRUE(fx.guard.armed);
  EXPECT_EQ(fx.text("confirm_close", "{}"), "null");
  EXPECT_TRUE(fx.guard.confirmed);
  // Confirming asks every window to close, and the host reports a single one, hence exactly one
  // request.
  EXPECT_EQ(fx.host.closes, std::vector<std::string>{"main"});

  const std::string path = dir / "out.bin";
  // The path is pasted into the JSON unescaped, so the temporary folder's name must hold no quote
  // or backslash.
  EXPECT_EQ(fx.text("write_binary_file", R"({"path":")" + path + R"(","bytes":[0,1,255]})"), "null");
  auto bytes = fx.call("read_binary_file", R"({"path":")" + path + R"("})");
  // File contents come back as raw bytes rather than as a JSON list.
  EXPECT_EQ(bytes->kind, Answer::Kind::bytes);
  EXPECT_EQ(bytes->bytes, (std::vector<std::uint8_t>{0, 1, 255}));
  // A refused byte list leaves the file untouched.
  EXPECT_NE(fx.call("write_binary_file", R"({"path":")" + path + R"(","bytes":[7,-1]})")->kind, Answer::Kind::json);
  // The explicit length is needed because the first byte is zero and would otherwise end the
  // string at once.
  EXPECT_EQ(slurp(path), std::string("\0\1\xff", 3));
  EXPECT_EQ(fx.text("write_text_file", R"({"path":")" + path + R"(","contents":"h\u00e9"})"), "null");
  EXPECT_EQ(fx.text("read_text_file", R"({"path":")" + path + R"("})"), "\"h\xc3\xa9\"");
  // The digest covers the three bytes just written, 68 c3 a9, so changing that text means changing
  // this value.
  EXPECT_EQ(fx.text("file_digest", R"({"path":")" + path + R"("})"),
            "\"7dfbe0eab96510b11c9a2671d83019cd52953211294db5f917ffa0b7cc84f534\"");
}

TEST(Dispatch, FaviconSetFromJsonArguments) {
  Fixture fx;
  TestDir dir;
  // The two icons use both accepted spellings, an object with named fields and a plain list in
  // field order. The name carries a quote, a backslash and a line break, all of which must survive
  // into the manifest.
  const std::string args = R"({"dir":")" + dir.path.string() +
                           R"(","icons":[{"size":32,"bytes":[137,80,78,71]},[180,[1,2]]],"svg":"<svg/>",)"
                           R"("meta":{"name":"Quote \" back \\ line\n","background":"#ffffff"}})";
  // The sizes decide the names: 32 gives `favicon-32x32.png` and 180 gives `apple-touch-icon.png`.
  EXPECT_EQ(fx.text("write_favicon_set", args),
            R"(["favicon.ico","favicon-32x32.png","apple-touch-icon.png","favicon.svg","site.webmanifest","head.html"])");
  // Parsed rather than compared as text, so the check does not depend on how the writer escapes
  // the name.
  auto manifest = json::parse(slurp(dir / "site.webmanifest"));
  ASSERT_TRUE(manifest.ok()) << manifest.message();
  EXPECT_EQ(manifest->find("name")->as_string(), "Quote \" back \\ line\n");
  // These are the bytes of the icon given as a list, so that spelling reached the file too.
  EXPECT_EQ(slurp(dir / "apple-touch-icon.png"), std::string("\1\2", 2));
}

// Off the fast path a list is judged element by element; the answer is the
// one the JSON layer would give for the whole list.
TEST(Dispatch, ByteListRefusalAgreesWithTheJsonLayer) {
  Fixture fx;
  // Several lists hold two faults, to show which one is reported. In `[300, x]` the number is out
  // of range but the text is no JSON either, and the syntax error has to win.
  const std::string lists[] = {"[1,256]", "[1, 2.5, 300]", "[-1]", "[-0, 7]", "[1,\"a\"]", "[1,256,]",
                               "[300, x]", "[01]", "[[1]]", "[1e2]", "[255 , 0 , 1000 ]"};
  TestDir dir;
  const std::string path = dir / "out.bin";
  for (const std::string& list : lists) {
    SCOPED_TRACE(list);
    auto whole = json::parse(list);
    // The expected sentence comes from the JSON layer itself: a parse error first, then a
    // conversion error, and null where the list is good and gets written.
    std::string expected;
    if (!whole) {
      expected = "invalid args `bytes` for command `write_binary_file`: " + whole.message();
    } else {
      auto bytes = json::from_value<std::vector<std::uint8_t>>(*whole);
      expected = bytes ? "null" : "invalid args `bytes` for command `write_binary_file`: " + bytes.message();
    }
    // The list goes into the arguments as it stands, so its broken syntax reaches the dispatcher.
    EXPECT_EQ(fx.text("write_binary_file", R"({"path":")" + path + R"(","bytes":)" + list + "}"), expected);
  }
}

TEST(Dispatch, ByteListFastPathAgreesWithTheJsonLayer) {
  struct Row {
    const char* text;
    bool fast;
  };
  // A false row means that the scanner declines the text, whether it is out of range, spelled in
  // an unusual way or no list at all. Blanks around the numbers and the brackets are still
  // accepted.
  const Row rows[] = {{"[]", true},        {" [ 0 , 255 ]\n", true}, {"[1,2,3]", true}, {"[01]", false},
                      {"[1.0]", false},    {"[-0]", false},          {"[256]", false},   {"[1,]", false},
                      {"[1e2]", false},    {"[\"1\"]", false},       {"{}", false},      {"[1]x", false}};
  for (const Row& row : rows) {
    auto fast = args::scan_byte_list(row.text);
    EXPECT_EQ(fast.has_value(), row.fast) << row.text;
    // Values are compared only where the scanner gave a result, and there the JSON layer must
    // accept the text too.
    if (fast) {
      auto slow = json::from_value<std::vector<std::uint8_t>>(*json::parse(row.text));
      ASSERT_TRUE(slow.ok());
      EXPECT_EQ(*fast, *slow);
    }
  }
  // A large list round-trips exactly.
  std::string text = "[";
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 100000; ++i) {
    // The cast wraps at 256, so i = 37 gives 259 and stores 3. As 7 is odd, the list runs through
    // all 256 byte values.
    expected.push_back(static_cast<std::uint8_t>(i * 7));
    // The last number is followed by the closing bracket instead of a comma.
    text += std::to_string(expected.back()) + (i + 1 < 100000 ? "," : "]");
  }
  EXPECT_EQ(*args::scan_byte_list(text), expected);
}

}  // namespace
