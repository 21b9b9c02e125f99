#pragma once
// Update check and installation: our own https-only updater. The endpoint
// (the configured template with target, arch and version filled in)
// answers 204 when nothing is offered, or a release record; the package is
// downloaded into a private temporary file beside the installed program with
// one "update://progress" event per chunk, its minisign signature is checked
// against the built-in public key, and only then is the program replaced
// atomically and started again in place of this process, with the same
// arguments and environment.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/shell/config.h"
#include "app/shell/host.h"
#include "zarvik-core/base/result.h"
#include "zarvik-core/json/json.h"

namespace update {

// The endpoint's answer when an update is offered.
struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::string url;        // the package, https
  std::string signature;  // base64 of the minisign signature file
};

struct UpdateInfo {
  bool available = false;
  std::string version;
  std::string current_version;
  std::optional<std::string> notes;
};

struct DownloadProgress {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
};

struct Updater {
  std::string endpoint;  // placeholders filled
  std::string pubkey;    // base64 of the public key file
  std::string current_version;
};

// Where an installation puts the package and how the new program starts.
struct Installation {
  std::string target;  // the installed program; empty: this process's executable
  // Starts the installed program in place of this process; returns only when
  // it could not. Empty: restart().
  std::function<kv::Status(const std::string& program)> restart;
};

// Replaces this process by `program`, given this process's arguments (with
// `program` as the first) and its environment; only the standard streams are
// handed on. Returns only on failure.
kv::Status restart(const std::string& program);

kv::Result<Updater> build_updater(const config::AppConfig& app);
// The offered release when it is newer than the running version.
kv::Result<std::optional<Release>> check(const Updater& updater);
// Dotted numbers compared field by field ("1.10.0" > "1.9.3"); a leading
// "v" and a pre-release or build suffix are ignored. Nothing when unreadable.
std::optional<bool> is_newer(const std::string& offered, const std::string& current);

kv::Result<UpdateInfo> check_for_update(const config::AppConfig& app);
// Nothing offered: succeeds without a download. Offered and installed: the
// new program is started by `installation.restart`, which does not return
// when it succeeds.
kv::Status install_update(const config::AppConfig& app, host::Host* host, const Installation& installation = {});

}  // namespace update

template <>
struct json::Codec<update::Release> : json::Record<update::Release> {
  static constexpr std::string_view name = "Release";
  static constexpr json::Field fields[] = {json::field<&update::Release::version>("version", json::required),
                                           json::field<&update::Release::notes>("notes"),
                                           json::field<&update::Release::url>("url", json::required),
                                           json::field<&update::Release::signature>("signature", json::required)};
};

template <>
struct json::Codec<update::UpdateInfo> : json::Record<update::UpdateInfo> {
  static constexpr std::string_view name = "UpdateInfo";
  static constexpr json::Field fields[] = {json::field<&update::UpdateInfo::available>("available"),
                                           json::field<&update::UpdateInfo::version>("version"),
                                           json::field<&update::UpdateInfo::current_version>("currentVersion"),
                                           json::field<&update::UpdateInfo::notes>("notes")};
};

template <>
struct json::Codec<update::DownloadProgress> : json::Record<update::DownloadProgress> {
  static constexpr std::string_view name = "DownloadProgress";
  static constexpr json::Field fields[] = {json::field<&update::DownloadProgress::downloaded>("downloaded"),
                                           json::field<&update::DownloadProgress::total>("total")};
};
