/*
 * Checks json::split_array, which cuts the text of a JSON array into smaller arrays joined by
 * newlines. A table fixes the exact output for small edge cases. A generated array of 500 objects
 * is then split, each line is parsed on its own, and the collected elements must serialize back to
 * the uncut text.
 */
#include "zarvik-core/json/json_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zarvik-core/json/json.h"

namespace {

struct Row {
  const char* what;
  std::string text;
  // Brackets come on top of this count: with 4, the three bytes of 1,2 fit but the five of 1,2,3
  // do not, so [1,2,3,4] becomes [1,2] and [3,4].
  std::size_t piece_bytes;
  std::string expected;
};

TEST(JsonPieces, CutsOnlyBetweenTopLevelElements) {
  const std::vector<Row> rows = {
      {"short enough", "[1,2,3]", 64, "[1,2,3]"},
      {"not an array", R"({"a":[1,2,3,4,5]})", 4, R"({"a":[1,2,3,4,5]})"},
      {"empty array", "[]", 0, "[]"},
      {"numbers", "[1,2,3,4]", 4, "[1,2]\n[3,4]"},
      {"commas and brackets inside strings",
       R"(["a,b","c\"],[d","e\\",{"k":[1,2]},"f"])", 8,
       "[\"a,b\"]\n[\"c\\\"],[d\"]\n[\"e\\\\\"]\n[{\"k\":[1,2]}]\n[\"f\"]"},
      {"an element longer than a piece stands alone", R"([1,"xxxxxxxxxx",2,3])", 4,
       "[1]\n[\"xxxxxxxxxx\"]\n[2,3]"},
      {"nested arrays stay whole", "[[1,2,3,4,5,6],[7]]", 4, "[[1,2,3,4,5,6]]\n[[7]]"},
      {"an unclosed string is left alone", R"(["abc,"def"])", 2, R"(["abc,"def"])"},
      {"unbalanced text is left alone", "[[1,2,3]", 2, "[[1,2,3]"},
  };
  for (const auto& row : rows) EXPECT_EQ(json::split_array(row.text, row.piece_bytes), row.expected) << row.what;
}

TEST(JsonPieces, PiecesHoldEveryElementInOrderAndStayWithinTheirRoom) {
  std::vector<json::Value> elements;
  for (int i = 0; i < 500; ++i) {
    auto v = json::parse("{\"id\":" + std::to_string(i) + ",\"name\":\"Étiquette ✂ " + std::string(i % 37, ',') +
                         "\\\"]\\n[\",\"d\":[" + std::to_string(i * 0.5) + ",[]]}");
    ASSERT_TRUE(v.ok()) << v.message();
    elements.push_back(std::move(v).value());
  }
  const std::string whole = json::to_json_compact(elements);
  const std::size_t room = 1000;
  const std::string pieces = json::split_array(whole, room);

  std::vector<json::Value> back;
  std::size_t count = 0;
  // With <=, a stray newline at the end would yield an empty last piece, which fails to parse.
  for (std::size_t from = 0; from <= pieces.size();) {
    // Newlines inside the names are written as escapes, so a raw one can only be a cut.
    std::size_t end = pieces.find('\n', from);
    if (end == std::string::npos) end = pieces.size();
    const std::string_view piece(pieces.data() + from, end - from);
    // The two extra bytes are the piece's own brackets.
    EXPECT_LE(piece.size(), room + 2);
    auto part = json::from_json<std::vector<json::Value>>(piece);
    ASSERT_TRUE(part.ok()) << part.message();
    for (auto& v : part.value()) back.push_back(std::move(v));
    ++count;
    from = end + 1;
  }
  EXPECT_GT(count, whole.size() / room);
  EXPECT_EQ(json::to_json_compact(back), whole);
}

}  // namespace
