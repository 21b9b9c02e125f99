/*
 * Plays back scripted USB devices and records what the code under test does to them. A test fills
 * a DeviceScript and passes it to Usb::add, which wraps it in a Device; the code under test then
 * finds it through devices(), opens it and transfers through a Handle. Handles answer from the
 * device's script and write to its Log, which stays readable after a handle is gone. They hold
 * references to both, and devices refer to the backend's Clock, so the backend has to outlive its
 * devices and a device its handles. PrintNone stands apart and replaces the print backend with one
 * that opens nothing.
 */
#pragma once
// Scripted stand-ins for the USB library and the printer-class devices,
// behind the same interfaces the production adapters implement.
#include <cerrno>
#include <deque>
#include <functional>
#include <map>

#include "app/devices/usb.h"

namespace fake {

// Time stands still until a test moves it, so time limits can be tested without waiting.
struct Clock {
  std::chrono::steady_clock::time_point t{};
  void advance(std::chrono::milliseconds d) { t += d; }
};

// Errors left unset mean success, so a test names just the failures it wants.
struct DeviceScript {
  cutter::DeviceDesc desc;
  cutter::ConfigDesc config;
  std::optional<cutter::UsbErrorKind> open_error;
  std::optional<cutter::UsbErrorKind> config_error;
  std::map<std::uint8_t, std::string> strings;
  // Keyed by interface number; a number without an entry is claimed successfully.
  std::map<std::uint8_t, cutter::UsbErrorKind> claim_errors;
  // OUT transfers: given the requested length and the bytes sent so far,
  // the outcome; the default moves everything.
  std::function<cutter::Transfer(std::size_t length, std::size_t sent_before)> out;
  // IN transfers answer with this reply (and error, e.g. a time-out).
  std::string reply;
  // Returned together with the reply's bytes, not in place of them, so a read can deliver data and
  // still report a time-out.
  std::optional<cutter::UsbErrorKind> reply_error;
  std::uint8_t bus = 1, address = 4;
};

// For OUT transfers the lengths are those requested, while the bytes are those accepted: a request
// for 64 that moves 10 adds one length of 64 and 10 bytes.
struct Log {
  std::vector<std::size_t> out_lengths;
  std::vector<std::uint8_t> out_bytes;
  std::vector<std::uint8_t> claimed, released;
  int opens = 0;
};

class Handle final : public cutter::UsbHandle {
 public:
  Handle(DeviceScript& s, Log& log, Clock& clock) : s_(s), log_(log), clock_(clock) {}
  std::optional<cutter::UsbErrorKind> claim_interface(std::uint8_t n) override {
    // A refused claim returns before the log entry, so claimed lists successes alone.
    if (auto it = s_.claim_errors.find(n); it != s_.claim_errors.end()) return it->second;
    log_.claimed.push_back(n);
    return std::nullopt;
  }
  void release_interface(std::uint8_t n) override { log_.released.push_back(n); }
  void set_auto_detach_kernel_driver() override {}
  // Bulk and interrupt transfers share one path and ignore the time-out argument; a time-out
  // happens when the script says so.
  cutter::Transfer bulk(std::uint8_t ep, std::uint8_t* d, std::size_t n, unsigned) override { return io(ep, d, n); }
  cutter::Transfer interrupt(std::uint8_t ep, std::uint8_t* d, std::size_t n, unsigned) override { return io(ep, d, n); }
  std::optional<std::string> string_ascii(std::uint8_t index) override {
    auto it = s_.strings.find(index);
    if (it == s_.strings.end()) return std::nullopt;
    return it->second;
  }

 private:
  cutter::Transfer io(std::uint8_t ep, std::uint8_t* d, std::size_t n) {
    // The top bit of a USB endpoint address gives the direction: 0x81 reads from the device, 0x01
    // writes to it.
    if (ep & 0x80) {
      // The reply is not used up. With a reply of 20 bytes, two reads of 8 both return its first
      // 8.
      std::size_t k = std::min(n, s_.reply.size());
      std::copy_n(s_.reply.begin(), k, d);
      return {s_.reply_error, k};
    }
    log_.out_lengths.push_back(n);
    // The script sees the total sent before this transfer. That total belongs to the device, so it
    // carries on across a close and a second open.
    cutter::Transfer t = s_.out ? s_.out(n, log_.out_bytes.size()) : cutter::Transfer{std::nullopt, n};
    // The cap keeps the copy inside the caller's buffer even if a script reports more than was
    // requested; the caller still gets the scripted figure.
    log_.out_bytes.insert(log_.out_bytes.end(), d, d + std::min(t.transferred, n));
    return t;
  }
  DeviceScript& s_;
  Log& log_;
  Clock& clock_;
};

class Device final : public cutter::UsbDevice {
 public:
  Device(DeviceScript s, Clock& clock) : s_(std::move(s)), clock_(clock) {}
  cutter::UsbResult<cutter::DeviceDesc> descriptor() override { return s_.desc; }
  cutter::UsbResult<cutter::ConfigDesc> active_config() override {
    if (s_.config_error) return *s_.config_error;
    return s_.config;
  }
  std::uint8_t bus_number() override { return s_.bus; }
  std::uint8_t device_address() override { return s_.address; }
  cutter::UsbResult<std::unique_ptr<cutter::UsbHandle>> open() override {
    // Counted before the error check, so failed attempts to open show up too.
    ++log.opens;
    if (s_.open_error) return *s_.open_error;
    return std::unique_ptr<cutter::UsbHandle>(std::make_unique<Handle>(s_, log, clock_));
  }
  Log log;

 private:
  DeviceScript s_;
  Clock& clock_;
};

class Usb final : public cutter::UsbBackend {
 public:
  // The list and the caller share the device, so a test can keep the returned pointer and read its
  // log afterwards.
  std::shared_ptr<Device> add(DeviceScript s) {
    auto d = std::make_shared<Device>(std::move(s), clock);
    list.push_back(d);
    return d;
  }
  cutter::UsbResult<cutter::DeviceList> devices() override {
    if (list_error) return *list_error;
    return cutter::DeviceList(list.begin(), list.end());
  }
  std::chrono::steady_clock::time_point now() override { return clock.t; }
  Clock clock;
  std::vector<std::shared_ptr<Device>> list;
  std::optional<cutter::UsbErrorKind> list_error;
};

// Lists no ports and fails each open with ENOENT unless a test sets other values.
class PrintNone final : public cutter::UsbPrintBackend {
 public:
  kv::Result<std::vector<cutter::UsbPrinterPort>> enumerate() override { return ports; }
  std::variant<std::unique_ptr<cutter::PrintFile>, int> open(const std::string&, bool) override { return open_error; }
  std::vector<cutter::UsbPrinterPort> ports;
  int open_error = ENOENT;
};

// A device with one OUT endpoint (and a bulk IN at 0x81 when asked).
inline DeviceScript cutter_device(std::uint16_t vid, std::uint16_t pid, std::uint8_t out_attributes,
                                  std::uint16_t max_packet, bool with_in = true) {
  // The default script has no errors and takes every OUT transfer in full.
  DeviceScript s;
  s.desc = {0, vid, pid, 1, 2, 3};
  cutter::AltSetting alt{0, 7, 1, 2, {}};
  alt.endpoints.push_back({0x01, out_attributes, max_packet});
  if (with_in) alt.endpoints.push_back({0x81, 2, 64});
  s.config.interfaces.push_back({{alt}});
  return s;
}

}  // namespace fake
