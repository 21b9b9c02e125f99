/*
 * Loads a whole regular file into a byte vector, up to max_file_bytes. The path is opened once and
 * all checks and reads then use that descriptor, so they concern the same file even if the path is
 * replaced meanwhile.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "zarvik-core/base/syserr.h"
#include "zarvik-trace/image.h"

namespace image {
namespace {

// Closes the descriptor on each early return below. A copy would close it a second time, so keep
// it a single local.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

kv::Result<std::vector<std::uint8_t>> read_file(const std::string& path) {
  auto failed = [&](const std::string& why) { return kv::fail("failed to read " + path + ": " + why); };
  // O_NONBLOCK: opening a FIFO must not hang the worker; only regular files are read.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) return failed(syserr::os_error(errno));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return failed(syserr::os_error(errno));
  if (S_ISDIR(st.st_mode)) return failed(syserr::os_error(EISDIR));
  if (!S_ISREG(st.st_mode)) return failed("not a regular file");
  // Checked before reserve, so an oversized file costs no allocation.
  if (static_cast<std::uint64_t>(st.st_size) > max_file_bytes) return failed("file is too large");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(f.fd, chunk, sizeof chunk);
    if (n < 0) {
      // A signal arrived before any byte was transferred, so retrying loses nothing.
      if (errno == EINTR) continue;
      return failed(syserr::os_error(errno));
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(n) > max_file_bytes) return failed("file is too large");
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

}  // namespace image
