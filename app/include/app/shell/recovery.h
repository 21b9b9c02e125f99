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

// The older single-project form; read, never written.
struct LegacySnapshot {
  std::uint64_t saved_at = 0;
  std::optional<std::string> doc_path;
  std::string doc;
};

// The "recovery" folder of the app data folder, created when missing.
kv::Result<std::string> recovery_dir(const std::string& identifier);

kv::Status write_recovery(const std::string& identifier, const std::vector<RecoveryProject>& projects);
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
