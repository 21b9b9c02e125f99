// The process record as the editor keeps it: notes on commit, undo, redo
// and when recording is switched, and the pictures the front end supplies.
#include <algorithm>
#include <cmath>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-editor/editor/report.h"
#include "zarvik-core/base/sha256.h"

namespace editor {

// Keeps a running record of the document in which each entry's hash takes in the hash of the entry
// before it. What changed is found by comparing the objects' fingerprints with baseline_, the
// fingerprints left by the previous entry, so the baseline and the entries must move together. A
// picture is accepted only for the newest entry, and the report reads the whole record back.
void Editor::note(model::EntryKind kind, const Snapshot& snap) {
  if (!journal_.enabled) return;
  model::Entry e;
  e.kind = kind;
  e.doc = snap.digest();
  // An edit that leaves the digest as it was adds no entry; the other kinds are recorded even when
  // nothing changed.
  if (kind == model::EntryKind::Edit && !journal_.entries.empty() && journal_.entries.back().doc == e.doc) return;
  Fingerprints now = fingerprints();
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects) {
      ++e.objects;
      // With a baseline of 1:a, 2:b and objects now 1:a, 2:c, 3:d, this counts one added, one
      // changed and none removed.
      auto was = baseline_.find(o.id);
      if (was == baseline_.end()) {
        ++e.added;
        e.origins.push_back(journal::origin_label(o.origin));
      } else if (was->second != now[o.id]) {
        ++e.changed;
      }
    }
  for (const auto& [id, print] : baseline_)
    if (!now.contains(id)) ++e.removed;
  // Sorted first because unique drops only neighbouring repeats.
  std::sort(e.origins.begin(), e.origins.end());
  e.origins.erase(std::unique(e.origins.begin(), e.origins.end()), e.origins.end());
  e.seq = journal_.entries.size();
  e.at = clock_ ? clock_() : 0;
  e.sheet = active_;
  // Hashed once the other fields are set, and before the push, while back() is still the previous
  // entry.
  e.hash = journal::chain_hash(journal_.version, journal_.entries.empty() ? "" : journal_.entries.back().hash, e);
  journal_.entries.push_back(std::move(e));
  baseline_ = std::move(now);
}

void Editor::set_journal_enabled(bool on) {
  if (on == journal_.enabled) return;
  if (on) {
    journal_.enabled = true;
    // Taken before the Start entry, so objects already there are not counted as added.
    baseline_ = fingerprints();
    note(model::EntryKind::Start, write_snapshot());
  } else {
    // Noted while the switch is still on, since note does nothing once it is off.
    note(model::EntryKind::Stop, write_snapshot());
    journal_.enabled = false;
    baseline_.clear();
  }
}

void Editor::clear_journal() {
  journal_ = {};
  baseline_.clear();
}

std::optional<std::uint64_t> Editor::journal_frame_due() const {
  auto due = journal::frame_due(journal_);
  if (!due) return std::nullopt;
  // The picture is taken of the screen: the entry must still describe it.
  const model::Entry& last = journal_.entries.back();
  if (last.sheet != active_ || write_snapshot().digest() != last.doc) return std::nullopt;
  return due;
}

bool Editor::add_journal_frame(std::uint64_t seq, std::string_view data_url) {
  if (!data_url.starts_with("data:image/") || data_url.size() > journal::kMaxFrameUrl) return false;
  auto due = journal_frame_due();
  // A picture that arrives after a further edit no longer matches the entry due and is refused.
  if (!due || *due != seq) return false;
  journal_.frames.push_back({seq, journal_.entries.back().doc, std::string(data_url)});
  journal::thin_frames(journal_);
  return true;
}

std::string Editor::process_report(std::string_view title, std::string_view version, double now_ms,
                                   std::optional<std::string_view> cover) const {
  // Stored artboards are read for their objects; one that cannot be read has none.
  std::vector<model::Document> stored(sheets_.size());
  report::ReportInput in{title, version, kv::saturate_cast<std::uint64_t>(now_ms),
                         cover, &journal_, {}};
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    if (i == active_) {
      in.artboards.push_back({sheets_[i].name, &doc_});
      continue;
    }
    if (auto d = json::from_json<model::Document>(sheets_[i].doc_json)) stored[i] = std::move(*d);
    // The vector got its full size up front, so this address holds until the report is written.
    in.artboards.push_back({sheets_[i].name, &stored[i]});
  }
  return report::process_report(in);
}

}  // namespace editor
