// The reader's sentences for records read from text, held inside a tagged
// union, and bound from a key-sorted value: one table per way of reading.
#include "zarvik-core/json/json.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <random>
#include <variant>

namespace conf {

struct Point {
  double x = 0;
  double y = 0;
};

// The channels are eight bits wide, which makes this the record for testing integer ranges; alpha
// alone may be left out and then stays 255.
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Rect {
  Point at;
  double w = 0, h = 0;
};
struct Ellipse {
  Point at;
  double rx = 0, ry = 0;
};
// The 32-bit member tests a second integer width, both directly and inside held content.
struct Polygon {
  Point at;
  std::uint32_t sides = 3;
};
struct Star {
  std::uint32_t points = 5;
  double ratio = 0.5;
};
struct Line {
  Point from, to;
};
struct Arc {
  double start = 0, sweep = 0;
};
struct Spiral {
  double turns = 3;
};
using Primitive = std::variant<Rect, Ellipse, Polygon, Star, Line, Arc, Spiral>;

enum class Units { Mm, Inch };

// Gathers the member kinds that read differently: a nested record, an optional one, an
// enumeration, a fixed-length array and a 64-bit count.
struct Swatch {
  Color fill;
  std::optional<Color> stroke;
  Units units = Units::Mm;
  std::array<double, 2> offset{};
  std::uint64_t count = 0;
};

// A union holding other records, so that the content of the inner ones is
// read from the held value.
struct Placed {
  Primitive shape;
  Point at;
  Units units = Units::Mm;
  std::array<double, 2> offset{};
};
struct Note {
  std::string text;
};
using Item = std::variant<Placed, Note>;

struct Options {
  double scale = 1;
  double tolerance = 0.1;
  Units units = Units::Mm;
  std::optional<double> force;
  std::uint32_t passes = 1;
  std::array<double, 2> offset{};
};

}  // namespace conf

// Turns the member's name into its JSON key, so the two cannot drift apart: KV_FIELD(conf::Point,
// x, json::required) becomes json::field<&conf::Point::x>("x", json::required). The __VA_OPT__
// part adds the comma just when a flag follows.
#define KV_FIELD(T, m, ...) json::field<&T::m>(#m __VA_OPT__(, ) __VA_ARGS__)

