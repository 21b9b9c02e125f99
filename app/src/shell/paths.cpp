/*
 * Works out the per-user data directory and creates it when needed. resolve_app_data_dir only
 * builds the path from the environment, create_dirs makes the missing levels, and app_data_dir
 * runs both and words the errors.
 */
#include "app/shell/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "app/shell/syserr.h"

namespace paths {

kv::Result<std::string> resolve_app_data_dir(const std::string& identifier) {
  // The XDG rules ignore relative values.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + identifier;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/" + identifier;
  return kv::fail("unknown path");
}

// Returns 0 or an errno value. With only "/a" present, "/a/b/c" fails with ENOENT, recurses to
// make "/a/b", then tries again.
int create_dirs(const std::string& dir) {
  if (dir.empty()) return ENOENT;
  if (::mkdir(dir.c_str(), 0777) == 0) return 0;
  int err = errno;
  struct stat st {};
  if (err == EEXIST) return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : EEXIST;
  if (err != ENOENT) return err;
  size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return err;
  if (int parent = create_dirs(dir.substr(0, slash))) return parent;
  if (::mkdir(dir.c_str(), 0777) == 0) return 0;
  err = errno;
  // Someone else may have created the directory since the first try, which counts as success.
  return err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : err;
}

kv::Result<std::string> app_data_dir(const std::string& identifier) {
  auto dir = resolve_app_data_dir(identifier);
  if (!dir) return kv::fail("Could not resolve app data dir: " + dir.message());
  if (int err = create_dirs(*dir)) return kv::fail("Could not create app data dir: " + syserr::os_error(err));
  return *dir;
}

}  // namespace paths
