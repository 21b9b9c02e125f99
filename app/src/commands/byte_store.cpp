/*
 * Holds byte blobs in memory under tokens, each handed out once. The entries stand in order of
 * storing, by_token_ points into them and total_ sums their sizes, so the three change together
 * under the mutex.
 */
#include "app/commands/byte_store.h"

#include <fstream>

namespace byte_store {

std::string random_token() {
  unsigned char raw[16] = {};
  std::ifstream("/dev/urandom", std::ios::binary).read(reinterpret_cast<char*>(raw), sizeof raw);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) out += hex[c >> 4], out += hex[c & 15];
  return out;
}

ByteStore::ByteStore(Limits limits, std::function<Clock::time_point()> now, std::function<std::string()> token)
    : limits_(limits), now_(std::move(now)), token_(std::move(token)) {}

// The caller holds the mutex and has checked that an entry exists. The token is erased from the
// map first, since it is read from the entry that pop_front destroys.
void ByteStore::drop_front() {
  total_ -= entries_.front().bytes.size();
  by_token_.erase(entries_.front().token);
  entries_.pop_front();
}

std::string ByteStore::store(std::vector<std::uint8_t> bytes) {
  std::string token = token_();
  // Token and time are fetched before locking, so the supplied functions do not run under the
  // mutex.
  const Clock::time_point now = now_();
  std::lock_guard lock(mutex_);
  while (!entries_.empty() && now - entries_.front().stored_at >= limits_.max_age) drop_front();
  while (!entries_.empty() && total_ + bytes.size() > limits_.max_total) drop_front();
  // A repeated token (never from the random source) replaces the older entry.
  if (auto it = by_token_.find(token); it != by_token_.end()) {
    total_ -= it->second->bytes.size();
    entries_.erase(it->second);
    by_token_.erase(it);
  }
  // A blob larger than max_total is still kept, after the loop above has emptied the store.
  total_ += bytes.size();
  entries_.push_back(Entry{token, now, std::move(bytes)});
  by_token_.emplace(token, std::prev(entries_.end()));
  return token;
}

std::optional<std::vector<std::uint8_t>> ByteStore::take(std::string_view token) {
  std::lock_guard lock(mutex_);
  auto it = by_token_.find(std::string(token));
  if (it == by_token_.end()) return std::nullopt;
  std::vector<std::uint8_t> out = std::move(it->second->bytes);
  total_ -= out.size();
  entries_.erase(it->second);
  by_token_.erase(it);
  return out;
}

std::size_t ByteStore::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t ByteStore::total_bytes() const {
  std::lock_guard lock(mutex_);
  return total_;
}

}  // namespace byte_store