template <>
struct json::Codec<conf::Point> : json::Record<conf::Point> {
  static constexpr std::string_view name = "Point";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Point, x, json::required),
                                           KV_FIELD(conf::Point, y, json::required)};
};
template <>
struct json::Codec<conf::Color> : json::Record<conf::Color> {
  static constexpr std::string_view name = "Color";
  // Three required fields come before the optional one, so the array form may stop after three
  // elements.
  static constexpr json::Field fields[] = {KV_FIELD(conf::Color, r, json::required),
                                           KV_FIELD(conf::Color, g, json::required),
                                           KV_FIELD(conf::Color, b, json::required), KV_FIELD(conf::Color, a)};
};
template <>
struct json::Codec<conf::Rect> : json::Record<conf::Rect> {
  static constexpr std::string_view name = "Rect";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Rect, at), KV_FIELD(conf::Rect, w), KV_FIELD(conf::Rect, h)};
};
template <>
struct json::Codec<conf::Ellipse> : json::Record<conf::Ellipse> {
  static constexpr std::string_view name = "Ellipse";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Ellipse, at), KV_FIELD(conf::Ellipse, rx),
                                           KV_FIELD(conf::Ellipse, ry)};
};
template <>
struct json::Codec<conf::Polygon> : json::Record<conf::Polygon> {
  static constexpr std::string_view name = "Polygon";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Polygon, at), KV_FIELD(conf::Polygon, sides)};
};
template <>
struct json::Codec<conf::Star> : json::Record<conf::Star> {
  static constexpr std::string_view name = "Star";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Star, points), KV_FIELD(conf::Star, ratio)};
};
template <>
struct json::Codec<conf::Line> : json::Record<conf::Line> {
  static constexpr std::string_view name = "Line";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Line, from, json::required),
                                           KV_FIELD(conf::Line, to, json::required)};
};
template <>
struct json::Codec<conf::Arc> : json::Record<conf::Arc> {
  static constexpr std::string_view name = "Arc";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Arc, start), KV_FIELD(conf::Arc, sweep)};
};
template <>
struct json::Codec<conf::Spiral> : json::Record<conf::Spiral> {
  static constexpr std::string_view name = "Spiral";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Spiral, turns)};
};
template <>
struct json::Codec<conf::Primitive> : json::Union<conf::Primitive> {
  static constexpr std::string_view name = "Primitive";
  static constexpr std::string_view tag = "kind";
  // The position is the index in the variant and must follow its order: polygon is 2, which the
  // held-content tests use as a numeric tag. The unknown variant sentence names them in this order
  // as well.
  static constexpr std::string_view variants[] = {"rect", "ellipse", "polygon", "star", "line", "arc", "spiral"};
};
template <>
struct json::Codec<conf::Units> : json::Enum<conf::Units> {
  // Several words map to one value, and matching is case-sensitive: "inch" reads while "Inch" is
  // refused.
  static constexpr json::Word<conf::Units> words[] = {{"mm", conf::Units::Mm},          {"millimeter", conf::Units::Mm},
                                                      {"millimeters", conf::Units::Mm}, {"inch", conf::Units::Inch},
                                                      {"in", conf::Units::Inch},        {"inches", conf::Units::Inch}};
  // The order in which the unknown variant sentence lists the words. It differs from the table
  // above, and the expected message for "Inch" depends on it.
  static constexpr std::string_view listed[] = {"millimeter", "millimeters", "mm", "in", "inch", "inches"};
};
template <>
struct json::Codec<conf::Swatch> : json::Record<conf::Swatch> {
  static constexpr std::string_view name = "Swatch";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Swatch, fill, json::required), KV_FIELD(conf::Swatch, stroke),
                                           KV_FIELD(conf::Swatch, units), KV_FIELD(conf::Swatch, offset),
                                           KV_FIELD(conf::Swatch, count)};
};
template <>
struct json::Codec<conf::Placed> : json::Record<conf::Placed> {
  static constexpr std::string_view name = "Placed";
  // The shape is itself a tagged union, so a Placed inside an Item tests one union held within
  // another.
  static constexpr json::Field fields[] = {KV_FIELD(conf::Placed, shape, json::required), KV_FIELD(conf::Placed, at),
                                           KV_FIELD(conf::Placed, units), KV_FIELD(conf::Placed, offset)};
};
template <>
struct json::Codec<conf::Note> : json::Record<conf::Note> {
  static constexpr std::string_view name = "Note";
  static constexpr json::Field fields[] = {KV_FIELD(conf::Note, text, json::required)};
};
template <>
struct json::Codec<conf::Item> : json::Union<conf::Item> {
  static constexpr std::string_view name = "Item";
  // Differs from the "kind" tag of Primitive, so in nested input it is plain which level a tag
  // belongs to.
  static constexpr std::string_view tag = "type";
  static constexpr std::string_view variants[] = {"placed", "note"};
};
template <>
struct json::Codec<conf::Options> : json::Record<conf::Options> {
  static constexpr std::string_view name = "Options";
  // Six optional fields: {} and [2] both read, and an array of seven elements is one too many.
  static constexpr json::Field fields[] = {KV_FIELD(conf::Options, scale),  KV_FIELD(conf::Options, tolerance),
                                           KV_FIELD(conf::Options, units),  KV_FIELD(conf::Options, force),
                                           KV_FIELD(conf::Options, passes), KV_FIELD(conf::Options, offset)};
};

#undef KV_FIELD

