// How records, enumerations and tagged unions are declared, and how the
// three ways of reading them behave.
#include "zarvik-core/json/json.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace demo {

enum class Cap { Butt, Round, Square };

struct Point {
  double x = 0;
  double y = 0;
};

// Just the name is required by the codec below; the other members have defaults that the tests can
// observe when a key is absent.
struct Style {
  std::string name;
  Cap cap = Cap::Butt;
  double width = 1.0;
  std::optional<double> leading;
  std::vector<Point> points;
  std::vector<std::string> tags;
};

struct Circle {
  Point center;
  double r = 1;
};

// Has no members, so as a union alternative it consists of its tag alone.
struct Dot {};

// A hand-made codec: a percentage written as a number, refused above 100.
struct Percent {
  double value = 0;
};

struct Seeded {
  std::uint32_t seed = 0;
  double spread = 0.5;
};
struct Fill {
  double angle = 0;
  // The seed of 1 differs on purpose from Seeded's own default of 0, so a test can tell whose
  // default was used.
  Seeded pattern = Seeded{1, 0.5};
};

using Shape = std::variant<Circle, Dot>;

}  // namespace demo

template <>
struct json::Codec<demo::Cap> : json::Enum<demo::Cap> {
  // Serves both directions: "round" reads as Cap::Round, and Cap::Round is written as "round".
  static constexpr json::Word<demo::Cap> words[] = {
      {"butt", demo::Cap::Butt}, {"round", demo::Cap::Round}, {"square", demo::Cap::Square}};
};

template <>
struct json::Codec<demo::Point> : json::Record<demo::Point> {
  static constexpr std::string_view name = "Point";
  // The table order is also the position in array form, so [1,2] reads as x 1 and y 2.
  static constexpr json::Field fields[] = {json::field<&demo::Point::x>("x", json::required),
                                           json::field<&demo::Point::y>("y", json::required)};
};

template <>
struct json::Codec<demo::Style> : json::Record<demo::Style> {
  static constexpr std::string_view name = "Style";
  // The order sets both the order of keys in written text and the positions in array form. Tags
  // vanish from the output when empty, while an empty points list is written as [].
  static constexpr json::Field fields[] = {
      json::field<&demo::Style::name>("name", json::required),
      json::field<&demo::Style::cap>("cap"),
      json::field<&demo::Style::width>("width"),
      json::field<&demo::Style::leading>("leading"),
      json::field<&demo::Style::points>("points"),
      json::field<&demo::Style::tags>("tags", json::omit_empty),
  };
};

template <>
struct json::Codec<demo::Circle> : json::Record<demo::Circle> {
  static constexpr std::string_view name = "Circle";
  static constexpr json::Field fields[] = {json::field<&demo::Circle::center>("center", json::required),
                                           json::field<&demo::Circle::r>("r")};
};

template <>
struct json::Codec<demo::Dot> : json::Record<demo::Dot> {
  static constexpr std::string_view name = "Dot";
  // An empty span stands in for the usual array, since C++ has no arrays of length zero.
  static constexpr std::span<const json::Field> fields{};
};

template <>
struct json::Codec<demo::Percent> {
  // A value that is not a number fails in the first check with the wording given there, before the
  // limit is tested.
  static kv::Status read(json::Input& in, demo::Percent& out) {
    KV_CHECK(in.number(out.value, "a percentage"));
    // The limit itself passes: 100 is accepted and 150 is not. The locate call adds the line and
    // column when the input is text; for a value already parsed the sentence stays without them.
    if (out.value > 100) return in.locate(json::invalid_value(json::describe_float(out.value), "at most 100"));
    return {};
  }
  static void write(json::Writer& w, const demo::Percent& p) { w.number(p.value); }
};

template <>
struct json::Codec<demo::Seeded> : json::Record<demo::Seeded> {
  static constexpr std::string_view name = "Seeded";
  static constexpr json::Field fields[] = {json::field<&demo::Seeded::seed>("seed"),
                                           json::field<&demo::Seeded::spread>("spread")};
};

template <>
struct json::Codec<demo::Fill> : json::Record<demo::Fill> {
  static constexpr std::string_view name = "Fill";
  // Neither field is required, which is what lets {} and [] read as a Fill at all.
  static constexpr json::Field fields[] = {json::field<&demo::Fill::angle>("angle"),
                                           json::field<&demo::Fill::pattern>("pattern")};
};

