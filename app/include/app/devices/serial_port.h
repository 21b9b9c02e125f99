#pragma once
// Our termios layer for serial ports: raw 8N1 without flow control, one
// opener at a time, and waits that bound each step rather than a whole job.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zarvik-core/base/result.h"

namespace serial {

enum class PortKind { Usb, Pci, Bluetooth, Unknown };

struct PortInfo {
  std::string name;  // the device node, e.g. /dev/ttyUSB0
  PortKind kind = PortKind::Unknown;
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
};

// Ports the system lists under sysroot/class/tty, in the order the folder
// gives them sorted by name. Legacy UARTs with no hardware behind are left out.
kv::Result<std::vector<PortInfo>> enumerate_ports(const std::string& sysroot = "/sys");

enum class ReadStatus { Data, TimedOut, Failed };

struct ReadOutcome {
  ReadStatus status = ReadStatus::TimedOut;
  std::size_t count = 0;
  std::string error;  // for Failed
};

class Port {
 public:
  // Opens `path` exactly as given; refuses anything that is not a terminal.
  // Errors are the system's text ("Not a serial port" for other files).
  static kv::Result<Port> open(const std::string& path, std::uint32_t baud, std::chrono::milliseconds timeout);

  Port(Port&& other) noexcept;
  Port& operator=(Port&& other) noexcept;
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;
  ~Port();

  // Writes every byte; fails when no byte can be written for the time-out.
  kv::Status write_all(std::span<const std::uint8_t> bytes);
  // Returns once the driver has transmitted everything written.
  kv::Status flush();
  // Reads what is there, waiting at most the time-out for the first byte.
  ReadOutcome read_some(std::uint8_t* buffer, std::size_t capacity);

 private:
  explicit Port(int fd, std::chrono::milliseconds timeout) : fd_(fd), timeout_(timeout) {}
  int fd_ = -1;
  std::chrono::milliseconds timeout_{0};
};

// The text for a port that would not open (errno value); a refusal says
// which group owns serial ports and how to join it.
std::string open_error(int error);

// Sets the line speed, standard or not. Returns 0 or an errno value.
int set_baud(int fd, std::uint32_t baud);

}  // namespace serial
