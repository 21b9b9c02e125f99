#pragma once
// Raw-byte answers waiting for the page to fetch them once under a random
// token. An answer the page never fetches must not stay in memory for good:
// whenever a new one is stored, entries older than the age limit go, and
// the oldest go while the total would pass the size cap.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace byte_store {

using Clock = std::chrono::steady_clock;

struct Limits {
  Clock::duration max_age = std::chrono::seconds(60);
  std::size_t max_total = std::size_t{512} << 20;
};

// 32 lower-case hex digits from the system's random source.
std::string random_token();

class ByteStore {
 public:
  explicit ByteStore(Limits limits = {}, std::function<Clock::time_point()> now = Clock::now,
                     std::function<std::string()> token = random_token);

  // The token under which `take` hands the bytes out. The newest answer is
  // always kept, even when it alone passes the cap.
  std::string store(std::vector<std::uint8_t> bytes);

  // The bytes, removed from the store; none for an unknown, taken or
  // dropped token.
  std::optional<std::vector<std::uint8_t>> take(std::string_view token);

  std::size_t size() const;
  std::size_t total_bytes() const;

 private:
  struct Entry {
    std::string token;
    Clock::time_point stored_at;
    std::vector<std::uint8_t> bytes;
  };
  void drop_front();

  Limits limits_;
  std::function<Clock::time_point()> now_;
  std::function<std::string()> token_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // oldest first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_token_;
  std::size_t total_ = 0;
};

}  // namespace byte_store