namespace conf {

struct Case {
  const char* text;
  const char* message;  // empty: reads
};

// Folds success and failure into one string, so a table needs a single comparison per row and an
// unexpected success shows up as a mismatch with the message.
template <class T>
std::string outcome_of_text(const char* text) {
  auto r = json::from_json<T>(text);
  return r.ok() ? "" : r.message();
}

// Uses EXPECT, so one wrong row does not hide the ones after it, and prints the input text because
// a row has no other name.
template <class T>
void check_text(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(outcome_of_text<T>(c.text), c.message) << c.text;
}

TEST(JsonConformance, RecordsReadFromText) {
  // Positions follow from where the reader notices the fault. In [3,4,5] both fields are filled
  // and the extra element starts at column 6. A missing field shows at the closing brace, column 7
  // of {"x":1}, and a repeated key at the end of its second occurrence.
  check_text<Point>({
      {"[1,2]", ""},
      {R"({"y":2,"x":1,"z":[{"deep":true}]})", ""},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[3,4,5]", "trailing characters at line 1 column 6"},
      {"[1]", "invalid length 1, expected struct Point with 2 elements at line 1 column 3"},
      {"[]", "invalid length 0, expected struct Point with 2 elements at line 1 column 2"},
      {R"({"x":1})", "missing field `y` at line 1 column 7"},
      {R"({"x":1,"x":2})", "duplicate field `x` at line 1 column 10"},
      {R"({"x":null,"y":1})", "invalid type: null, expected f64 at line 1 column 9"},
      {R"({"x":"1","y":1})", "invalid type: string \"1\", expected f64 at line 1 column 8"},
      {"7", "invalid type: integer `7`, expected struct Point at line 1 column 1"},
      {"[1,2] x", "trailing characters at line 1 column 7"},
      {"[1,2]\n \t\r\n", ""},
      {"[1,2,]", "trailing comma at line 1 column 6"},
      {R"({"x":1,"y":2,})", "trailing comma at line 1 column 14"},
  });
  // A number keeps the kind it was written in. 255.0 and 1e0 are floating point and fail by type
  // although their values would fit, and -0 counts as floating point too. 256 and -1 are integers,
  // so they fail by value.
  check_text<Color>({
      {"[1,2,3]", ""},
      {"[1,2,3,4,5]", "trailing characters at line 1 column 10"},
      {"[255.0,0,0]", "invalid type: floating point `255.0`, expected u8 at line 1 column 6"},
      {"[256,0,0]", "invalid value: integer `256`, expected u8 at line 1 column 4"},
      {"[-1,0,0]", "invalid value: integer `-1`, expected u8 at line 1 column 3"},
      {"[-0,0,0]", "invalid type: floating point `-0.0`, expected u8 at line 1 column 3"},
      {"[1e0,0,0]", "invalid type: floating point `1.0`, expected u8 at line 1 column 4"},
      {R"({"r":1,"g":2})", "missing field `b` at line 1 column 13"},
  });
  // 4294967296 is two to the power 32, one more than a u32 can hold, so it is a value fault, while
  // 5.0 is a type fault.
  check_text<Polygon>({
      {R"({"sides":5})", ""},
      {R"({"sides":5.0})", "invalid type: floating point `5.0`, expected u32 at line 1 column 12"},
      {R"({"sides":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
  });
  // An enumeration read straight from text takes a string or an object; a number or null gives the
  // plain "expected value". The largest u64 reads, but one more no longer fits an integer, is
  // taken as floating point and so fails by type, not by range.
  check_text<Swatch>({
      {R"({"fill":[1,2,3],"stroke":null,"units":{"in":null}})", ""},
      {R"({"fill":[1,2,3],"units":"Inch"})",
       "unknown variant `Inch`, expected one of `millimeter`, `millimeters`, `mm`, `in`, `inch`, `inches` at line 1 "
       "column 30"},
      {R"({"fill":[1,2,3],"units":3})", "expected value at line 1 column 25"},
      {R"({"fill":[1,2,3],"units":null})", "expected value at line 1 column 25"},
      {R"({"fill":[1,2,3],"units":{"mm":1}})", "invalid type: integer `1`, expected unit at line 1 column 31"},
      {R"({"fill":[1,2,3],"units":{}})", "expected value at line 1 column 26"},
      {R"({"fill":[1,2,3],"offset":[1,2,3]})", "trailing characters at line 1 column 31"},
      {R"({"fill":[1,2,3],"offset":[1]})", "invalid length 1, expected an array of length 2 at line 1 column 28"},
      {R"({"fill":[1,2,3],"count":18446744073709551615})", ""},
      {R"({"fill":[1,2,3],"count":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 44"},
      {R"({"fill":[1,2,3],"count":1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 27"},
  });
}

TEST(JsonConformance, TaggedUnionsReadFromText) {
  // In array form the tag leads and the fields follow in table order, so ["polygon",[0,0],6] sets
  // at and then sides. A numeric tag is refused here, where the union is read directly from text.
  // An object with no tag fails at its end, since the tag could still have come.
  check_text<Primitive>({
      {R"({"sides":6,"kind":"polygon"})", ""},
      {R"(["polygon",[0,0],6])", ""},
      {R"({"kind":7})", "invalid type: integer `7`, expected variant identifier at line 1 column 9"},
      {R"({"kind":"hexagon"})",
       "unknown variant `hexagon`, expected one of `rect`, `ellipse`, `polygon`, `star`, `line`, `arc`, `spiral` at "
       "line 1 column 17"},
      {R"({"sides":6})", "missing field `kind` at line 1 column 11"},
      {"[]", "missing field `kind` at line 1 column 2"},
      {R"({"kind":"arc","start":1,"x":[1,{"a":}]})", "expected value at line 1 column 37"},
      {R"("rect")", "invalid type: string \"rect\", expected internally tagged enum Primitive at line 1 column 6"},
      {R"({"kind":"rect","kind":"rect"})", "duplicate field `kind` at line 1 column 21"},
      // The variant is read from the held members: its errors come where the union ended.
      {R"({"kind":"polygon","sides":5.0} )",
       "invalid type: floating point `5.0`, expected u32 at line 1 column 30"},
      {R"({"kind":"line","from":[0,0]})", "missing field `to` at line 1 column 28"},
      // Tag first or later, a fault inside reads the same: the held members
      // are parsed whole first, so a later syntax fault wins over an earlier
      // wrong value, and a skipped member is checked as a read one.
      {R"({"sides":5.0,"kind":"polygon"})", "invalid type: floating point `5.0`, expected u32 at line 1 column 30"},
      {R"({"kind":"polygon","sides":5.0,"x":[1,,2]})", "expected value at line 1 column 38"},
      {R"({"sides":5.0,"x":[1,,2],"kind":"polygon"})", "expected value at line 1 column 21"},
      {R"({"kind":"polygon","sides":6,"kind":"star"})", "duplicate field `kind` at line 1 column 34"},
      {"{\"kind\":\"polygon\",\"note\":\"\xff\"}", "invalid unicode code point at line 1 column 28"},
      {"{\"note\":\"\xff\",\"kind\":\"polygon\"}", "invalid unicode code point at line 1 column 11"},
      {R"({"kind":"polygon","x":1e999})", "number out of range at line 1 column 27"},
      {R"({"kind":"polygon","sides":6,"x":[1,{"a":null}]})", ""},
  });
  // Where the tag stands changes nothing in what is read.
  auto first = json::from_json<Primitive>(R"({"kind":"polygon","at":[1,2],"sides":6,"x":{"y":[]}})");
  // Holds the same members as the text above in another order, including an unknown one with
  // nested content.
  auto last = json::from_json<Primitive>(R"({"at":[1,2],"x":{"y":[]},"sides":6,"kind":"polygon"})");
  ASSERT_TRUE(first.ok() && last.ok());
  EXPECT_EQ(json::to_json_compact(*first), json::to_json_compact(*last));
  // The unknown member x is dropped on reading and does not come back when writing.
  EXPECT_EQ(json::to_json_compact(*first), R"({"kind":"polygon","at":{"x":1.0,"y":2.0},"sides":6})");
}

// A union inside another union is read from content kept in memory, and several rules differ from
// direct reading: a tag may be an index, lengths are checked as a whole, and an empty object
// counts as a unit.
TEST(JsonConformance, ContentHeldInsideATaggedUnion) {
  // Index 2 selects polygon. There are seven alternatives, so 7 is out of range and fails by
  // value, while -1 fails by type. An overlong array reports its full length here, where direct
  // reading reports trailing characters at the first extra element. Positions point at the end of
  // the outer object, as in column 36 for the tag 7.
  check_text<Item>({
      {R"({"shape":{"kind":2,"sides":5},"type":"placed"})", ""},
      {R"({"type":"placed","shape":{"kind":7}})",
       "invalid value: integer `7`, expected variant index 0 <= i < 7 at line 1 column 36"},
      {R"({"type":"placed","shape":{"kind":-1}})",
       "invalid type: integer `-1`, expected variant identifier at line 1 column 37"},
      {R"({"type":"placed","shape":["arc"],"at":[3,4,5]})",
       "invalid length 3, expected 2 elements in sequence at line 1 column 46"},
      {R"({"type":"placed","shape":["arc"],"offset":[1,2,3]})",
       "invalid length 3, expected 2 elements in sequence at line 1 column 50"},
      {R"({"type":"placed","shape":["spiral",1,2]})",
       "invalid length 2, expected 1 element in sequence at line 1 column 40"},
      {R"({"type":"placed","shape":["arc"],"units":{"in":{}}})", ""},
      {R"({"type":"placed","shape":["arc"],"units":7})",
       "invalid type: integer `7`, expected string or map at line 1 column 43"},
      {R"({"type":"placed","shape":["arc"],"units":{}})",
       "invalid value: map, expected map with a single key at line 1 column 44"},
      {R"({"type":"placed","shape":["arc"],"units":{"mm":null,"in":null}})",
       "invalid value: map, expected map with a single key at line 1 column 63"},
      {R"({"type":"placed","shape":["arc"],"units":{"mm":1}})",
       "invalid type: integer `1`, expected unit at line 1 column 50"},
      {R"({"type":"placed","shape":"arc"})",
       "invalid type: string \"arc\", expected internally tagged enum Primitive at line 1 column 31"},
      {R"({"type":"placed","shape":["arc"],"shape":["arc"]})", "duplicate field `shape` at line 1 column 49"},
      {R"(["note"])", "invalid length 0, expected struct Note with 1 element at line 1 column 8"},
      {R"({"type":"note"})", "missing field `text` at line 1 column 15"},
      // The held rules also hold when the outer tag comes first.
      {R"({"type":"placed","shape":{"kind":"polygon","sides":5},"units":{"in":{}}})", ""},
      {R"({"type":"placed","shape":{"kind":2,"sides":5}})", ""},
      {R"({"type":"placed","shape":{"kind":"polygon","sides":5.5}})",
       "invalid type: floating point `5.5`, expected u32 at line 1 column 56"},
      {R"({"type":"note","text":"a","type":"note"})", "duplicate field `type` at line 1 column 32"},
  });
  // The enclosing record's end gives the position.
  auto r = json::from_json<std::vector<Item>>(R"([{"type":"note","text":1} , {"type":"note"}])");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "invalid type: integer `1`, expected a string at line 1 column 28");
}

TEST(JsonConformance, NestingLimit) {
  // Builds balanced brackets: nested(3) gives [[[]]].
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(json::parse(nested(128)).ok());
  // The limit is 128 open levels, and the error stands at the bracket that exceeds it, here the
  // 129th character.
  auto deep = json::parse(nested(129));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.message(), "recursion limit exceeded at line 1 column 129");
  // Skipped keys and a tagged union's held members count the same way.
  std::string skipped = R"({"x":1,"y":2,"z":)" + nested(127) + "}";
  // The enclosing object takes one level itself, so 127 arrays inside it reach exactly 128.
  EXPECT_TRUE(json::from_json<Point>(skipped).ok());
  skipped = R"({"x":1,"y":2,"z":)" + nested(128) + "}";
  // The text before the brackets is 17 characters long and the 128th bracket is one level too
  // deep, so the column is 17 + 128 = 145.
  EXPECT_EQ(outcome_of_text<Point>(skipped.c_str()), "recursion limit exceeded at line 1 column 145");
  std::string held = R"({"kind":"arc","x":)" + nested(127) + "}";
  EXPECT_TRUE(json::from_json<Primitive>(held).ok());
  held = R"({"kind":"arc","x":)" + nested(128) + "}";
  // Here 18 characters come before the brackets, which gives 18 + 128 = 146.
  EXPECT_EQ(outcome_of_text<Primitive>(held.c_str()), "recursion limit exceeded at line 1 column 146");
}

