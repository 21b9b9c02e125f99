#pragma once
// The crash-recovery snapshot: the front end's unsaved projects, each as its
// project text carried unchanged, in "recovery/autosave.json" of the app data
// folder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarvik-core/json/json.h"
#include "zarvik-core/base/result.h"

namespace recovery {

struct RecoveryProject {
  std::optional<std::string> doc_path;
  std::string doc;
  friend bool operator==(const RecoveryProject&, const RecoveryProject&) = default;
};

struct RecoverySnapshot {
  std::uint64_t saved_at = 0;
  std::vector<RecoveryProject> projects;
  friend bool operator==(const RecoverySnapshot&, const RecoverySnapshot&) = default;
};

// One project as write_recovery takes it. `key` names the page's tab: a
// later write may send that tab without its text ("doc" left out) when it
// has not changed, and the text is then the one the last write of this
// process held under the key. With `staged` (and no "doc") the text is the
// one staged under the key (stage_recovery_text), which must be exactly that
// many bytes long. The file itself holds RecoveryProjects.
struct RecoveryEntry {
  std::optional<std::string> doc_path;
  std::optional<std::string> doc;
  std::optional<std::string> key;
  std::optional<std::uint64_t> staged;
};

// The older single-project form; read, never written.
struct LegacySnapshot {
  std::uint64_t saved_at = 0;
  std::optional<std::string> doc_path;
  std::string doc;
};

// The "recovery" folder of the app data folder, created when missing.
kv::Result<std::string> recovery_dir(const std::string& identifier);

// An empty list clears the snapshot. An entry without its text whose key
// the last write did not hold, or whose staged text is missing or not whole,
// fails with "Could not write recovery snapshot: " and nothing is written:
// the file keeps the last whole snapshot. A staged text that a write took
// is held under its key from then on, like a text sent whole; a write that
// succeeds drops every text staged before it.
kv::Status write_recovery(const std::string& identifier, const std::vector<RecoveryEntry>& entries);
// Adds `bytes` to the text staged under `key`, which holds `at` bytes so
// far; `at` 0 begins a new text (dropping one staged before). A part that
// does not follow the ones before fails and drops the key's staged text.
// The page sends a large text in parts this way, so that no one call
// carries it whole; nothing reaches the file until write_recovery.
kv::Status stage_recovery_text(const std::string& identifier, const std::string& key, std::uint64_t at,
                               std::vector<std::uint8_t> bytes);
// Null (nothing) for a missing, unreadable or malformed file; an error only
// when the folder cannot be had.
kv::Result<std::optional<RecoverySnapshot>> read_recovery(const std::string& identifier);
kv::Status clear_recovery(const std::string& identifier);

// The file's content, parsed as read_recovery reads it.
std::optional<RecoverySnapshot> parse_snapshot(const std::string& text);

}  // namespace recovery

template <>
struct json::Codec<recovery::RecoveryProject> : json::Record<recovery::RecoveryProject> {
  static constexpr std::string_view name = "RecoveryProject";
  static constexpr json::Field fields[] = {
      json::field<&recovery::RecoveryProject::doc_path>("docPath"),
      json::field<&recovery::RecoveryProject::doc>("doc", json::required)};
};

// Read under the name of the file's record. "doc" may be left out of the
// object form only beside a key.
template <>
struct json::Codec<recovery::RecoveryEntry> : json::Record<recovery::RecoveryEntry> {
  static constexpr std::string_view name = "RecoveryProject";
  static constexpr json::Field fields[] = {
      json::field<&recovery::RecoveryEntry::doc_path>("docPath"),
      json::field<&recovery::RecoveryEntry::doc>("doc", json::required),
      json::field<&recovery::RecoveryEntry::key>("key"),
      json::field<&recovery::RecoveryEntry::staged>("staged")};
  static kv::Status read(json::Input& in, recovery::RecoveryEntry& out) {
    KV_CHECK(json::Record<recovery::RecoveryEntry>::read(in, out));
    if (!out.doc && !out.key) return in.locate(json::missing_field("doc"));
    if (out.doc) out.staged.reset();
    return {};
  }
};

template <>
struct json::Codec<recovery::RecoverySnapshot> : json::Record<recovery::RecoverySnapshot> {
  static constexpr std::string_view name = "RecoverySnapshot";
  static constexpr json::Field fields[] = {
      json::field<&recovery::RecoverySnapshot::saved_at>("savedAt", json::required),
      json::field<&recovery::RecoverySnapshot::projects>("projects", json::required)};
};

template <>
struct json::Codec<recovery::LegacySnapshot> : json::Record<recovery::LegacySnapshot> {
  static constexpr std::string_view name = "LegacySnapshot";
  static constexpr json::Field fields[] = {
      json::field<&recovery::LegacySnapshot::saved_at>("savedAt", json::required),
      json::field<&recovery::LegacySnapshot::doc_path>("docPath"),
      json::field<&recovery::LegacySnapshot::doc>("doc", json::required)};
};
