// Number and string text of the writer, and the two layouts.
#include "zarvik-core/json/json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>
#include <random>

namespace {

TEST(JsonWriter, NumberLayout) {
  const std::pair<double, const char*> rows[] = {
      {1000, "1000.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {1e16, "1e16"},
      {1.25e17, "1.25e17"},
      {1e21, "1e21"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1.5e-5, "0.000015"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {std::numeric_limits<double>::infinity(), "0.0"},
      {std::nan(""), "0.0"},
  };
  for (const auto& [value, text] : rows) EXPECT_EQ(json::format_number(value), text) << text;
  EXPECT_EQ(json::to_json_compact(std::int64_t{-7}), "-7");
  EXPECT_EQ(json::to_json_compact(std::uint64_t{18446744073709551615u}), "18446744073709551615");
}

TEST(JsonWriter, RandomDoublesReadBackBitForBit) {
  std::mt19937_64 rng(7);
  std::string text;
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    text.clear();
    json::append_number(text, v);
    auto back = json::from_json<double>(text);
    ASSERT_TRUE(back.ok()) << text;
    ASSERT_EQ(std::memcmp(&*back, &v, sizeof v), 0) << text;
  }
}

// A comma-decimal locale: an installed one, else (natively) one compiled
// into a temporary folder from the system's locale sources.
const char* comma_locale() {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
  for (const char* name : names)
    if (std::setlocale(LC_ALL, name)) return name;
#ifndef __EMSCRIPTEN__
  std::string dir = testing::TempDir() + "kv-json-locale";
  std::string cmd = "mkdir -p '" + dir + "' && localedef -c -i de_DE -f UTF-8 '" + dir +
                    "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) == 0) {
    setenv("LOCPATH", dir.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return "de_DE.UTF-8";
  }
#endif
  return nullptr;
}

TEST(JsonWriter, NumbersIgnoreTheCLocale) {
  std::string saved = std::setlocale(LC_ALL, nullptr);
  // Some C libraries accept any name and keep the point.
  if (!comma_locale() || std::string(std::localeconv()->decimal_point) != ",") {
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no comma-decimal locale here";
  }
  EXPECT_EQ(json::from_json<double>("1.5").value_or(0.0), 1.5);
  EXPECT_EQ(json::format_number(1.5), "1.5");
  EXPECT_EQ(json::to_json_compact(json::Value(-2.5e-7)), "-2.5e-7");
  EXPECT_EQ(json::from_json<std::string>(R"("a")").value_or(""), "a");
  EXPECT_EQ(json::parse("[1.5,-0.25e1]").value_or(json::Value()),
            json::Value(json::Value::Array{json::Value(1.5), json::Value(-2.5)}));
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(JsonWriter, StringEscapesRoundTrip) {
  const std::pair<std::string, const char*> rows[] = {
      {"plain", R"("plain")"},
      {"quote \" back \\ slash /", R"("quote \" back \\ slash /")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
  };
  for (const auto& [value, text] : rows) {
    EXPECT_EQ(json::to_json_compact(value), text);
    auto back = json::from_json<std::string>(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_EQ(*back, value);
  }
}

TEST(JsonWriter, EverySpecialByteAtEveryPlaceOfAWord) {
  // The writer looks at eight bytes at once: each byte that must be escaped,
  // and bytes that need not be but lie next to one in value (a space, 0x7f,
  // the neighbours of '"' and '\\'), at each place of two words and a bit.
  const std::pair<char, std::string> bytes[] = {
      {'"', "\\\""},   {'\\', "\\\\"},    {'\n', "\\n"},    {'\0', "\\u0000"},
      {'\x1f', "\\u001f"}, {' ', " "},         {'\x7f', "\x7f"}, {'!', "!"},
      {'#', "#"},        {'[', "["},         {']', "]"},
  };
  for (const auto& [byte, escaped] : bytes) {
    for (std::size_t at = 0; at < 17; ++at) {
      std::string value(19, 'k'), want = "\"";
      value[at] = byte;
      for (std::size_t i = 0; i < value.size(); ++i) want += i == at ? escaped : std::string(1, 'k');
      want += '"';
      EXPECT_EQ(json::to_json_compact(value), want) << int(byte) << " at " << at;
      EXPECT_EQ(json::from_json<std::string>(want).value_or("?"), value) << int(byte) << " at " << at;
    }
  }
  // Bytes from 0x80 up are written as they stand (here whole UTF-8 characters).
  const std::string wide = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xbf\"\xc3\xa9" "abc";
  EXPECT_EQ(json::to_json_compact(wide), "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xbf\\\"\xc3\xa9" "abc\"");
  EXPECT_EQ(json::from_json<std::string>(json::to_json_compact(wide)).value_or("?"), wide);
}

TEST(JsonWriter, LongStringsEscapeAcrossBlocks) {
  // Escapes on either side of every 4 KiB boundary, as in a long job text.
  std::string value, want = "\"";
  for (int i = 0; i < 20000; ++i) {
    const bool escaped = i % 4096 == 4095 || i % 4096 == 0 || i % 1000 == 7;
    value += escaped ? '\n' : static_cast<char>('a' + i % 26);
    want += escaped ? std::string("\\n") : std::string(1, static_cast<char>('a' + i % 26));
  }
  want += '"';
  EXPECT_EQ(json::to_json_compact(value), want);
  std::string appended = "x";
  json::append_string(appended, value);
  EXPECT_EQ(appended, "x" + want);
  EXPECT_EQ(json::from_json<std::string>(want).value_or(""), value);
}

TEST(JsonWriter, KeysAreEscapedLikeValues) {
  // Plain short keys take a quicker way than keys that need escaping or are
  // long; all read back as they were, in both layouts.
  const std::string long_key(100, 'k');
  const std::map<std::string, int> value = {
      {"", 1}, {"plain", 2}, {"q\"uote", 3}, {"new\nline", 4}, {long_key, 5}, {long_key + "\\", 6}, {"\xc3\xa9t\xc3\xa9", 7}};
  const std::string compact = json::to_json_compact(value);
  EXPECT_EQ(compact, "{\"\":1,\"" + long_key + "\":5,\"" + long_key + "\\\\\":6,\"new\\nline\":4,\"plain\":2,"
                     "\"q\\\"uote\":3,\"\xc3\xa9t\xc3\xa9\":7}");
  for (const std::string& text : {compact, json::to_json_pretty(value)}) {
    auto back = json::from_json<std::map<std::string, int>>(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_EQ(*back, value);
  }
}

TEST(JsonWriter, PrettyAndCompactLayouts) {
  auto v = json::parse(R"({"a":[],"b":{},"c":[1,{"d":null,"e":[true,"x"]}],"f":-0.0})");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(json::to_json_compact(*v), R"({"a":[],"b":{},"c":[1,{"d":null,"e":[true,"x"]}],"f":-0.0})");
  EXPECT_EQ(json::to_json_pretty(*v),
            "{\n"
            "  \"a\": [],\n"
            "  \"b\": {},\n"
            "  \"c\": [\n"
            "    1,\n"
            "    {\n"
            "      \"d\": null,\n"
            "      \"e\": [\n"
            "        true,\n"
            "        \"x\"\n"
            "      ]\n"
            "    }\n"
            "  ],\n"
            "  \"f\": -0.0\n"
            "}");
  EXPECT_EQ(json::to_json_pretty(json::Value(json::Value::Array{})), "[]");
  EXPECT_EQ(json::to_json_pretty(json::Value("x")), "\"x\"");
}

}  // namespace

namespace {

// A streamed text is the whole text cut into pieces, whatever the piece size:
// long escaped strings, numbers and indents fall across the cuts.
TEST(JsonWriter, StreamedTextEqualsTheWholeText) {
  std::map<std::string, std::vector<std::string>> value;
  for (int i = 0; i < 300; ++i)
    value["k" + std::to_string(i)] = {std::string(static_cast<std::size_t>(i * 37), 'a'),
                                      "tab\there \"quoted\" \x01 " + std::to_string(i)};
  std::vector<double> numbers;
  for (int i = 0; i < 5000; ++i) numbers.push_back(i * 0.1 - 7.25);
  const std::string whole = json::to_json_pretty(value) + json::to_json_pretty(numbers);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
    std::string streamed;
    std::size_t pieces = 0;
    auto sink = [&](std::string_view piece) {
      streamed.append(piece);
      ++pieces;
    };
    json::to_json_pretty_streamed(value, sink, chunk);
    json::to_json_pretty_streamed(numbers, sink, chunk);
    EXPECT_EQ(streamed, whole) << "chunk " << chunk;
    if (chunk <= 4096) EXPECT_GT(pieces, 2u) << "chunk " << chunk;
  }
}

}  // namespace
