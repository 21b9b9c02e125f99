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
// converted to UTF-8 with invalid bytes replaced by U+FFFD. A name that was
// not UTF-8 is remembered with its own bytes (see filesystem_path).
std::vector<std::string> pending_opens_from_args(int argc, const char* const* argv);

// The bytes the filesystem knows a path text by: for the text the page was
// given for a command-line name that is not UTF-8, that name's own bytes;
// any other text as it stands. Two such names that read alike are neither
// remembered: no text ever stands for a file it does not name.
std::string filesystem_path(const std::string& text);

}  // namespace open_files
