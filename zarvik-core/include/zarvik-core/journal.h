#pragma once
// The edit journal. The editor fills and checks it; here it is only carried
// through reading and writing unchanged.
#include <cstdint>
#include <string>
#include <vector>

namespace model {

enum class EntryKind { Start, Edit, Undo, Redo, Stop };

struct Entry {
  std::uint64_t seq = 0;
  EntryKind kind = EntryKind::Edit;
  std::uint64_t at = 0;  // ms since the Unix epoch
  std::uint64_t sheet = 0;
  std::uint64_t objects = 0;
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
  std::uint64_t changed = 0;
  std::vector<std::string> origins;  // written only when not empty
  std::string doc;
  std::string hash;
  bool operator==(const Entry&) const = default;
};

struct Frame {
  std::uint64_t seq = 0;
  std::string entry;
  std::string image;  // a data URL
  bool operator==(const Frame&) const = default;
};

struct Journal {
  std::uint32_t version = 1;
  bool enabled = false;
  std::vector<Entry> entries;
  std::vector<Frame> frames;  // written only when not empty
  std::uint32_t frame_every = 20;
  bool operator==(const Journal&) const = default;
};

}  // namespace model
