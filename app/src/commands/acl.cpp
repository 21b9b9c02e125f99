/*
 * Decides whether the page may run a command, open a URL or read a file, and refuses whatever no
 * grant matches. Commands and URLs are compared with the access list through glob_match, where a
 * denial beats a grant. Files go through FsScope, whose lists hold canonical paths behind a mutex;
 * read_file turns a URL into a path, checks it and only then reads.
 */
#include "app/commands/acl.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "app/files/files.h"

namespace acl {
namespace {

bool starts_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The folder itself and what lies directly in it, nothing deeper.
bool directly_in(const std::string& path, const std::string& folder) {
  return path == folder || std::filesystem::path(path).parent_path() == std::filesystem::path(folder);
}

// Denied, unlisted and wrong-window commands all get this same sentence.
kv::Status refused(std::string_view key) { return kv::fail("Command " + std::string(key) + " not allowed by ACL"); }

// False for an empty list, so an empty allow list grants nothing and an empty deny list blocks
// nothing.
bool any_match(const std::vector<permissions::ScopeObject>& objects, std::string_view key, std::string_view text) {
  return std::any_of(objects.begin(), objects.end(),
                     [&](const permissions::ScopeObject& o) { return o.key == key && glob_match(o.value, text); });
}

}  // namespace

kv::Status check(const permissions::AccessList& list, std::string_view key, std::string_view window_label,
                 bool local_content) {
  if (list.denied.find(key) != list.denied.end()) return refused(key);
  auto entries = list.allowed.find(key);
  if (entries == list.allowed.end()) return refused(key);
  for (const permissions::AllowedCommand& e : entries->second) {
    // Skips this entry only; a later one may still grant the command.
    if (e.local && !local_content) continue;
    for (const std::string& window : e.windows)
      if (glob_match(window, window_label)) return {};
  }
  return refused(key);
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy with one back-track point: linear enough for short patterns.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // Tested before the literal comparison, so a '*' in the text cannot use up the pattern's
    // wildcard.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p, ++t;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' swallow one more character and retries. With "a*c" on "abcc", mark goes
      // 1, 2, 3 until the final c ends both.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

kv::Status check_url(const permissions::AccessList& list, std::string_view url) {
  auto scope = list.global_scopes.find("opener");
  if (scope != list.global_scopes.end() && any_match(scope->second.allow, "url", url) &&
      !any_match(scope->second.deny, "url", url))
    return {};
  return kv::fail("Not allowed to open url " + std::string(url));
}

std::string canonical(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  if (ec) return path;
  // Resolves links in the part that exists and normalises the rest, so a file not yet created can
  // be compared too.
  auto c = std::filesystem::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal().string() : c.string();
}

void FsScope::allow_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.push_back(canonical(path));
}

void FsScope::allow_folder(const std::string& path) {
  std::lock_guard lock(mutex_);
  folders_.push_back(canonical(path));
}

kv::Status FsScope::check(const std::string& path) const {
  // The system ends a path at U+0000, so such a path would open another file
  // than the one checked here.
  if (path.find('\0') != std::string::npos) return kv::fail("forbidden path: " + path);
  // Resolved before locking, so the lock covers only the list search.
  const std::string c = canonical(path);
  std::lock_guard lock(mutex_);
  if (std::find(files_.begin(), files_.end(), c) != files_.end()) return {};
  for (const std::string& folder : folders_)
    if (directly_in(c, folder)) return {};
  return kv::fail("forbidden path: " + path);
}

kv::Result<std::string> local_path(const std::string& path_or_url) {
  // A relative name such as "draft:1.svg" also parses as having a scheme, and is then refused as
  // no file URL.
  char* scheme = g_uri_parse_scheme(path_or_url.c_str());
  if (!scheme) return path_or_url;
  g_free(scheme);
  char* host = nullptr;
  char* name = g_filename_from_uri(path_or_url.c_str(), &host, nullptr);
  const bool ok = name && !host;
  std::string decoded = ok ? name : "";
  g_free(name);
  g_free(host);
  // A decoded U+0000 would cut the path short when it is opened.
  if (!ok || decoded.find('\0') != std::string::npos) return kv::fail("forbidden path: " + path_or_url);
  return decoded;
}

kv::Result<std::vector<std::uint8_t>> read_file(const FsScope& scope, const std::string& path_or_url) {
  KV_TRY(const std::string path, local_path(path_or_url));
  // The refusal names the text the page sent, not what it decoded to.
  if (!scope.check(path)) return kv::fail("forbidden path: " + path_or_url);
  // Opens the canonical form, the one the scope compares.
  return files::read_binary_file(canonical(path));
}

}  // namespace acl