template <>
struct json::Codec<demo::Shape> : json::Union<demo::Shape> {
  static constexpr std::string_view name = "Shape";
  static constexpr std::string_view tag = "kind";
  // Names pair with the alternatives of Shape by position, circle with index 0 and dot with index
  // 1, so the two lists must be changed together.
  static constexpr std::string_view variants[] = {"circle", "dot"};
};

namespace {

using demo::Cap;
using demo::Shape;
using demo::Style;

TEST(JsonBinding, RecordWithDefaultsOptionalAndForeignKeys) {
  // The unknown key is skipped with its nested content, and a null for an optional member reads as
  // absent.
  auto s = json::from_json<Style>(R"({"name":"a","extra":{"deep":[1,{"x":null}]},"leading":null})");
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(s->name, "a");
  EXPECT_EQ(s->cap, Cap::Butt);
  EXPECT_EQ(s->width, 1.0);
  EXPECT_FALSE(s->leading);

  // An enumeration may also be written as an object with its word as the single key and null as
  // the value. The two points show that array and object form can mix in one list and that key
  // order is free.
  s = json::from_json<Style>(R"({"name":"b","cap":{"round":null},"leading":2,"points":[[1,2],{"y":4,"x":3}]})");
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(s->cap, Cap::Round);
  EXPECT_EQ(s->leading, 2.0);
  ASSERT_EQ(s->points.size(), 2u);
  EXPECT_EQ(s->points[1].x, 3.0);
  EXPECT_EQ(s->points[1].y, 4.0);
}

TEST(JsonBinding, ArrayFormStopsBeforeDefaultedFields) {
  // The array ends after two of six fields; that is allowed because the remaining ones have
  // defaults.
  auto s = json::from_json<Style>(R"(["c","square"])");
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(s->name, "c");
  EXPECT_EQ(s->cap, Cap::Square);
  EXPECT_EQ(s->width, 1.0);
}

// An absent nested record keeps the parent's default for it; a present one
// starts from its own type's defaults.
TEST(JsonBinding, AbsentAndPresentNestedRecordDefaults) {
  // [0] fills the angle and leaves the pattern absent, so Fill's seed of 1 stays. An empty pattern
  // object or array is present, so Seeded's own 0 applies, and [7] sets the seed by position.
  const std::pair<const char*, std::uint32_t> rows[] = {
      {"{}", 1}, {"[]", 1}, {"[0]", 1}, {R"({"pattern":{}})", 0}, {R"({"pattern":{"spread":1}})", 0},
      {R"({"pattern":[]})", 0}, {R"({"pattern":[7]})", 7},
  };
  for (const auto& [text, seed] : rows) {
    auto f = json::from_json<demo::Fill>(text);
    ASSERT_TRUE(f.ok()) << text << ": " << f.message();
    EXPECT_EQ(f->pattern.seed, seed) << text;
  }
}

// An unset optional is written as null, whereas the empty tags list is dropped because of its
// omit_empty flag.
TEST(JsonBinding, WriterKeepsFieldOrderAndOmitsEmpty) {
  Style s;
  s.name = "n";
  s.cap = Cap::Round;
  s.points = {{1, 2}};
  EXPECT_EQ(json::to_json_compact(s),
            R"({"name":"n","cap":"round","width":1.0,"leading":null,"points":[{"x":1.0,"y":2.0}]})");
  s.tags = {"t"};
  // Clearing the points while tags has an entry swaps the two cases: the empty list stays visible
  // as [] and tags now appears.
  s.points.clear();
  EXPECT_EQ(json::to_json_pretty(s),
            "{\n  \"name\": \"n\",\n  \"cap\": \"round\",\n  \"width\": 1.0,\n  \"leading\": null,\n"
            "  \"points\": [],\n  \"tags\": [\n    \"t\"\n  ]\n}");
}

// JSON has no spelling for infinity or NaN. The width comes out as 1.0 and x as 0.0, the defaults
// of those members, and the optional comes out as null.
TEST(JsonBinding, NonFiniteNumbersAreNeverWritten) {
  Style s;
  s.width = std::numeric_limits<double>::infinity();
  s.leading = std::nan("");
  s.points = {{std::nan(""), 2}};
  EXPECT_EQ(json::to_json_compact(s),
            R"({"name":"","cap":"butt","width":1.0,"leading":null,"points":[{"x":0.0,"y":2.0}]})");
}

TEST(JsonBinding, TaggedUnionWithTagAnywhere) {
  // The tag comes last, so the members before it have to be kept until the alternative is known.
  auto a = json::from_json<Shape>(R"({"r":3,"center":[1,2],"kind":"circle"})");
  ASSERT_TRUE(a.ok()) << a.message();
  ASSERT_EQ(a->index(), 0u);
  EXPECT_EQ(std::get<0>(*a).r, 3.0);
  EXPECT_EQ(std::get<0>(*a).center.y, 2.0);

  // In array form the tag is the first element and the fields would follow it; Dot has none.
  auto b = json::from_json<Shape>(R"(["dot"])");
  ASSERT_TRUE(b.ok()) << b.message();
  EXPECT_EQ(b->index(), 1u);

  // Written text puts the tag first wherever it stood in the input.
  EXPECT_EQ(json::to_json_compact(*a), R"({"kind":"circle","center":{"x":1.0,"y":2.0},"r":3.0})");
  EXPECT_EQ(json::to_json_compact(Shape(demo::Dot{})), R"({"kind":"dot"})");
}

TEST(JsonBinding, HandMadeCodecErrorsCarryTheirPosition) {
  using List = std::vector<demo::Percent>;
  // A failed read would fall back to an empty list and print [], so this one comparison also
  // proves that the read succeeded.
  EXPECT_EQ(json::to_json_compact(json::from_json<List>("[5, 50]").value_or(List{})), "[5.0,50.0]");
  // Column 7 is the last digit of 150, so the position marks the end of the offending number.
  EXPECT_EQ(json::from_json<List>("[5, 150, 1]").message(),
            "invalid value: floating point `150.0`, expected at most 100 at line 1 column 7");
  EXPECT_EQ(json::from_json<List>("[true]").message(),
            "invalid type: boolean `true`, expected a percentage at line 1 column 5");
  // The same fault met in an already parsed value has no text behind it, so the sentence ends
  // without a position.
  auto v = json::parse("[150]");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(json::from_value<List>(*v).message(), "invalid value: floating point `150.0`, expected at most 100");
  EXPECT_EQ(json::from_buffered<List>(*v).message(), "invalid value: floating point `150.0`, expected at most 100");
}

TEST(JsonBinding, RecordsThroughAValue) {
  Style s;
  s.name = "v";
  s.points = {{1, -2}};
  json::Value v = json::to_value(s);
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v.find("points")->as_array()[0].find("y")->as_double(), -2.0);
  auto back = json::from_value<Style>(v);
  ASSERT_TRUE(back.ok()) << back.message();
  // Style has no equality operator, so the written texts are compared instead.
  EXPECT_EQ(json::to_json_compact(*back), json::to_json_compact(s));
}

