#include "app/files/files.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "app/shell/syserr.h"
#include "zarvik-core/base/unicode.h"

namespace files {
namespace {

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

kv::Error read_error(const std::string& path, const std::string& cause) {
  return kv::fail("Could not read " + path + ": " + cause);
}
kv::Error save_error(const std::string& path, int code) {
  return kv::fail("Could not save " + path + ": " + syserr::os_error(code));
}

// What open_regular answers for a FIFO, a device or anything else that is
// no regular file, and read_regular for a file past max_read_bytes (errno
// values are positive).
constexpr int kNotRegular = -1;
constexpr int kTooLarge = -2;

// The buffer starts at most this large and doubles as the bytes arrive: the
// size fstat gives is never allocated on trust.
constexpr std::size_t kFirstRead = std::size_t{1} << 20;

// Opens a file for reading without waiting on a FIFO's writer, and refuses
// anything but a regular file: a FIFO or a device would block the command
// thread or never end. `size` is the length fstat gave; reads stop there.
// 0, an errno value or kNotRegular.
int open_regular(const std::string& path, Fd& fd, std::size_t& size) {
  fd.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd.fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return kNotRegular;
  size = static_cast<std::size_t>(st.st_size);
  return 0;
}

kv::Error read_failure(const std::string& path, int err) {
  if (err == kTooLarge) return read_error(path, too_large);
  return read_error(path, err == kNotRegular ? std::string(syserr::not_regular_file) : syserr::os_error(err));
}

// Reads into `dst` until it is full or the file ends; 0 or an errno value.
int read_into(int fd, std::uint8_t* dst, std::size_t want, std::size_t& got) {
  got = 0;
  while (got < want) {
    ssize_t n = ::read(fd, dst + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

// The whole regular file in one buffer (bytes or text, so the text is never
// copied out of a byte buffer), read up to the size fstat gave; 0, an errno
// value, kNotRegular or kTooLarge.
template <class Buffer>
int read_regular(const std::string& path, Buffer& out) {
  Fd fd(-1);
  std::size_t size = 0;
  if (int err = open_regular(path, fd, size)) return err;
  if (size > max_read_bytes) return kTooLarge;
  out.clear();
  std::size_t got = 0;
  while (got < size) {
    const std::size_t step = std::min(size - got, std::max(got, kFirstRead));
    out.resize(got + step);
    std::size_t n = 0;
    const int err = read_into(fd.fd, reinterpret_cast<std::uint8_t*>(out.data()) + got, step, n);
    got += n;
    if (err != 0 || n < step) {
      out.resize(got);
      return err;
    }
  }
  return 0;
}

std::string dir_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symlinks to the path that finally names a file (which
// may be missing); 0 or an errno value.
int resolve_links(std::string& path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    char buf[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return errno;
    std::string target(buf, static_cast<size_t>(n));
    path = (!target.empty() && target[0] == '/') ? target : dir_of(path) + "/" + target;
  }
  return ELOOP;
}

int write_in_place(const std::string& path, std::span<const std::uint8_t> bytes) {
  // O_NONBLOCK: a FIFO swapped in since the check fails at once instead of
  // waiting for a reader.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666));
  if (fd.fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if (int err = write_all(fd.fd, bytes.data(), bytes.size())) return err;
  if (::close(fd.release()) != 0) return errno;
  return 0;
}

mode_t default_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int fsync_dir(const std::string& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.fd < 0) return errno;
  return ::fsync(fd.fd) == 0 ? 0 : errno;
}

int read_whole(const std::string& path, std::vector<std::uint8_t>& out) {
  const int err = read_regular(path, out);
  if (err == kTooLarge) return EFBIG;
  return err == kNotRegular ? EINVAL : err;
}

std::string read_cause(int err) { return err == EFBIG ? std::string(too_large) : syserr::os_error(err); }

kv::Result<std::vector<std::uint8_t>> read_binary_file(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (int err = read_regular(path, bytes)) return read_failure(path, err);
  return bytes;
}

kv::Result<std::string> read_text_file(const std::string& path) {
  std::string text;
  if (int err = read_regular(path, text)) return read_failure(path, err);
  if (!unicode::is_valid_utf8(text)) return read_error(path, syserr::invalid_utf8);
  return text;
}

kv::Result<std::string> file_digest(const std::string& path) {
  Fd fd(-1);
  std::size_t size = 0;
  if (int err = open_regular(path, fd, size)) return read_failure(path, err);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  std::vector<std::uint8_t> buf(1 << 20);
  for (std::size_t left = size; left > 0;) {
    std::size_t got = 0;
    if (int err = read_into(fd.fd, buf.data(), std::min(buf.size(), left), got)) return read_failure(path, err);
    if (got == 0) break;
    EVP_DigestUpdate(ctx.get(), buf.data(), got);
    left -= got;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &len);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

kv::Status write_file_contents(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string target = path;
  if (int err = resolve_links(target)) return save_error(path, err);

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // A FIFO would hold the command thread until some reader comes, a device
  // takes whatever it is given: only regular files and new names are saved.
  if (exists && S_ISDIR(st.st_mode)) return save_error(path, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return kv::fail("Could not save " + path + ": " + syserr::not_regular_file);

  if (int err = replace_file(target, bytes, exists ? &st : nullptr)) {
    // A writable file in a folder we may not create files in is still saved.
    if (exists && (err == EACCES || err == EPERM || err == EROFS)) {
      if (int in_place = write_in_place(target, bytes)) return save_error(path, in_place);
      return {};
    }
    return save_error(path, err);
  }
  return {};
}

int replace_file(const std::string& path, std::span<const std::uint8_t> bytes, const struct stat* old) {
  const std::string dir = dir_of(path);
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmp = dir + "/." + base + ".kvsave-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return errno;
  Fd guard(fd);
  auto fail = [&](int err) {
    ::unlink(tmp.c_str());
    return err;
  };
  if (::fchmod(fd, old ? (old->st_mode & 07777) : default_mode()) != 0) return fail(errno);
  // Keeps the owner where we may (a save by root of a user's file); an
  // ordinary user's save owns the file already.
  if (old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid())) (void)::fchown(fd, old->st_uid, old->st_gid);
  if (int err = write_all(fd, bytes.data(), bytes.size())) return fail(err);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(guard.release()) != 0) return fail(errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  fsync_dir(dir);
  return 0;
}

kv::Status write_text_file(const std::string& path, const std::string& contents) {
  return write_file_contents(path, std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
}

kv::Status write_binary_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  return write_file_contents(path, bytes);
}

}  // namespace files
