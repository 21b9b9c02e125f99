// The text scanner: syntax messages with their positions, numbers, strings.
#include "zarvik-core/json/json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Case {
  std::string text;
  const char* message;
};

TEST(JsonReader, SyntaxMessagesAndPositions) {
  const std::vector<Case> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[}", "expected value at line 1 column 2"},
      {"x", "expected value at line 1 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"fals3", "expected ident at line 1 column 5"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.a", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 7"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 3"},
      {"[\n1,\n2 x]", "expected `,` or `]` at line 3 column 3"},
      {"{\"a\":\n\n  }", "expected value at line 3 column 3"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    // Stops here if the text was accepted, since there is then no error message to compare.
    ASSERT_FALSE(v.ok()) << c.text;
    EXPECT_EQ(v.message(), c.message) << c.text;
  }
}

// The spelling decides the type, not the value: plain digits give Uint, a leading minus gives Int,
// and a fraction or exponent gives Float even for a whole number such as 5e0. Integers beyond 64
// bits fall back to Float, so 18446744073709551615 is Uint and the next number up is not. -0 is
// Float because an integer would lose the sign. Underflow is accepted as zero, while the
// overflowing 1e400 is an error in the table above.
TEST(JsonReader, IntegersStayApartFromFloats) {
  struct Row {
    const char* text;
    json::Value::Type type;
    double value;
  };
  const Row rows[] = {
      {"5", json::Value::Type::Uint, 5},
      {"-5", json::Value::Type::Int, -5},
      {"5.0", json::Value::Type::Float, 5},
      {"5e0", json::Value::Type::Float, 5},
      {"18446744073709551615", json::Value::Type::Uint, 18446744073709551615.0},
      {"18446744073709551616", json::Value::Type::Float, 18446744073709551616.0},
      {"-9223372036854775808", json::Value::Type::Int, -9223372036854775808.0},
      {"-9223372036854775809", json::Value::Type::Float, -9223372036854775809.0},
      {"-0", json::Value::Type::Float, -0.0},
      {"-0.0", json::Value::Type::Float, -0.0},
      {"1e-400", json::Value::Type::Float, 0.0},
      {"0.1", json::Value::Type::Float, 0.1},
  };
  for (const auto& r : rows) {
    auto v = json::parse(r.text);
    ASSERT_TRUE(v.ok()) << r.text << ": " << v.message();
    // The type check carries the 64-bit edges: 18446744073709551615 and 18446744073709551616 round
    // to the same double, so the value check below cannot tell them apart.
    EXPECT_EQ(v->type(), r.type) << r.text;
    EXPECT_EQ(v->as_double(), r.value) << r.text;
  }
  // -0.0 == 0.0 holds, so the comparison in the loop would miss a lost sign.
  EXPECT_TRUE(std::signbit(json::parse("-0.0")->as_double()));
  EXPECT_EQ(json::parse("-9223372036854775808")->as_int(), INT64_MIN);
}

// Escapes decode to UTF-8 bytes. A surrogate pair joins into one character: d83d and de00 give
// 0x10000 + 0x3d * 0x400 + 0x200 = 0x1f600, written as four bytes rather than two three-byte
// halves.
TEST(JsonReader, StringsDecodeEscapes) {
  const std::pair<const char*, std::string> rows[] = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u20AC")", "\xc3\xa9\xe2\x82\xac"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {"\"\xc3\xa9 raw\"", "\xc3\xa9 raw"},
      {R"("\u0000")", std::string(1, '\0')},
  };
  for (const auto& [text, want] : rows) {
    auto v = json::parse(text);
    ASSERT_TRUE(v.ok()) << text << ": " << v.message();
    EXPECT_EQ(v->as_string(), want) << text;
  }
}

TEST(JsonReader, ObjectsKeepOrderAndDuplicates) {
  auto v = json::parse(R"({"b":1,"a":[true,null],"b":2})");
  ASSERT_TRUE(v.ok());
  // Both "b" entries are kept, in text order; the size is asserted first because the next line
  // indexes into the list.
  ASSERT_EQ(v->as_object().size(), 3u);
  EXPECT_EQ(v->as_object()[0].key, "b");
  // With duplicate keys, find returns the last one, here 2 and not 1.
  EXPECT_EQ(v->find("b")->as_uint(), 2u);
  EXPECT_TRUE(v->find("a")->as_array()[1].is_null());
  EXPECT_EQ(v->find("c"), nullptr);
}

// The key counts only in the root object, whatever its value, null included. Finding it is not
// enough: the rest of the text must also be valid, so trailing characters or a broken value after
// the key give false.
TEST(JsonReader, RootKeyScan) {
  const std::pair<const char*, bool> rows[] = {
      {R"({"sheets":[]})", true},
      {R"({"a":{"sheets":1},"sheets":null} )", true},
      {R"({"a":{"sheets":1}})", false},
      {R"([{"sheets":1}])", false},
      {R"({"sheets":[]} x)", false},
      {R"({"sheets":[})", false},
      {"", false},
      {"not json", false},
  };
  for (const auto& [text, want] : rows) EXPECT_EQ(json::root_has_key(text, "sheets"), want) << text;
  // The nesting limit counts as in a full read: the root is level one.
  std::string ok = R"({"sheets":)" + std::string(127, '[') + std::string(127, ']') + "}";
  // Together with the root object, ok reaches level 128, the deepest accepted, and deep reaches
  // 129. Each text goes through both parse and root_has_key, so a limit changed in only one of
  // them fails here.
  std::string deep = R"({"sheets":)" + std::string(128, '[') + std::string(128, ']') + "}";
  EXPECT_TRUE(json::parse(ok).ok());
  EXPECT_TRUE(json::root_has_key(ok, "sheets"));
  EXPECT_FALSE(json::parse(deep).ok());
  EXPECT_FALSE(json::root_has_key(deep, "sheets"));
}

}  // namespace
