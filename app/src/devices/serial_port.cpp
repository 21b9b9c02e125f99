/*
 * Finds serial ports through sysfs and wraps an open one in Port, which owns its descriptor and
 * closes it. Port::open takes the port for itself, switches it to raw 8-bit mode and then sets the
 * speed. The descriptor stays non-blocking, so write_all and read_some do their waiting in poll,
 * limited by the port's time-out. flush has no such limit, as it blocks until the output has
 * drained.
 */
#include "app/devices/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "app/shell/syserr.h"

namespace serial {
namespace {

namespace fs = std::filesystem;

// To poll, a negative number means waiting for ever, so it becomes 0. The upper limit, about 12
// days, keeps the value within an int.
int poll_ms(std::chrono::milliseconds timeout) {
  return static_cast<int>(std::clamp<long long>(timeout.count(), 0, 1LL << 30));
}

// A file that can't be opened gives nullopt, while an empty one gives an empty string.
std::optional<std::string> read_attribute(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string value;
  std::getline(in, value);
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return value;
}

// The subsystem is a symbolic link, and the last part of its target is the name: a link ending in
// bus/usb gives "usb". On failure the empty result matches none of the names compared with it.
std::string subsystem_of(const fs::path& device) {
  std::error_code ec;
  auto link = fs::read_symlink(device / "subsystem", ec);
  return ec ? std::string() : link.filename().string();
}

PortInfo describe_tty(const fs::path& sysroot, const std::string& name, const fs::path& device) {
  PortInfo info;
  info.name = "/dev/" + name;
  if (name.rfind("rfcomm", 0) == 0) {
    info.kind = PortKind::Bluetooth;
    return info;
  }
  std::error_code ec;
  // The device entry is a link. It has to be resolved first, because parent_path works on the text
  // of the path and would otherwise climb the class directory, not the device tree.
  fs::path dev = fs::canonical(device, ec);
  if (ec) return info;
  // Walk up from the tty's device towards the root looking for the USB
  // device (it carries idVendor) or a PCI function.
  for (fs::path p = dev; p.has_relative_path() && p != sysroot; p = p.parent_path()) {
    // The nearest ancestor decides. A USB adapter usually hangs below a PCI host controller, so
    // the walk must stop at the USB device before it gets that far.
    if (fs::exists(p / "idVendor", ec)) {
      info.kind = PortKind::Usb;
      info.manufacturer = read_attribute(p / "manufacturer");
      info.product = read_attribute(p / "product");
      return info;
    }
    if (subsystem_of(p) == "pci") {
      info.kind = PortKind::Pci;
      return info;
    }
    if (p == p.parent_path()) break;
  }
  return info;
}

}  // namespace

std::string open_error(int error) {
  std::string text = syserr::os_error(error);
  // Debian gives serial ports to root and the dialout group.
  if (error == EACCES || error == EPERM)
    text += ". Serial ports (/dev/ttyUSB*, /dev/ttyACM*) belong to the dialout group: run sudo adduser $USER dialout "
            "and log in again.";
  return text;
}

kv::Result<std::vector<PortInfo>> enumerate_ports(const std::string& sysroot) {
  fs::path root(sysroot);
  fs::path ttys = root / "class" / "tty";
  std::error_code ec;
  fs::directory_iterator it(ttys, ec);
  if (ec) return kv::fail(ec.message());
  std::vector<std::string> names;
  for (const auto& entry : it) names.push_back(entry.path().filename().string());
  // Directory order is not defined, so the names are sorted to keep the list steady. The order is
  // by text, which puts ttyUSB10 before ttyUSB2.
  std::sort(names.begin(), names.end());
  std::vector<PortInfo> ports;
  for (const auto& name : names) {
    fs::path device = ttys / name / "device";
    if (!fs::exists(device, ec)) continue;  // virtual terminals, ptys
    // The legacy 8250 driver registers ports that have no UART behind them.
    std::string driver_subsystem = subsystem_of(device);
    // Only built-in ports are tested this way; a USB adapter has another subsystem and goes
    // straight into the list. A missing type file also drops the port.
    if (driver_subsystem == "platform" || driver_subsystem == "pnp") {
      auto type = read_attribute(ttys / name / "type");
      if (!type || *type == "0") continue;
    }
    ports.push_back(describe_tty(root, name, device));
  }
  return ports;
}

kv::Result<Port> Port::open(const std::string& path, std::uint32_t baud, std::chrono::milliseconds timeout) {
  // Never create a file, and never let a terminal become our controlling one.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return kv::fail(open_error(errno));
  // From here the Port owns the descriptor, so each failing return below closes it and drops the
  // lock with it.
  Port port(fd, timeout);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) return kv::fail("Not a serial port");
  // One opener at a time: the advisory lock covers other processes of ours
  // (and root, which TIOCEXCL does not stop); TIOCEXCL covers everyone else.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return kv::fail(syserr::os_error(errno == EWOULDBLOCK ? EBUSY : errno));
  ioctl(fd, TIOCEXCL);
  termios tio {};
  if (tcgetattr(fd, &tio) != 0) return kv::fail(syserr::os_error(errno));
  cfmakeraw(&tio);
  // Gives 8 data bits, no parity, one stop bit and no hardware flow control. CLOCAL ignores the
  // modem lines, and CREAD turns the receiver on.
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With both at 0 the terminal layer itself never waits for input; read_some waits in poll
  // instead.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return kv::fail(syserr::os_error(errno));
  // Has to follow tcsetattr, which would otherwise put back the speed stored in tio.
  if (int err = set_baud(fd, baud)) return kv::fail(syserr::os_error(err));
  return port;
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs to
// the new object.
Port::Port(Port&& other) noexcept : fd_(other.fd_), timeout_(other.timeout_) { other.fd_ = -1; }

Port& Port::operator=(Port&& other) noexcept {
  // Without this test, assigning a Port to itself would close its own descriptor.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    timeout_ = other.timeout_;
    other.fd_ = -1;
  }
  return *this;
}

