#include "app/shell/recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>

#include "app/files/files.h"
#include "app/shell/paths.h"
#include "app/shell/syserr.h"
#include "zarvik-core/base/unicode.h"

namespace recovery {
namespace {

constexpr const char* snapshot_name = "autosave.json";
constexpr const char* tmp_name = "autosave.json.tmp";

std::uint64_t now_seconds() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return secs > 0 ? static_cast<std::uint64_t>(secs) : 0;
}

// Writes, then syncs the file before it is renamed: after a power cut the
// rename must never leave an empty snapshot behind.
int write_synced(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = files::write_all(fd, bytes.data(), bytes.size());
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  return err;
}

// The texts the last write held under their keys, so that an unchanged tab
// need not cross again, and the texts being staged for the next write; the
// page's own process lives as long as this one.
struct Held {
  std::mutex mutex;
  std::string identifier;
  std::map<std::string, std::string> docs;
  std::map<std::string, std::string> staged;
};

Held& held() {
  static Held h;
  return h;
}

void forget_held(const std::string& identifier) {
  Held& h = held();
  std::lock_guard lock(h.mutex);
  h.identifier = identifier;
  h.docs.clear();
  h.staged.clear();
}

// The held and staged texts belong to one identifier at a time.
void hold_for(Held& h, const std::string& identifier) {
  if (h.identifier == identifier) return;
  h.identifier = identifier;
  h.docs.clear();
  h.staged.clear();
}

std::string quoted_key(const std::string& key) { return json::to_json_compact(key); }

// The snapshot's compact text, as json::to_json_compact writes a
// RecoverySnapshot, over texts that stay where they are.
std::string snapshot_text(std::uint64_t saved_at, const std::vector<RecoveryEntry>& entries,
                          const std::vector<const std::string*>& docs) {
  json::Writer w(false);
  w.begin_object();
  w.key("savedAt");
  w.uint(saved_at);
  w.key("projects");
  w.begin_array();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    w.begin_object();
    w.key("docPath");
    if (entries[i].doc_path) w.string(*entries[i].doc_path); else w.null();
    w.key("doc");
    w.string(*docs[i]);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return w.take();
}

}  // namespace

kv::Result<std::string> recovery_dir(const std::string& identifier) {
  auto base = paths::resolve_app_data_dir(identifier);
  if (!base) return kv::fail("Could not resolve app data dir: " + base.message());
  std::string dir = *base + "/recovery";
  if (int err = paths::create_dirs(dir)) return kv::fail("Could not create recovery dir: " + syserr::os_error(err));
  return dir;
}

kv::Status clear_recovery(const std::string& identifier) {
  KV_TRY(std::string dir, recovery_dir(identifier));
  forget_held(identifier);
  for (const char* name : {snapshot_name, tmp_name}) {
    std::string path = dir + "/" + name;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      return kv::fail("Could not clear recovery snapshot: " + syserr::os_error(errno));
  }
  return {};
}

kv::Status write_recovery(const std::string& identifier, const std::vector<RecoveryEntry>& entries) {
  if (entries.empty()) return clear_recovery(identifier);
  KV_TRY(std::string dir, recovery_dir(identifier));
  Held& h = held();
  std::lock_guard lock(h.mutex);
  hold_for(h, identifier);
  std::vector<const std::string*> docs;
  for (const RecoveryEntry& e : entries) {
    if (e.doc) {
      docs.push_back(&*e.doc);
      continue;
    }
    if (e.staged) {
      auto it = h.staged.find(*e.key);
      if (it == h.staged.end() || it->second.size() != *e.staged)
        return kv::fail("Could not write recovery snapshot: the text staged under " + quoted_key(*e.key) +
                        " is not whole");
      // The file must read back: a text cut inside a character never goes in.
      if (!unicode::is_valid_utf8(it->second))
        return kv::fail("Could not write recovery snapshot: the text staged under " + quoted_key(*e.key) +
                        " is not UTF-8 text");
      docs.push_back(&it->second);
      continue;
    }
    auto it = h.docs.find(*e.key);
    if (it == h.docs.end())
      return kv::fail("Could not write recovery snapshot: the last snapshot holds no text under " +
                      quoted_key(*e.key));
    docs.push_back(&it->second);
  }
  const std::string text = snapshot_text(now_seconds(), entries, docs);
  const std::string tmp = dir + "/" + tmp_name;
  if (int err = write_synced(tmp, text)) return kv::fail("Could not write recovery snapshot: " + syserr::os_error(err));
  if (::rename(tmp.c_str(), (dir + "/" + snapshot_name).c_str()) != 0)
    return kv::fail("Could not store recovery snapshot: " + syserr::os_error(errno));
  files::fsync_dir(dir);
  std::map<std::string, std::string> kept;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].key) kept[*entries[i].key] = *docs[i];
  // What was staged for this write has been written; any other staged text
  // belongs to a write that will not come (a tab closed, a tick given up).
  h.staged.clear();
  h.docs = std::move(kept);
  return {};
}

kv::Status stage_recovery_text(const std::string& identifier, const std::string& key, std::uint64_t at,
                               std::vector<std::uint8_t> bytes) {
  Held& h = held();
  std::lock_guard lock(h.mutex);
  hold_for(h, identifier);
  if (at == 0) {
    h.staged[key].assign(bytes.begin(), bytes.end());
    return {};
  }
  auto it = h.staged.find(key);
  if (it == h.staged.end() || it->second.size() != at) {
    if (it != h.staged.end()) h.staged.erase(it);
    return kv::fail("Could not write recovery snapshot: a part of the text staged under " + quoted_key(key) +
                    " went missing");
  }
  it->second.append(bytes.begin(), bytes.end());
  return {};
}


std::optional<RecoverySnapshot> parse_snapshot(const std::string& text) {
  if (!unicode::is_valid_utf8(text)) return std::nullopt;
  if (json::root_has_key(text, "projects")) {
    auto current = json::from_json<RecoverySnapshot>(text);
    if (!current || current->projects.empty()) return std::nullopt;
    return std::move(current).value();
  }
  auto legacy = json::from_json<LegacySnapshot>(text);
  if (!legacy) return std::nullopt;
  return RecoverySnapshot{legacy->saved_at, {RecoveryProject{legacy->doc_path, legacy->doc}}};
}

kv::Result<std::optional<RecoverySnapshot>> read_recovery(const std::string& identifier) {
  KV_TRY(std::string dir, recovery_dir(identifier));
  auto bytes = files::read_binary_file(dir + "/" + snapshot_name);
  if (!bytes) return std::optional<RecoverySnapshot>();
  return parse_snapshot(std::string(bytes->begin(), bytes->end()));
}

}  // namespace recovery
