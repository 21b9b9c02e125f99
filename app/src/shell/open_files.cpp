#include "app/shell/open_files.h"

#include <sys/stat.h>

#include <utility>

#include "zarvik-core/base/unicode.h"

namespace open_files {

std::vector<std::string> PendingOpens::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(files_, {});
}

std::vector<std::string> pending_opens_from_args(int argc, const char* const* argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) {
    struct stat st {};
    if (argv[i] && ::stat(argv[i], &st) == 0 && S_ISREG(st.st_mode)) out.push_back(unicode::decode_lossy(argv[i]));
  }
  return out;
}

}  // namespace open_files
