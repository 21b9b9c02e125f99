/*
 * Reads a whole file into memory with POSIX calls, turning a failed open or read into the system's
 * message and error number.
 */
#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zarvik_fonts {

std::string os_error(int code) {
  char buf[256];
  // The GNU strerror_r may return a static text instead of filling buf.
  const char* text = ::strerror_r(code, buf, sizeof buf);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

kv::Result<std::vector<std::uint8_t>> read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kv::fail(os_error(errno));
  std::vector<std::uint8_t> bytes;
  struct stat st {};
  // The size is only a hint for reserving; the loop reads to end of file, so a growing file is
  // still read on.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may overwrite errno.
      int err = errno;
      ::close(fd);
      return kv::fail(os_error(err));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace zarvik_fonts
