#include "app/shell/open_files.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <utility>

#include "zarvik-core/base/unicode.h"

namespace open_files {

std::vector<std::string> PendingOpens::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(files_, {});
}

namespace {

// Shown text to the name's own bytes; an empty value marks a text that two
// different names read as.
struct RawNames {
  std::mutex mutex;
  std::map<std::string, std::string> by_text;
};

RawNames& raw_names() {
  static auto* names = new RawNames;  // never destroyed: commands may run while the process exits
  return *names;
}

void remember(const std::string& text, const std::string& raw) {
  RawNames& names = raw_names();
  std::lock_guard lock(names.mutex);
  auto [it, inserted] = names.by_text.try_emplace(text, raw);
  if (!inserted && it->second != raw) it->second.clear();
}

}  // namespace

std::vector<std::string> pending_opens_from_args(int argc, const char* const* argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) {
    struct stat st {};
    if (!argv[i] || ::stat(argv[i], &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back(unicode::decode_lossy(argv[i]));
    // A UTF-8 name that reads as another's lossy text makes that text ambiguous too.
    remember(out.back(), argv[i]);
  }
  return out;
}

std::string filesystem_path(const std::string& text) {
  RawNames& names = raw_names();
  std::lock_guard lock(names.mutex);
  auto it = names.by_text.find(text);
  return it == names.by_text.end() || it->second.empty() ? text : it->second;
}

}  // namespace open_files
