#pragma once
// What the page may call of the shell's own plugin commands
// ("plugin:" + group + "|" + command), and the scopes that narrow the
// file-system reads and the URL opener. The application's own commands are
// never checked here.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"

namespace acl {

// Allowed for local content in the window "main" only; refused calls answer
// "Command {key} not allowed by ACL".
kv::Status check(std::string_view key, std::string_view window_label, bool local_content);

std::size_t allowed_key_count();

// http, https, mailto and tel only; else "Not allowed to open url {url}".
kv::Status check_url(std::string_view url);

// The file-system scope: empty at start, grown by the files and folders the
// user picks in open dialogs. Both sides are canonicalised (links resolved,
// "." and ".." removed) before they are compared, so neither can escape.
class FsScope {
 public:
  void allow_file(const std::string& path);
  void allow_folder(const std::string& path);  // the folder and everything below it
  // "forbidden path: {path}" for a path outside the scope.
  kv::Status check(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
};

// Absolute path with links resolved; a missing final part is kept as named.
std::string canonical(const std::string& path);

}  // namespace acl
