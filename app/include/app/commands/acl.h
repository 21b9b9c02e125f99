#pragma once
// What the page may call of the shell's own plugin commands
// ("plugin:" + group + "|" + command), and the scopes that narrow the
// file-system reads and the URL opener. The application's own commands are
// never checked here.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/permissions.h"
#include "zarvik-core/base/result.h"

namespace acl {

// Against the context's resolved list: a key that is denied, missing, or
// granted to no entry for this window and content answers
// "Command {key} not allowed by ACL".
kv::Status check(const permissions::AccessList& list, std::string_view key, std::string_view window_label,
                 bool local_content);

// A pattern in which "*" matches any text (also none); everything else
// matches itself.
bool glob_match(std::string_view pattern, std::string_view text);

// The opener's global scope: the URL matches an allowed "url" pattern and no
// denied one; else "Not allowed to open url {url}".
kv::Status check_url(const permissions::AccessList& list, std::string_view url);

// The file-system scope: empty at start, grown by the files and folders the
// user picks in open dialogs. Both sides are canonicalised (links resolved,
// "." and ".." removed) before they are compared, so neither can escape.
class FsScope {
 public:
  void allow_file(const std::string& path);
  void allow_folder(const std::string& path);  // the folder and its direct entries
  // "forbidden path: {path}" for a path outside the scope.
  kv::Status check(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
};

// A path as the page sends it (a path or a file URL) as a local path; a URL
// that names a host or does not decode is "forbidden path: {as sent}".
kv::Result<std::string> local_path(const std::string& path_or_url);

// The bytes of a file inside the scope, by path or file URL.
kv::Result<std::vector<std::uint8_t>> read_file(const FsScope& scope, const std::string& path_or_url);

// Absolute path with links resolved; a missing final part is kept as named.
std::string canonical(const std::string& path);

}  // namespace acl
