#pragma once
// The generic file commands: whole files moved between a path and the front
// end. Paths are used exactly as sent and appear so in the sentences. Only
// regular files are read, up to the size they had when opened, and none
// larger than max_read_bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "zarvik-core/base/result.h"

namespace files {

// The largest file any reader here takes whole, as the image readers do.
inline constexpr std::uint64_t max_read_bytes = std::uint64_t{1} << 30;
inline constexpr const char* too_large = "the file is too large";

kv::Result<std::string> read_text_file(const std::string& path);
kv::Result<std::vector<std::uint8_t>> read_binary_file(const std::string& path);
// SHA-256 of the file's bytes as 64 lower-case hex digits, streamed.
kv::Result<std::string> file_digest(const std::string& path);

kv::Status write_text_file(const std::string& path, const std::string& contents);
kv::Status write_binary_file(const std::string& path, std::span<const std::uint8_t> bytes);

// The one write routine behind both write commands. A regular or missing file
// is replaced through a temporary file beside it (written, synced, moved over
// the old one), so a failed save never destroys the old copy; a symlink is
// followed first; anything else (a FIFO, a device, a folder) is refused.
kv::Status write_file_contents(const std::string& path, std::span<const std::uint8_t> bytes);

// Writes the bytes to a temporary file in the path's folder (mode and owner
// of `old` when given, else the default mode) and moves it over the path, so a
// symlink there is replaced, never followed; 0 or an errno value.
int replace_file(const std::string& path, std::span<const std::uint8_t> bytes, const struct stat* old = nullptr);

// Low-level helpers shared with the recovery snapshot: errors are errno values.
int write_all(int fd, const void* data, std::size_t size);
int fsync_dir(const std::string& dir);
// Reads the whole of a regular file into `out` (EINVAL for a FIFO or a
// device, which could block or never end; EFBIG past max_read_bytes).
int read_whole(const std::string& path, std::vector<std::uint8_t>& out);
// The cause read_whole's answer stands for: too_large for EFBIG, else the
// system's text.
std::string read_cause(int err);

}  // namespace files
