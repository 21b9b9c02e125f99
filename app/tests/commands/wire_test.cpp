/*
 * Checks how a call from the page is decoded, admitted and answered. A request body is a JSON
 * header line, then the argument text, then the blobs laid end to end, with the header giving the
 * lengths. The first tests feed bodies, request lines and answers straight to the wire functions.
 * The later ones build a call by hand and push it through the dispatcher, so that markers in the
 * arguments are replaced by blobs and real files appear in a temporary directory.
 */
#include "app/commands/wire.h"

#include <gtest/gtest.h>

#include <future>

#include "app/commands/dispatch.h"
#include "app/commands/tasks.h"
#include "testdir.h"

namespace {

using command::Answer;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// A body as the page's bridge writes it.
std::vector<std::uint8_t> body(std::string_view header, const std::string& rest) {
  return bytes_of(std::string(header) + "\n" + rest);
}

TEST(Wire, ReadsTheHeaderTheArgumentsAndEachBlob) {
  // The argument text is 18 bytes long because the escape stays six plain characters: 10 before
  // it, 6 for it and 2 after. The explicit length 5 keeps the final zero byte, which a plain C
  // string would lose. The blob lengths 3, 0 and 2 then cut the rest into 01 02 03, nothing, and
  // ff 00.
  const std::string rest = std::string(R"({"bytes":"\u00e9"})") + std::string("\x01\x02\x03\xff\x00", 5);
  auto call = wire::read_call(body(R"({"cmd":"send_wifi","args":18,"blobs":[3,0,2]})", rest));
  ASSERT_TRUE(call) << call.message();
  EXPECT_EQ(call->name, "send_wifi");
  EXPECT_EQ(call->payload.json, R"({"bytes":"\u00e9"})");
  EXPECT_FALSE(call->payload.is_bytes);
  ASSERT_EQ(call->payload.blobs.size(), 3u);
  EXPECT_EQ(call->payload.blobs[0], (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(call->payload.blobs[1].empty());
  EXPECT_EQ(call->payload.blobs[2], (std::vector<std::uint8_t>{0xff, 0}));

  // With raw set, the single blob becomes the payload itself and is not listed among the blobs as
  // well.
  auto raw = wire::read_call(body(R"({"cmd":"app_version","raw":true,"blobs":[2]})", "\x07\x08"));
  ASSERT_TRUE(raw) << raw.message();
  EXPECT_TRUE(raw->payload.is_bytes);
  EXPECT_EQ(raw->payload.bytes, (std::vector<std::uint8_t>{7, 8}));
  EXPECT_TRUE(raw->payload.blobs.empty());
  EXPECT_TRUE(raw->payload.json.empty());

  // No "args": the call has no arguments object.
  auto bare = wire::read_call(body(R"({"cmd":"app_version"})", ""));
  ASSERT_TRUE(bare) << bare.message();
  EXPECT_TRUE(bare->payload.json.empty());
}

TEST(Wire, RefusesABodyThatDisagreesWithItsHeader) {
  struct Row {
    std::vector<std::uint8_t> body;
    std::string message;
  };
  // The lengths must add up exactly. Arguments of 2 and a blob of 5 need 7 bytes after the header,
  // but "{}1234" has 6; "{}!" has one byte too many. The columns in the JSON messages count from
  // 1, so a missing field is reported at the closing brace, column 10 of a ten-character header.
  const Row rows[] = {
      {bytes_of(R"({"cmd":"x"})"), "malformed call: no header line"},
      {body(R"({"cmd":"x","args":3})", "{}"), "malformed call: the body is shorter than its header says"},
      {body(R"({"cmd":"x","args":2,"blobs":[5]})", "{}1234"), "malformed call: the body is shorter than its header says"},
      {body(R"({"cmd":"x","args":2})", "{}!"), "malformed call: the body is longer than its header says"},
      {body(R"({"cmd":"x","raw":true})", ""), "malformed call: a raw payload is one blob"},
      {body(R"({"args":2})", "{}"), "malformed call: missing field `cmd` at line 1 column 10"},
      {body(R"({"cmd":"x","blobs":[-1]})", ""),
       "malformed call: invalid value: integer `-1`, expected u64 at line 1 column 22"},
  };
  for (const Row& row : rows) {
    auto call = wire::read_call(row.body);
    ASSERT_FALSE(call) << row.message;
    EXPECT_EQ(call.message(), row.message);
  }
}

TEST(Wire, OnlyAPostFromOurOriginIsTaken) {
  struct Row {
    const char* method;
    const char* referer;
    bool ok;
  };
  // A referer passes when it starts with the origin followed by a slash, compared with case. The
  // slash is what rejects a longer host name or an added port, and also the bare origin without a
  // path.
  const Row rows[] = {
      {"POST", "korvantile://localhost/index.html", true},
      {"POST", "korvantile://localhost/assets/model.worker-x.js", true},
      {"POST", "korvantile://localhost/", true},
      {"GET", "korvantile://localhost/index.html", false},
      {"PUT", "korvantile://localhost/index.html", false},
      {"POST", nullptr, false},
      {"POST", "", false},
      {"POST", "null", false},
      {"POST", "http://127.0.0.1:8000/index.html", false},
      {"POST", "korvantile://localhost", false},
      {"POST", "korvantile://localhost.example/index.html", false},
      {"POST", "korvantile://localhost:8080/index.html", false},
      {"POST", "KORVANTILE://localhost/index.html", false},
      {"POST", "about:srcdoc", false},
      {"POST", "blob:korvantile://localhost/4f1c", false},
  };
  for (const Row& row : rows) {
    auto verdict = wire::check_request(row.method, row.referer, "korvantile://localhost");
    EXPECT_EQ(verdict.ok(), row.ok) << row.method << " " << (row.referer ? row.referer : "(none)");
    if (!verdict) EXPECT_EQ(verdict.message(), wire::foreign_page);
  }
}

TEST(Wire, TheAnswerKindTravelsInTheContentType) {
  auto json = wire::answer_body(command::json_answer("[1,2]"));
  EXPECT_EQ(json.content_type, wire::json_type);
  EXPECT_EQ(json.bytes, bytes_of("[1,2]"));
  // The byte 255 cannot occur in UTF-8, so this answer would not survive being treated as text.
  auto bytes = wire::answer_body(command::bytes_answer({0, 255}));
  EXPECT_EQ(bytes.content_type, wire::bytes_type);
  EXPECT_EQ(bytes.bytes, (std::vector<std::uint8_t>{0, 255}));
  auto error = wire::answer_body(command::error_answer("Nothing to send."));
  EXPECT_EQ(error.content_type, wire::error_type);
  EXPECT_EQ(error.bytes, bytes_of("Nothing to send."));
}

// ---- Arguments that name blobs, through the real dispatcher -----------------

struct Fixture {
  config::AppContext context = config::generated_context(assets::Table{});
  // The three other services are null, so the commands called through this fixture have to work
  // from the context alone.
  dispatch::App app{&context, nullptr, nullptr, nullptr};

  // Sends one call and waits for its answer, on whichever thread the reply comes. The reply refers
  // to the local promise, so the wait cannot be left out. Draining before the return lets queued
  // device work finish before a test looks at the files.
  Answer call(const std::string& name, const std::string& json, std::vector<std::vector<std::uint8_t>> blobs) {
    std::promise<Answer> p;
    auto f = p.get_future();
    command::Call c;
    c.name = name;
    c.payload.json = json;
    c.payload.blobs = std::move(blobs);
    c.reply = command::Responder([&p](Answer a) { p.set_value(std::move(a)); });
    EXPECT_TRUE(dispatch::invoke_dispatcher(app, c));
    Answer a = f.get();
    tasks::drain();
    return a;
  }
};

// All 256 values in order, including zero, line breaks and sequences that are not UTF-8, so a
// conversion to text on the way would show.
std::vector<std::uint8_t> every_byte() {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < 256; ++i) out.push_back(static_cast<std::uint8_t>(i));
  return out;
}

TEST(Wire, BlobsBecomeTheArgumentsTheyStandFor) {
  Fixture fx;
  TestDir dir;
  const std::string path = dir / "out.bin";
  // Ends with a comma, so each case adds its own last field and the closing brace.
  const std::string at = R"({"path":")" + path + R"(",)";
  // The same path is written three times. The empty blob follows 256 bytes, so an old file must be
  // cut to nothing and not merely overwritten from the start.
  for (const auto& bytes : {every_byte(), std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0}}) {
    EXPECT_EQ(fx.call("write_binary_file", at + R"("bytes":{"$bytes":0}})", {bytes}).text, "null");
    EXPECT_EQ(slurp(path), std::string(bytes.begin(), bytes.end()));
  }
  // Text as UTF-8 bytes, checked.
  EXPECT_EQ(fx.call("write_text_file", at + R"("contents":{"$text":1}})", {{}, bytes_of("h\xc3\xa9")}).text, "null");
  // The marker named blob 1 while blob 0 was empty, so taking the first blob would have left an
  // empty file.
  EXPECT_EQ(slurp(path), "h\xc3\xa9");
  // Inside a record: the favicon set's icons and a recovery project's text.
  const std::string favicon = R"({"dir":")" + dir.path.string() +
                              R"(","icons":[{"size":32,"bytes":{"$bytes":0}}],"svg":{"$text":1},"meta":{"name":"n","background":"#fff"}})";
  EXPECT_EQ(fx.call("write_favicon_set", favicon, {every_byte(), bytes_of("<svg/>")}).text,
            R"(["favicon.ico","favicon-32x32.png","favicon.svg","site.webmanifest","head.html"])");
  auto icon = slurp(dir / "favicon-32x32.png");
  // These bytes are no real PNG image, so the icon must be stored as given, without decoding it.
  EXPECT_EQ(std::vector<std::uint8_t>(icon.begin(), icon.end()), every_byte());
  EXPECT_EQ(slurp(dir / "favicon.svg"), "<svg/>");
}

