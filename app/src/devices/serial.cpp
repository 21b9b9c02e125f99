/*
 * Lists serial ports for display and sends data through them, either as one block of bytes or as
 * G-code line by line. Both senders check their arguments, open a Port and leave closing to its
 * destructor, so an early return needs no clean-up. With wait_ok, stream_gcode writes a line,
 * flushes it and then reads until the controller answers, which keeps at most one line
 * unacknowledged.
 */
#include "app/devices/serial.h"

#include <array>

#include "zarvik-core/base/unicode.h"
#include "zarvik-plot/text.h"

namespace serial {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Waits for the controller to acknowledge the line just sent.
kv::Status await_ok(Port& port, const std::string& name, std::chrono::milliseconds deadline_after) {
  const auto deadline = std::chrono::steady_clock::now() + deadline_after;
  std::string reply;
  std::array<std::uint8_t, 256> buffer{};
  // The deadline is tested only between reads, so the wait can run over by about one port
  // time-out. A quiet port is no failure before that.
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline)
      return kv::fail("Timed out waiting for the controller on " + name + ".");
    ReadOutcome r = port.read_some(buffer.data(), buffer.size());
    if (r.status == ReadStatus::Failed) return kv::fail("Read failed on " + name + ": " + r.error);
    if (r.status == ReadStatus::TimedOut || r.count == 0) continue;
    reply += unicode::decode_lossy(std::string_view(reinterpret_cast<const char*>(buffer.data()), r.count));
    // One read may bring several lines or just part of one. If "o" arrives first and "k" with the
    // newline later, reply joins them and the line is seen as "ok" once its newline is there.
    for (std::size_t nl; (nl = reply.find('\n')) != std::string::npos;) {
      std::string line = profile::text::to_lower(unicode::trim(std::string_view(reply).substr(0, nl + 1)));
      reply.erase(0, nl + 1);
      if (starts_with(line, "ok")) return {};
      // The line is already in lower case, so "ALARM:1" matches too. Lines with other beginnings
      // are passed over and the wait goes on.
      if (starts_with(line, "error") || starts_with(line, "alarm")) return kv::fail("Controller reported: " + line);
    }
  }
}

}  // namespace

std::string describe_port(const PortInfo& port) {
  switch (port.kind) {
    case PortKind::Usb: {
      // A missing part leaves a stray space at one end, which the trim removes. With both missing
      // nothing is left and the general name is used.
      std::string joined = port.manufacturer.value_or("") + " " + port.product.value_or("");
      std::string_view trimmed = unicode::trim(joined);
      return trimmed.empty() ? std::string("USB serial") : std::string(trimmed);
    }
    case PortKind::Pci:
      return "PCI";
    case PortKind::Bluetooth:
      return "Bluetooth";
    case PortKind::Unknown:
      break;
  }
  return {};
}

kv::Result<std::vector<SerialPortEntry>> list_serial_ports(const std::string& sysroot) {
  auto ports = enumerate_ports(sysroot);
  if (!ports.ok()) return kv::fail("Serial error: " + ports.message());
  std::vector<SerialPortEntry> entries;
  for (const auto& p : *ports) entries.push_back({p.name, describe_port(p)});
  return entries;
}

std::string send_failed(const std::string& port, const std::string& err) {
  return "Send failed on " + port + ": " + err;
}

std::string flush_failed(const std::string& port, const std::string& err) {
  return "Flush failed on " + port + ": " + err;
}

kv::Status send_serial(std::span<const std::uint8_t> bytes, const std::string& port, std::uint32_t baud) {
  if (bytes.empty()) return kv::fail("Nothing to send.");
  if (port.empty()) return kv::fail("No serial port selected.");
  auto opened = Port::open(port, baud, std::chrono::seconds(5));
  if (!opened.ok()) return kv::fail("Couldn't open " + port + ": " + opened.message());
  if (auto w = opened->write_all(bytes); !w.ok()) return kv::fail("Failed while sending to " + port + ": " + w.message());
  // Waits until the written bytes have left the port, so that success means more than having
  // filled the driver's queue.
  if (auto f = opened->flush(); !f.ok()) return kv::fail("Failed to flush " + port + ": " + f.message());
  return {};
}

kv::Status stream_gcode(const std::vector<std::string>& lines, const std::string& port, std::uint32_t baud,
                        bool wait_ok, const StreamTimings& timings) {
  if (lines.empty()) return kv::fail("Nothing to send.");
  if (port.empty()) return kv::fail("No serial port selected.");
  auto opened = Port::open(port, baud, timings.port_timeout);
  if (!opened.ok()) return kv::fail("Couldn't open " + port + ": " + opened.message());
  Port& p = *opened;
  for (const auto& raw : lines) {
    std::string_view line = unicode::trim(raw);
    // Blank lines and lines that start as comments are never sent, so no acknowledgement is
    // awaited for them. A comment after a command, as in "G1 X5 (note)", goes out with it.
    if (line.empty() || line.front() == '(' || line.front() == ';') continue;
    std::string out(line);
    out += '\n';
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
    if (auto w = p.write_all(bytes); !w.ok()) return kv::fail(send_failed(port, w.message()));
    // The line must be out before the wait starts, or the time spent sending it would use up the
    // acknowledgement deadline.
    if (auto f = p.flush(); !f.ok()) return kv::fail(flush_failed(port, f.message()));
    if (wait_ok) KV_CHECK(await_ok(p, port, timings.ack_deadline));
  }
  return {};
}

}  // namespace serial