Port::~Port() {
  if (fd_ >= 0) ::close(fd_);
}

kv::Status Port::write_all(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN only means that the output queue is full, so it leads to the wait below. After that
    // wait the write is tried again with the remaining bytes.
    if (n < 0 && errno != EAGAIN) return kv::fail(syserr::os_error(errno));
    // The time-out bounds how long the port may refuse bytes, not the job.
    pollfd p{fd_, POLLOUT, 0};
    int r = ::poll(&p, 1, poll_ms(timeout_));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return kv::fail(syserr::os_error(errno));
    if (r == 0) return kv::fail(syserr::os_error(ETIMEDOUT));
    // If the port also reports room to write, the loop goes on and the next write shows whether it
    // still works.
    if ((p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLOUT)) return kv::fail("device disconnected");
  }
  return {};
}

kv::Status Port::flush() {
  while (tcdrain(fd_) != 0) {
    if (errno != EINTR) return kv::fail(syserr::os_error(errno));
  }
  return {};
}

// Returns as soon as some bytes are there, not when the buffer is full. Silence is reported as
// TimedOut, apart from Failed, so that a caller such as await_ok can keep waiting.
ReadOutcome Port::read_some(std::uint8_t* buffer, std::size_t capacity) {
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, poll_ms(timeout_));
  } while (r < 0 && errno == EINTR);
  if (r < 0) return {ReadStatus::Failed, 0, syserr::os_error(errno)};
  if (r == 0) return {ReadStatus::TimedOut, 0, {}};
  ssize_t n;
  do {
    n = ::read(fd_, buffer, capacity);
  } while (n < 0 && errno == EINTR);
  if (n > 0) return {ReadStatus::Data, static_cast<std::size_t>(n), {}};
  // poll reported input but none was left to read, which is treated like a quiet port.
  if (n < 0 && errno == EAGAIN) return {ReadStatus::TimedOut, 0, {}};
  // Readable yet nothing to read, or EIO: the other end has gone away.
  if (n == 0 || errno == EIO || (p.revents & POLLHUP)) return {ReadStatus::Failed, 0, "device disconnected"};
  return {ReadStatus::Failed, 0, syserr::os_error(errno)};
}

}  // namespace serial