TEST(Wire, ArgumentsNamingMissingOrBadBlobsAreRefused) {
  Fixture fx;
  TestDir dir;
  const std::string at = R"({"path":")" + (dir / "out.bin") + R"(",)";
  struct Row {
    std::string name, json;
    std::vector<std::vector<std::uint8_t>> blobs;
    std::string answer;
  };
  // Blobs are numbered from 0, so a call with one blob has no number 1. The byte c3 opens a
  // two-byte UTF-8 character that never ends. In the favicon row the first icon uses up blob 0,
  // and the second finds it gone.
  const Row rows[] = {
      {"write_binary_file", at + R"("bytes":{"$bytes":1}})", {{1}},
       "invalid args `bytes` for command `write_binary_file`: no bytes numbered 1 came with the call"},
      {"write_text_file", at + R"("contents":{"$text":0}})", {{0xc3}},
       "invalid args `contents` for command `write_text_file`: stream did not contain valid UTF-8"},
      // One blob stands for one value.
      {"write_favicon_set",
       R"({"dir":"/nowhere","icons":[{"size":16,"bytes":{"$bytes":0}},{"size":32,"bytes":{"$bytes":0}}],"svg":"","meta":{"name":"","background":""}})",
       {{1}}, "invalid args `icons` for command `write_favicon_set`: no bytes numbered 0 came with the call"},
      // Text where bytes belong, and bytes where text belongs, are the usual type errors.
      {"write_binary_file", at + R"("bytes":{"$text":0}})", {bytes_of("ab")},
       "invalid args `bytes` for command `write_binary_file`: invalid type: string \"ab\", expected a sequence"},
      {"write_text_file", at + R"("contents":{"$bytes":0}})", {bytes_of("ab")},
       "invalid args `contents` for command `write_text_file`: invalid type: sequence, expected a string"},
      // Without blobs a marker is only an object.
      {"write_binary_file", at + R"("bytes":{"$bytes":0}})", {},
       "invalid args `bytes` for command `write_binary_file`: invalid type: map, expected a sequence"},
  };
  for (const Row& row : rows) EXPECT_EQ(fx.call(row.name, row.json, row.blobs).text, row.answer) << row.json;
  // Several rows carry a good path and fail only on the other argument, so arguments must be
  // checked before the file is created.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
}

}  // namespace
