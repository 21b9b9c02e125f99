#pragma once
// The edit journal (process record): the records the project file carries,
// and the chain, check and summary rules the editor fills and reads it by.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/model/origin.h"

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

namespace journal {

// Names the chain format; stored records are checked against it, so it
// never changes.
inline constexpr std::string_view kChainTag = "korvantile-chain-1";
static_assert(kChainTag.size() == 18);

inline constexpr std::uint64_t kSessionGapMs = 30 * 60 * 1000;
inline constexpr std::uint64_t kActiveGapCapMs = 10 * 60 * 1000;
inline constexpr std::size_t kMaxFrameUrl = 409600;
inline constexpr std::size_t kThinAtFrames = 61;

std::string_view kind_name(model::EntryKind kind);

// "drawn:<tool>", "text", "imported:<format>", "traced", "library", "image",
// or "unrecorded" for an object without an origin.
std::string origin_label(const std::optional<model::Origin>& origin);

// Lower-case hex SHA-256 of the tag line and the entry's twelve lines.
std::string chain_hash(std::uint32_t version, std::string_view previous_hash, const model::Entry& entry);

// The first entry whose seq or hash does not check out; none when intact.
std::optional<std::size_t> first_broken(const model::Journal& journal);

// A new session at the first entry and after every gap over half an hour.
std::uint64_t session_count(const std::vector<model::Entry>& entries);
// The gaps between consecutive entries (0 when the clock went back), each
// capped at ten minutes.
std::uint64_t active_ms(const std::vector<model::Entry>& entries);

struct Summary {
  bool enabled = false;
  std::uint64_t entries = 0;
  std::uint64_t edits = 0;
  std::uint64_t undos = 0;
  std::uint64_t sessions = 0;
  std::uint64_t active_ms = 0;
  std::optional<std::uint64_t> first_at;
  std::optional<std::uint64_t> last_at;
  std::map<std::string, std::uint64_t> origin_counts;  // label -> entries that added some
  std::uint64_t frames = 0;
  std::optional<std::size_t> broken_at;  // none: intact
};

Summary summarize(const model::Journal& journal);

// The seq of the last entry when a picture of it is due by the record alone
// (whether it still shows what is on screen is the editor's question).
std::optional<std::uint64_t> frame_due(const model::Journal& journal);

// With 61 or more frames of ordinary entries, every second of those goes
// (the first stays); the newest frame and start and stop frames always stay.
void thin_frames(model::Journal& journal);

}  // namespace journal