// Command arguments: keys in ascending byte order, no positions.
TEST(JsonConformance, KeySortedValues) {
  // Where two members are wrong, the one with the smaller key is reported: scale before tolerance,
  // and passes before scale. Unknown keys are skipped whatever they hold. Unlike content held
  // inside a union, an empty object is not accepted as a unit here, so {"mm":{}} fails.
  const std::vector<Case> cases = {
      {"{}", ""},
      {R"({"tolerance":"x","scale":null})", "invalid type: null, expected f64"},
      {R"({"force":null,"passes":0})", ""},
      {R"({"passes":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"passes":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"units":"inches"})", ""},
      {R"({"units":{"mm":null}})", ""},
      {R"({"units":{"mm":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"units":{"mm":{}}})", "invalid type: map, expected unit"},
      {R"({"units":{}})", "invalid value: map, expected map with a single key"},
      {R"({"units":3})", "invalid type: integer `3`, expected string or map"},
      {R"({"offset":[1]})", "invalid length 1, expected an array of length 2"},
      {R"({"offset":[1,2,3]})", "invalid length 3, expected fewer elements in array"},
      {"[1,2,\"mm\",null,1,[0,0],7]", "invalid length 7, expected fewer elements in array"},
      {"[2]", ""},
      {R"({"zzz":{"bad":"anything"},"scale":"a","passes":true})",
       "invalid type: boolean `true`, expected u32"},
      {"null", "invalid type: null, expected struct Options"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    // The texts are valid JSON, so the sentences compared below come from binding the value and
    // not from parsing.
    ASSERT_TRUE(v.ok()) << c.text;
    auto r = json::from_value<Options>(*v);
    EXPECT_EQ(r.ok() ? "" : r.message(), c.message) << c.text;
  }
  // The last of equal keys wins.
  auto v = json::parse(R"({"scale":"bad","scale":2})");
  ASSERT_TRUE(v.ok());
  auto r = json::from_value<Options>(*v);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->scale, 2.0);
}

