/*
 * Checks a store that keeps byte answers under one-time tokens until they are fetched. Storing
 * returns the token and is also the moment when older entries are dropped, by age or by total
 * size; taking an answer removes it and frees its bytes. The expiry test moves a fake clock by
 * hand, so no test has to wait.
 */
#include "app/commands/byte_store.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using byte_store::ByteStore;
using byte_store::Clock;
using byte_store::Limits;
using namespace std::chrono_literals;

// A store on a hand-moved clock with counted tokens.
struct Fixture {
  // The store's callbacks reach the clock and the counter through `this`. Both are declared before
  // the store so that they are initialized first, and a Fixture must not be copied or moved.
  Clock::time_point now{};
  int next = 0;
  ByteStore store;
  explicit Fixture(Limits limits)
      : store(limits, [this] { return now; }, [this] { return "t" + std::to_string(next++); }) {}
};

std::vector<std::uint8_t> bytes(std::size_t n, std::uint8_t fill = 7) { return std::vector<std::uint8_t>(n, fill); }

TEST(ByteStore, EachAnswerIsServedOnce) {
  ByteStore store;
  const std::string a = store.store({1, 2, 3});
  const std::string b = store.store({});
  EXPECT_TRUE(std::regex_match(a, std::regex("^[0-9a-f]{32}$"))) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(store.take(a), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(store.take(a).has_value());
  // An empty answer is still an answer: taking it yields an empty list, where an unknown token
  // yields nothing.
  EXPECT_EQ(store.take(b), std::vector<std::uint8_t>{});
  EXPECT_FALSE(store.take("").has_value());
  EXPECT_FALSE(store.take("nope").has_value());
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.total_bytes(), 0u);
}

TEST(ByteStore, UnfetchedAnswersExpireWhenNewOnesArrive) {
  Fixture f({60s, 1 << 20});
  const std::string old = f.store.store(bytes(10));
  f.now += 30s;
  const std::string middle = f.store.store(bytes(20));
  f.now += 29s;
  const std::string young = f.store.store(bytes(30));
  EXPECT_EQ(f.store.size(), 3u);  // nothing is 60 s old yet
  f.now += 1s;
  f.store.store(bytes(1));  // `old` is now exactly 60 s old
  EXPECT_EQ(f.store.size(), 3u);
  // 20 + 30 + 1: the 10 bytes of `old` went with it.
  EXPECT_EQ(f.store.total_bytes(), 51u);
  EXPECT_FALSE(f.store.take(old).has_value());
  EXPECT_EQ(f.store.take(middle), bytes(20));
  // Expiry happens on storing only: a late fetch still finds its answer.
  f.now += 10min;
  EXPECT_EQ(f.store.take(young), bytes(30));
}

TEST(ByteStore, TheTotalCapDropsTheOldestFirst) {
  Fixture f({60s, 100});
  const std::string a = f.store.store(bytes(40, 1));
  const std::string b = f.store.store(bytes(40, 2));
  const std::string c = f.store.store(bytes(20, 3));
  EXPECT_EQ(f.store.total_bytes(), 100u);  // exactly at the cap: all kept
  // 100 + 30 is over the cap; dropping the oldest 40 leaves 90, so `b` can stay.
  const std::string d = f.store.store(bytes(30, 4));
  EXPECT_FALSE(f.store.take(a).has_value());
  EXPECT_EQ(f.store.total_bytes(), 90u);
  EXPECT_EQ(f.store.take(b), bytes(40, 2));
  EXPECT_EQ(f.store.take(c), bytes(20, 3));
  EXPECT_EQ(f.store.take(d), bytes(30, 4));
}

TEST(ByteStore, AnAnswerAboveTheCapIsStillServed) {
  Fixture f({60s, 100});
  const std::string small = f.store.store(bytes(10));
  // 150 is above the cap of 100 by itself: the older entry goes, but the new one is kept.
  const std::string big = f.store.store(bytes(150));
  EXPECT_FALSE(f.store.take(small).has_value());
  EXPECT_EQ(f.store.take(big), bytes(150));
}

TEST(ByteStore, TakingFreesItsShareOfTheCap) {
  Fixture f({60s, 100});
  const std::string a = f.store.store(bytes(60));
  ASSERT_TRUE(f.store.take(a).has_value());
  const std::string b = f.store.store(bytes(60));
  // With `a` taken, 60 + 40 is exactly the cap and both stay; still counting its 60 bytes would
  // make 160 and cost an entry.
  const std::string c = f.store.store(bytes(40));
  EXPECT_EQ(f.store.size(), 2u);
  EXPECT_TRUE(f.store.take(b).has_value());
  EXPECT_TRUE(f.store.take(c).has_value());
}

}  // namespace
