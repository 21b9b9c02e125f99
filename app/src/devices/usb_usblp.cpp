// The kernel's USB printer-class devices (usblp): /dev/usb/lpN, with the USB
// ids and serial read from the parent device in sysfs.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "app/shell/syserr.h"
#include "app/devices/usb.h"

namespace cutter {
namespace {

namespace fs = std::filesystem;

// Returns the file's first line without its line end. A file that can't be opened gives nullopt
// but an empty one gives an empty string, so a caller may have to test for both.
std::optional<std::string> attribute(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string v;
  std::getline(in, v);
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

// Takes one to four hex digits in either case; anything else, a "0x" prefix included, gives
// nullopt. The length limit keeps the value within 16 bits. For "1a2b", v goes 1, 26, 418, 6699.
std::optional<std::uint16_t> hex16(const std::optional<std::string>& s) {
  if (!s || s->empty() || s->size() > 4) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : *s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return static_cast<std::uint16_t>(v);
}

// Owns the descriptor: closing it in the destructor also drops the flock taken in
// UsblpBackend::open. Results are {error, count}, and a successful write may take fewer bytes than
// asked, so the caller must go on from the count.
class LpFile final : public PrintFile {
 public:
  explicit LpFile(int fd) : fd_(fd) {}
  ~LpFile() override { ::close(fd_); }
  PrintIo write(const std::uint8_t* data, std::size_t length) override {
    ssize_t n = ::write(fd_, data, length);
    if (n < 0) return {errno, 0};
    return {0, static_cast<std::size_t>(n)};
  }
  PrintIo timed_write(const std::uint8_t* data, std::size_t length, int timeout_ms) override {
    if (int err = wait(POLLOUT, timeout_ms)) return {err, 0};
    ssize_t n = ::write(fd_, data, length);
    // A poll that reported ready doesn't guarantee that a non-blocking write goes through, so
    // EAGAIN counts as a time-out too.
    if (n < 0) return {errno == EAGAIN ? ETIMEDOUT : errno, 0};
    return {0, static_cast<std::size_t>(n)};
  }
  PrintIo timed_read(std::uint8_t* data, std::size_t length, int timeout_ms) override {
    if (int err = wait(POLLIN, timeout_ms)) return {err, 0};
    ssize_t n = ::read(fd_, data, length);
    if (n < 0) return {errno == EAGAIN ? ETIMEDOUT : errno, 0};
    return {0, static_cast<std::size_t>(n)};
  }

 private:
  // Returns 0 once poll reports any event, an error or hang-up included; the read or write that
  // follows then brings out the real result.
  int wait(short events, int timeout_ms) {
    pollfd p{fd_, events, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return errno;
    if (r == 0) return ETIMEDOUT;
    return 0;
  }
  int fd_;
};

class UsblpBackend final : public UsbPrintBackend {
 public:
  UsblpBackend(std::string sysroot, std::string devroot) : sys_(std::move(sysroot)), dev_(std::move(devroot)) {}

  kv::Result<std::vector<UsbPrinterPort>> enumerate() override {
    std::vector<UsbPrinterPort> ports;
    fs::path cls = sys_ / "class" / "usbmisc";
    std::error_code ec;
    if (!fs::exists(cls, ec)) return ports;  // no usblp devices, or no driver
    fs::directory_iterator it(cls, ec);
    if (ec) return kv::fail("Couldn't enumerate USB printer devices: " + syserr::os_error(ec.value()));
    std::vector<std::string> names;
    for (const auto& e : it) {
      std::string name = e.path().filename().string();
      if (name.rfind("lp", 0) == 0) names.push_back(name);
    }
    // Directory order is unspecified, so sorting makes the list repeatable. It goes by character:
    // lp10 comes before lp2.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
      // Symlinks must be resolved before parent_path can climb the real device tree; on the
      // unresolved path it would only give the lpN folder. An entry that no longer resolves is
      // skipped.
      fs::path iface = fs::canonical(cls / name / "device", ec);
      if (ec) continue;
      fs::path usb = iface.parent_path();  // the interface's parent is the USB device
      auto vid = hex16(attribute(usb / "idVendor"));
      auto pid = hex16(attribute(usb / "idProduct"));
      if (!vid || !pid) continue;
      UsbPrinterPort port;
      port.path = (dev_ / "usb" / name).string();
      auto serial = attribute(usb / "serial");
      if (serial && !serial->empty()) port.serial = serial;
      port.vid = *vid;
      port.pid = *pid;
      ports.push_back(std::move(port));
    }
    return ports;
  }

  std::variant<std::unique_ptr<PrintFile>, int> open(const std::string& path, bool exclusive_rw) override {
    // Non-blocking mode keeps timed_write and timed_read from hanging after their poll. The
    // write-only mode leaves write() blocking.
    int flags = (exclusive_rw ? O_RDWR | O_NONBLOCK : O_WRONLY) | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return errno;
    // usblp itself admits one opener; the lock keeps our own users apart too.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // errno is saved before close can overwrite it. A lock held through another open is reported
      // as EBUSY.
      int err = errno == EWOULDBLOCK ? EBUSY : errno;
      ::close(fd);
      return err;
    }
    return std::unique_ptr<PrintFile>(std::make_unique<LpFile>(fd));
  }

 private:
  fs::path sys_;
  fs::path dev_;
};

}  // namespace

std::unique_ptr<UsbPrintBackend> usblp_backend(std::string sysroot, std::string devroot) {
  return std::make_unique<UsblpBackend>(std::move(sysroot), std::move(devroot));
}

}  // namespace cutter
