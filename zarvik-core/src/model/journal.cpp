/*
 * Works on the record of a document's edits: entries linked by hashes, and frames that point at
 * entries by seq. Each entry's hash covers the hash before it, so checking recomputes the chain
 * from the start. Summaries derive counts, sessions and active time from the entries. For frames,
 * one function tells when the newest entry is due one and another thins them out once there are
 * many; neither touches the entries.
 */
#include "zarvik-core/model/journal.h"

#include <algorithm>
#include <variant>

#include "zarvik-core/base/sha256.h"

namespace journal {
namespace {

// Start and Stop are left out, which is what protects their frames from thinning.
bool is_ordinary(model::EntryKind kind) {
  return kind == model::EntryKind::Edit || kind == model::EntryKind::Undo || kind == model::EntryKind::Redo;
}

// The kind of the entry a frame shows; frames past the entries count as ordinary.
model::EntryKind frame_kind(const model::Journal& journal, const model::Frame& frame) {
  if (frame.seq < journal.entries.size()) return journal.entries[frame.seq].kind;
  return model::EntryKind::Edit;
}

}  // namespace

std::string_view kind_name(model::EntryKind kind) {
  switch (kind) {
    case model::EntryKind::Start: return "start";
    case model::EntryKind::Edit: return "edit";
    case model::EntryKind::Undo: return "undo";
    case model::EntryKind::Redo: return "redo";
    case model::EntryKind::Stop: return "stop";
  }
  return "edit";
}

std::string origin_label(const std::optional<model::Origin>& origin) {
  if (!origin) return "unrecorded";
  return std::visit(
      [](const auto& k) -> std::string {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, model::Origin::Drawn>) return "drawn:" + k.tool;
        else if constexpr (std::is_same_v<T, model::Origin::Text>) return "text";
        else if constexpr (std::is_same_v<T, model::Origin::Imported>) return "imported:" + k.format;
        else if constexpr (std::is_same_v<T, model::Origin::Traced>) return "traced";
        else if constexpr (std::is_same_v<T, model::Origin::Library>) return "library";
        else return "image";
      },
      origin->value);
}

// Hashes the tag and then one field per line. The order, the separators and the names from
// kind_name are all part of the result, so changing any of them makes stored hashes fail the
// check. The entry's own hash is not an input.
std::string chain_hash(std::uint32_t version, std::string_view previous_hash, const model::Entry& e) {
  std::string origins;
  for (std::size_t i = 0; i < e.origins.size(); ++i) {
    if (i) origins += ',';
    origins += e.origins[i];
  }
  const std::string lines[] = {std::to_string(version), std::string(previous_hash), std::to_string(e.seq),
                               std::string(kind_name(e.kind)), std::to_string(e.at), std::to_string(e.sheet),
                               std::to_string(e.objects), std::to_string(e.added), std::to_string(e.removed),
                               std::to_string(e.changed), origins, e.doc};
  std::string text(kChainTag);
  for (const auto& line : lines) {
    text += '\n';
    text += line;
  }
  return sha256::hex_digest(text);
}

// Returns the index of the first entry whose seq is not its position or whose hash does not match.
// The first entry is hashed with an empty previous hash. Since previous takes the stored hash, an
// altered field in entry 3 is reported at 3.
std::optional<std::size_t> first_broken(const model::Journal& journal) {
  std::string_view previous;
  for (std::size_t i = 0; i < journal.entries.size(); ++i) {
    const auto& e = journal.entries[i];
    if (e.seq != i || e.hash != chain_hash(journal.version, previous, e)) return i;
    previous = e.hash;
  }
  return std::nullopt;
}

// A new session starts where the gap to the previous entry exceeds kSessionGapMs. The order is
// tested before subtracting, because a clock set back would wrap the unsigned difference into a
// huge gap.
std::uint64_t session_count(const std::vector<model::Entry>& entries) {
  if (entries.empty()) return 0;
  std::uint64_t n = 1;
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i].at > entries[i - 1].at && entries[i].at - entries[i - 1].at > kSessionGapMs) ++n;
  return n;
}

std::uint64_t active_ms(const std::vector<model::Entry>& entries) {
  std::uint64_t total = 0;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    // A time that runs backwards counts as no gap, and a long pause adds at most kActiveGapCapMs.
    std::uint64_t gap = entries[i].at > entries[i - 1].at ? entries[i].at - entries[i - 1].at : 0;
    total += std::min(gap, kActiveGapCapMs);
  }
  return total;
}

Summary summarize(const model::Journal& journal) {
  Summary s;
  s.enabled = journal.enabled;
  s.entries = journal.entries.size();
  for (const auto& e : journal.entries) {
    if (e.kind == model::EntryKind::Edit) ++s.edits;
    if (e.kind == model::EntryKind::Undo) ++s.undos;
    for (const auto& label : e.origins) ++s.origin_counts[label];
  }
  s.sessions = session_count(journal.entries);
  s.active_ms = active_ms(journal.entries);
  if (!journal.entries.empty()) {
    s.first_at = journal.entries.front().at;
    s.last_at = journal.entries.back().at;
  }
  s.frames = journal.frames.size();
  s.broken_at = first_broken(journal);
  return s;
}

// Gives the seq of the newest entry if it should get a frame now, otherwise nothing. A journal
// without frames gets one at once.
std::optional<std::uint64_t> frame_due(const model::Journal& journal) {
  if (journal.entries.empty()) return std::nullopt;
  const model::Entry& last = journal.entries.back();
  // A disabled journal can still be due a frame for its closing Stop entry.
  if (!journal.enabled && last.kind != model::EntryKind::Stop) return std::nullopt;
  if (journal.frames.empty()) return last.seq;
  const model::Frame& frame = journal.frames.back();
  // The newest entry already has its frame. This also keeps the unsigned subtraction below from
  // wrapping.
  if (frame.seq >= last.seq) return std::nullopt;
  auto start = std::find_if(journal.entries.rbegin(), journal.entries.rend(),
                            [](const model::Entry& e) { return e.kind == model::EntryKind::Start; });
  // A Start newer than the last frame makes one due without waiting for the interval.
  bool restarted = start != journal.entries.rend() && start->seq > frame.seq;
  // An interval of 0 is taken as 1. With 5 and the last frame at 10, the next is due at 15.
  std::uint64_t every = std::max<std::uint64_t>(journal.frame_every, 1);
  if (restarted || last.kind == model::EntryKind::Stop || last.seq - frame.seq >= every) return last.seq;
  return std::nullopt;
}

// Drops every second ordinary frame once there are kThinAtFrames of them. The newest frame and
// those of Start and Stop entries stay.
void thin_frames(model::Journal& journal) {
  auto& frames = journal.frames;
  auto ordinary = std::count_if(frames.begin(), frames.end(), [&](const model::Frame& f) {
    return is_ordinary(frame_kind(journal, f));
  });
  if (static_cast<std::size_t>(ordinary) < kThinAtFrames) return;
  std::vector<model::Frame> kept;
  std::size_t k = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    bool keep = !is_ordinary(frame_kind(journal, frames[i])) || i + 1 == frames.size();
    // k counts only the frames that may go, so protected ones do not shift the pattern: of
    // ordinary A B C D E, A and C stay by turn and E as the newest.
    if (!keep) keep = k++ % 2 == 0;
    if (keep) kept.push_back(std::move(frames[i]));
  }
  frames = std::move(kept);
}

}  // namespace journal