TEST(JsonBinding, KeySortedValueReportsTheFirstKeyInByteOrder) {
  // Both members are wrong. The parsed value holds its keys sorted, so name is met before width
  // although it comes second in the text.
  auto v = json::parse(R"({"width":"x","name":null})");
  ASSERT_TRUE(v.ok());
  auto s = json::from_value<Style>(*v);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "invalid type: null, expected a string");
}

TEST(JsonBinding, MapsOfFreeKeys) {
  using Map = std::map<std::string, std::string>;
  // A repeated key is accepted in a free map and the later value wins; records read from text
  // refuse it. The output is sorted because std::map is.
  auto m = json::from_json<Map>(R"({"b":"2","a":"1","b":"3"})");
  ASSERT_TRUE(m.ok()) << m.message();
  EXPECT_EQ(*m, (Map{{"a", "1"}, {"b", "3"}}));
  EXPECT_EQ(json::to_json_compact(*m), R"({"a":"1","b":"3"})");
  EXPECT_EQ(json::from_json<Map>(R"({"a":1})").message(), "invalid type: integer `1`, expected a string at line 1 column 6");
  // Column 0 shows that the wrong kind of value is reported before its opening bracket is
  // consumed.
  EXPECT_EQ(json::from_json<Map>("[]").message(), "invalid type: sequence, expected a map at line 1 column 0");
  auto v = json::parse(R"({"z":"1","a":2})");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(json::from_value<Map>(*v).message(), "invalid type: integer `2`, expected a string");
}

}  // namespace
