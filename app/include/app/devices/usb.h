#pragma once
// The USB side of cutter connections: descriptor records, the error kinds
// with their names and texts, and the two small interfaces every USB
// algorithm runs over (the USB library, and the kernel's printer-class
// devices). Production adapters sit in usb_libusb.cpp and usb_usblp.cpp;
// tests drive the same algorithms through scripted fakes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zarvik-core/base/result.h"

namespace cutter {

enum class UsbErrorKind {
  Io, InvalidParam, Access, NoDevice, NotFound, Busy, Timeout, Overflow, Pipe, Interrupted, NoMem,
  NotSupported, BadDescriptor, Other
};

// libusb return codes -1..-12 in order, everything else Other.
UsbErrorKind kind_from_code(int code);
std::string_view kind_name(UsbErrorKind kind);
std::string_view kind_text(UsbErrorKind kind);

// A value or the kind of the USB failure that prevented it.
template <class T>
using UsbResult = std::variant<T, UsbErrorKind>;

template <class T>
bool failed(const UsbResult<T>& r) { return r.index() == 1; }
template <class T>
UsbErrorKind kind_of(const UsbResult<T>& r) { return std::get<1>(r); }

struct EndpointDesc {
  std::uint8_t address = 0;
  std::uint8_t attributes = 0;
  std::uint16_t max_packet_size = 0;
};

struct AltSetting {
  std::uint8_t interface_number = 0;
  std::uint8_t interface_class = 0;
  std::uint8_t interface_subclass = 0;
  std::uint8_t interface_protocol = 0;
  std::vector<EndpointDesc> endpoints;
};

struct InterfaceDesc {
  std::vector<AltSetting> alt_settings;
};

struct ConfigDesc {
  std::vector<InterfaceDesc> interfaces;
};

struct DeviceDesc {
  std::uint8_t device_class = 0;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  std::uint8_t manufacturer_index = 0;
  std::uint8_t product_index = 0;
  std::uint8_t serial_index = 0;
};

enum class TransferType { Bulk, Interrupt };

struct OutEndpoint {
  std::uint16_t max_packet_size = 0;  // as stored, no bits masked
  std::uint8_t interface = 0;
  std::uint8_t endpoint = 0;
  TransferType kind = TransferType::Bulk;
};

struct Transfer {
  std::optional<UsbErrorKind> error;
  std::size_t transferred = 0;
};

class UsbHandle {
 public:
  virtual ~UsbHandle() = default;
  virtual std::optional<UsbErrorKind> claim_interface(std::uint8_t number) = 0;
  virtual void release_interface(std::uint8_t number) = 0;
  virtual void set_auto_detach_kernel_driver() = 0;
  virtual Transfer bulk(std::uint8_t endpoint, std::uint8_t* data, std::size_t length, unsigned timeout_ms) = 0;
  virtual Transfer interrupt(std::uint8_t endpoint, std::uint8_t* data, std::size_t length, unsigned timeout_ms) = 0;
  // ASCII string descriptor in the device's first language; none on failure.
  virtual std::optional<std::string> string_ascii(std::uint8_t index) = 0;
};

class UsbDevice {
 public:
  virtual ~UsbDevice() = default;
  virtual UsbResult<DeviceDesc> descriptor() = 0;
  virtual UsbResult<ConfigDesc> active_config() = 0;
  virtual std::uint8_t bus_number() = 0;
  virtual std::uint8_t device_address() = 0;
  virtual UsbResult<std::unique_ptr<UsbHandle>> open() = 0;
};

using DeviceList = std::vector<std::shared_ptr<UsbDevice>>;

class UsbBackend {
 public:
  virtual ~UsbBackend() = default;
  virtual UsbResult<DeviceList> devices() = 0;
  virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
};

// One printer-class device interface.
struct UsbPrinterPort {
  std::string path;
  std::optional<std::string> serial;
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
};

// Outcome of one printer-class I/O call: bytes moved or an errno value.
struct PrintIo {
  int error = 0;
  std::size_t count = 0;
};

class PrintFile {
 public:
  virtual ~PrintFile() = default;
  // One blocking write of as much as the driver takes.
  virtual PrintIo write(const std::uint8_t* data, std::size_t length) = 0;
  // Writes and reads that give up after the time-out (count 0, error ETIMEDOUT).
  virtual PrintIo timed_write(const std::uint8_t* data, std::size_t length, int timeout_ms) = 0;
  virtual PrintIo timed_read(std::uint8_t* data, std::size_t length, int timeout_ms) = 0;
};

class UsbPrintBackend {
 public:
  virtual ~UsbPrintBackend() = default;
  virtual kv::Result<std::vector<UsbPrinterPort>> enumerate() = 0;
  // Opens for a job (write only) or for a model query (read and write, no
  // other opener). Failure: an errno value.
  virtual std::variant<std::unique_ptr<PrintFile>, int> open(const std::string& path, bool exclusive_rw) = 0;
};

// The process-wide lock that keeps two users of a cutter's USB connection apart.
extern std::mutex USB_LOCK;

// The production adapters: libusb (one context for the process, made on
// first use) and the kernel's usblp devices under /sys and /dev.
UsbBackend& libusb_backend();
std::unique_ptr<UsbPrintBackend> usblp_backend(std::string sysroot = "/sys", std::string devroot = "/dev");

}  // namespace cutter
