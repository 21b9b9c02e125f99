/*
 * Checks that a Boxed value behaves like an optional that owns its contents: copies are
 * independent, equality looks at the values, and assignment, emptying and moving act as they do
 * for std::optional. The tests use a vector of strings, so a shallow copy would show up as shared
 * contents.
 */
#include "zarvik-core/base/boxed.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Box = kv::Boxed<std::vector<std::string>>;

// Copies are deep: changing one side never shows in the other, whichever
// way the copy was made (a copy of a boxed value into an empty box, over a
// full one, from an optional).
TEST(Boxed, CopiesAreIndependent) {
  const std::vector<std::string> words{"a", "long enough to live on the heap"};
  struct Case {
    const char* how;
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can run
    // them all.
    Box (*copy)(const Box&);
  };
  const Case cases[] = {
      {"constructed", [](const Box& b) { return Box(b); }},
      {"assigned over an empty box", [](const Box& b) {
         Box out;
         out = b;
         return out;
       }},
      {"assigned over a full box", [](const Box& b) {
         Box out(std::vector<std::string>{"x", "y", "z"});
         out = b;
         return out;
       }},
      {"through an optional", [](const Box& b) { return Box(b.optional()); }},
  };
  for (const Case& c : cases) {
    Box original(words);
    Box copy = c.copy(original);
    ASSERT_TRUE(copy.has_value()) << c.how;
    EXPECT_EQ(*copy, words) << c.how;
    // Equal contents at different addresses show that the copy has storage of its own.
    EXPECT_NE(copy.get(), original.get()) << c.how;
    copy->push_back("more");
    EXPECT_EQ(*original, words) << c.how;
    // Emptying the original must leave the copy whole: the two words plus "more" make three.
    original.reset();
    EXPECT_EQ(copy->size(), 3u) << c.how;
  }
}

TEST(Boxed, EqualityComparesValues) {
  struct Case {
    Box a, b;
    bool equal;
  };
  const std::vector<std::string> one{"one"}, two{"two"};
  const Case cases[] = {
      {Box(), Box(), true},
      {Box(one), Box(), false},
      {Box(), Box(one), false},
      {Box(one), Box(one), true},
      {Box(one), Box(two), false},
      {Box(std::optional<std::vector<std::string>>()), Box(std::nullopt), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal);
    // Compared both ways round, so an operator that looks at just one side for emptiness is
    // caught.
    EXPECT_EQ(c.b == c.a, c.equal);
  }
  EXPECT_TRUE(Box() == std::nullopt);
  EXPECT_TRUE(Box(one) == one);
  EXPECT_FALSE(Box() == one);
}

TEST(Boxed, AssignsLikeAnOptional) {
  Box b;
  b = std::vector<std::string>{"x"};
  EXPECT_EQ(b.value_or(std::vector<std::string>{}), std::vector<std::string>{"x"});
  b = std::optional<std::vector<std::string>>();
  EXPECT_FALSE(b);
  EXPECT_EQ(b.value_or(std::vector<std::string>{"fallback"}), std::vector<std::string>{"fallback"});
  // The arguments go to the vector's constructor as a count and a value, giving two strings "y".
  b.emplace(2, "y");
  EXPECT_EQ(b->size(), 2u);
  b = std::nullopt;
  EXPECT_FALSE(b.has_value());
  Box moved_from(std::vector<std::string>{"z"});
  Box moved(std::move(moved_from));
  EXPECT_EQ(*moved, std::vector<std::string>{"z"});
}

}  // namespace