TEST(JsonConformance, KeySortedTaggedUnionsTakeNamesOnly) {
  // The outer tag is a name and the inner one an index. The inner union is read from held content,
  // so 1 is taken as ellipse.
  auto v = json::parse(R"({"type":"placed","shape":{"kind":1}})");
  ASSERT_TRUE(v.ok());
  auto r = json::from_value<Item>(*v);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(std::get<Placed>(*r).shape.index(), 1u);

  // The outer union is read directly from the value, and there an index is refused even though 0
  // would be in range for two alternatives.
  v = json::parse(R"({"type":0})");
  ASSERT_TRUE(v.ok());
  r = json::from_value<Item>(*v);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "invalid type: integer `0`, expected variant identifier");
}

// Damaged texts: every outcome is a record that writes back to itself, or
// one sentence with a position; the key scan agrees with a full read.
TEST(JsonConformance, DamagedTextsFailCleanly) {
  // Packs many forms into one text, so damage can hit any of them: both alternatives of the outer
  // union, object and array form, a nested union, fractions, an exponent, escapes and a null
  // optional.
  const std::string good =
      R"({"list":[{"type":"placed","shape":{"kind":"polygon","at":[1.5,-2],"sides":6},"units":"in",)"
      R"("offset":[0.25,1e3]},{"type":"note","text":"a\"b\u00e9"},["note","x"]],"sheets":null})";
  // Mixes JSON punctuation, digits and letters of the literals, which often leave the text nearly
  // valid, with a control character and a byte that is never valid in UTF-8.
  const std::string alphabet = "{}[],:\"\\0123456789.eE-+ ntfalsru\n\x01\xff";
  using Doc = std::map<std::string, std::optional<std::vector<Item>>>;
  // If the undamaged text did not read, the loop would test little beyond errors, so this is
  // settled first.
  ASSERT_TRUE(json::from_json<Doc>(good).ok()) << json::from_json<Doc>(good).message();
  // The output of mt19937 for a given seed is fixed by the C++ standard, so a failing text comes
  // up again on the next run.
  std::mt19937 rng(3);
  int read_ok = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = good;
    // One text in ten is cut short, to anything from nothing to one byte less than the whole. The
    // others keep their length and get one to three bytes overwritten.
    if (i % 10 == 0) {
      text.resize(rng() % text.size());
    } else {
      // A replacement may hit the same place twice or put back the byte that was there, so some
      // texts stay intact.
      for (unsigned k = 0, n = 1 + rng() % 3; k < n; ++k) text[rng() % text.size()] = alphabet[rng() % alphabet.size()];
    }
    auto parsed = json::parse(text);
    // For text that does not parse the answer must be false, even if the key stands before the
    // damage, so the scan cannot stop as soon as it has found the key.
    const bool has_key = parsed.ok() && parsed->is_object() && parsed->find("sheets");
    EXPECT_EQ(json::root_has_key(text, "sheets"), has_key) << text;
    auto check_message = [&](const kv::Error& e) {
      // Searches from the back because a message can quote words from the input; the position is
      // what comes last.
      auto at = e.message.rfind(" at line ");
      ASSERT_NE(at, std::string::npos) << e.message;
      EXPECT_NE(e.message.find(" column ", at), std::string::npos) << e.message;
    };
    if (!parsed.ok()) check_message(parsed.error());
    // Text that parses can still fail here, for example through a wrong type or an unknown
    // variant, so this error is checked separately from the parser's.
    auto items = json::from_json<Doc>(text);
    if (!items.ok()) {
      check_message(items.error());
      continue;
    }
    ++read_ok;
    // The comparison is between two written texts and not with the input, which may hold spaces,
    // array forms or number spellings that the writer does not reproduce.
    std::string written = json::to_json_compact(*items);
    auto again = json::from_json<Doc>(written);
    ASSERT_TRUE(again.ok()) << written << ": " << again.message();
    EXPECT_EQ(json::to_json_compact(*again), written);
  }
  // Makes sure that the round trip above ran at least once and the loop did not just collect
  // errors.
  EXPECT_GT(read_ok, 0);
}

}  // namespace conf
