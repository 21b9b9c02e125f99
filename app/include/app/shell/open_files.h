#pragma once
// Files named on the command line, taken once by the front end.
#include <mutex>
#include <string>
#include <vector>

namespace open_files {

class PendingOpens {
 public:
  explicit PendingOpens(std::vector<std::string> files = {}) : files_(std::move(files)) {}
  // The whole list in command-line order; empty afterwards.
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> files_;
};

// The arguments after the program path that name existing regular files
// (following links, relative to the working directory), as given, each
// converted to UTF-8 with invalid bytes replaced by U+FFFD.
std::vector<std::string> pending_opens_from_args(int argc, const char* const* argv);

}  // namespace open_files
