#pragma once
// Cutters on USB: finding them, asking them for their model, sending jobs,
// and the diagnostics report.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/devices/usb.h"
#include "zarvik-core/base/result.h"

namespace cutter {

// The printer-class path of the other platform's form, "...#vid_XXXX&pid_XXXX#serial#{guid}".
std::optional<UsbPrinterPort> parse_usb_ids(std::string_view path);

std::vector<OutEndpoint> out_endpoint_candidates(const ConfigDesc& config);

std::string describe_open_error(UsbErrorKind kind);
std::string describe_claim_error(UsbErrorKind kind, std::uint8_t interface, std::size_t candidates);
// For a printer-class device that would not open (errno value).
std::string describe_usbprint_open_error(int error);

extern const std::string_view kAdvice;

struct SendReport {
  std::uint64_t bytes = 0;
  std::uint8_t interface = 0;
  std::uint8_t endpoint = 0;
  std::string kind;
  std::string route;
  std::uint64_t elapsed_ms = 0;
};

// Takes USB_LOCK for the whole send. Blocking.
kv::Result<SendReport> send_usb(UsbBackend& usb, UsbPrintBackend& print, std::span<const std::uint8_t> bytes,
                                std::uint16_t vid, std::uint16_t pid, const std::optional<std::string>& serial);

// Model queries: the answer (0..256 bytes, empty when the cutter said
// nothing in time) or an error text. The caller holds USB_LOCK.
kv::Result<std::string> query_model_libusb(UsbDevice& device, std::string_view query);
kv::Result<std::string> query_model_usbprint(UsbPrintBackend& print, const std::string& path, std::string_view query);

bool looks_like_cutter(std::string_view product, std::string_view manufacturer);

struct DetectedCutter {
  std::string name;
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
  std::optional<std::string> serial;
  std::optional<std::string> profile_id;
  bool profile_certain = false;
  std::optional<std::string> model;
  std::vector<std::string> also;
};

kv::Result<std::vector<DetectedCutter>> list_cutters(UsbBackend& usb, UsbPrintBackend& print,
                                                     const std::optional<std::string>& preferred);

std::vector<std::string> describe_candidates(std::span<const OutEndpoint> candidates);

// The plain-text diagnostics report.
// `header` names the program, e.g. "Korvantile 1.2.9 on linux x86_64".
kv::Result<std::string> probe_cutters(UsbBackend& usb, UsbPrintBackend& print, std::string_view header);

}  // namespace cutter
