#pragma once
// Cutters and plotters on serial ports: the port list, raw job sends, and
// G-code streaming that waits for each line's acknowledgement.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/devices/serial_port.h"
#include "zarvik-core/base/result.h"

namespace serial {

struct SerialPortEntry {
  std::string name;
  std::string description;
};

std::string describe_port(const PortInfo& port);

kv::Result<std::vector<SerialPortEntry>> list_serial_ports(const std::string& sysroot = "/sys");

kv::Status send_serial(std::span<const std::uint8_t> bytes, const std::string& port, std::uint32_t baud);

struct StreamTimings {
  std::chrono::milliseconds port_timeout{200};
  std::chrono::milliseconds ack_deadline{30000};
};

kv::Status stream_gcode(const std::vector<std::string>& lines, const std::string& port, std::uint32_t baud,
                        bool wait_ok, const StreamTimings& timings = {});

std::string send_failed(const std::string& port, const std::string& err);
std::string flush_failed(const std::string& port, const std::string& err);

}  // namespace serial
