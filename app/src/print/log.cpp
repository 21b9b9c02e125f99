// The print log: one appended line per print event, for support; nothing
// reads it back, and a log that cannot be written never stops a print.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/print/print.h"
#include "zarvik-core/base/unicode.h"

namespace print {

std::string log_text(std::uint64_t seconds, std::string_view text) {
  std::string line = "[" + std::to_string(seconds) + "] ";
  line += text;
  line += '\n';
  return line;
}

void log_line(std::string_view text) {
  const char* folder = std::getenv("HOME");
  if (!folder || !unicode::is_valid_utf8(folder)) folder = std::getenv("USERPROFILE");
  if (!folder || !unicode::is_valid_utf8(folder)) return;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count(), 0);
  const std::string line = log_text(static_cast<std::uint64_t>(seconds), text);
  std::FILE* f = std::fopen((std::string(folder) + "/Pelmorastix_print.log").c_str(), "ab");
  if (!f) return;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

}  // namespace print
