/*
 * Sends a whole job to the cutter with the given USB ids. The usbprint route comes first, and
 * libusb is used only when the printer ports can't be listed or none has the ids. Once a port is
 * chosen its outcome is final, and a failure there is not tried again over libusb. USB_LOCK is
 * held from the search to the last byte, so calls to send_usb run one after another.
 */
#include <algorithm>
#include <cerrno>

#include "app/devices/cutter.h"
#include "app/shell/syserr.h"
#include "zarvik-core/base/numeric.h"

namespace cutter {
namespace {

using Clock = std::chrono::steady_clock;

// A negative span becomes 0, because the cast to unsigned would turn it into a huge number.
std::uint64_t millis_since(Clock::time_point start, Clock::time_point end) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// Seconds with exactly one decimal, independent of the C locale.
std::string tenths_of_seconds(Clock::duration d) {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  if (us < 0) us = 0;
  // Half a tenth is added before the division so that it rounds: 1250000 microseconds give 13 and
  // print as 1.3, while 1249999 give 12 and print as 1.2.
  long long tenths = (us + 50000) / 100000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// An exact serial match wins wherever it stands in the list; otherwise the first port with the ids
// is taken. The result points into ports, which has to outlive it.
const UsbPrinterPort* choose_port(const std::vector<UsbPrinterPort>& ports, std::uint16_t vid, std::uint16_t pid,
                                  const std::optional<std::string>& serial) {
  const UsbPrinterPort* first = nullptr;
  for (const auto& p : ports) {
    if (p.vid != vid || p.pid != pid) continue;
    if (!first) first = &p;
    if (serial && p.serial && *p.serial == *serial) return &p;
  }
  return first;
}

kv::Result<SendReport> send_usbprint(UsbBackend& usb, UsbPrintBackend& print, const UsbPrinterPort& port,
                                     std::span<const std::uint8_t> bytes) {
  auto start = usb.now();
  auto opened = print.open(port.path, false);
  if (opened.index() == 1) return kv::fail(describe_usbprint_open_error(std::get<1>(opened)));
  auto file = std::move(std::get<0>(opened));
  std::size_t done = 0;
  // A write may take only part of the data, so each pass starts at the first unsent byte. An
  // interrupted call is repeated from the same place.
  while (done < bytes.size()) {
    PrintIo io = file->write(bytes.data() + done, bytes.size() - done);
    if (io.error == EINTR) continue;
    if (io.error != 0)
      return kv::fail("Failed while sending to the cutter after " + std::to_string(done) + " of " +
                      std::to_string(bytes.size()) + " bytes: " + syserr::os_error(io.error));
    // A count of zero without an error would leave done unchanged and the loop would never end.
    if (io.count == 0) return kv::fail("The cutter stopped accepting data.");
    done += io.count;
  }
  // The file is let go before the clock is read, so the reported time includes closing it.
  file.reset();
  return SendReport{bytes.size(), 0, 0, "usbprint", "usbprint", millis_since(start, usb.now())};
}

// The device with the ids, and the serial when one was given and can be read.
std::shared_ptr<UsbDevice> choose_device(const DeviceList& list, std::uint16_t vid, std::uint16_t pid,
                                         const std::optional<std::string>& serial) {
  for (const auto& dev : list) {
    auto desc = dev->descriptor();
    if (failed(desc)) continue;
    const DeviceDesc& d = std::get<0>(desc);
    if (d.vendor != vid || d.product != pid) continue;
    if (!serial) return dev;
    // The serial string can be read only through an open handle. This one is local and is gone
    // before send_usb opens the chosen device for the job.
    auto handle = dev->open();
    if (failed(handle) || d.serial_index == 0) return dev;
    auto text = std::get<0>(handle)->string_ascii(d.serial_index);
    if (!text || *text == *serial) return dev;
  }
  return nullptr;
}

}  // namespace

kv::Result<SendReport> send_usb(UsbBackend& usb, UsbPrintBackend& print, std::span<const std::uint8_t> bytes,
                                std::uint16_t vid, std::uint16_t pid, const std::optional<std::string>& serial) {
  if (bytes.empty()) return kv::fail("Nothing to send.");
  std::lock_guard<std::mutex> lock(USB_LOCK);

  auto ports = print.enumerate();
  // A failed listing is not reported, since libusb may still reach the device.
  if (ports.ok()) {
    if (const UsbPrinterPort* port = choose_port(*ports, vid, pid, serial)) return send_usbprint(usb, print, *port, bytes);
  }

  auto list = usb.devices();
  if (failed(list)) return kv::fail("USB error: " + std::string(kind_text(kind_of(list))));
  auto device = choose_device(std::get<0>(list), vid, pid, serial);
  if (!device) return kv::fail("Cutter not found. Make sure it's plugged in and powered on.");

  auto config = device->active_config();
  if (failed(config))
    return kv::fail("Couldn't read the cutter's USB configuration: " + std::string(kind_text(kind_of(config))));
  auto candidates = out_endpoint_candidates(std::get<0>(config));
  if (candidates.empty())
    return kv::fail("This device has no OUT endpoint to receive data, so it cannot be driven over USB. Use "
                    "Transport \u2192 Printer/driver queue or Serial instead.");

  auto opened = device->open();
  if (failed(opened)) return kv::fail(describe_open_error(kind_of(opened)));
  auto& handle = std::get<0>(opened);
  handle->set_auto_detach_kernel_driver();
  // Points into candidates, so that vector must stay unchanged until the interface is released.
  const OutEndpoint* chosen = nullptr;
  UsbErrorKind last_kind = UsbErrorKind::Other;
  std::uint8_t last_interface = 0;
  // The candidates are tried in order until one can be claimed. If none can, the message describes
  // the last failure and says how many were tried.
  for (const auto& c : candidates) {
    auto err = handle->claim_interface(c.interface);
    if (!err) {
      chosen = &c;
      break;
    }
    last_kind = *err;
    last_interface = c.interface;
  }
  if (!chosen) return kv::fail(describe_claim_error(last_kind, last_interface, candidates.size()));

  const bool bulk = chosen->kind == TransferType::Bulk;
  // Interrupt data goes out one packet at a time. The lower limit of 1 matters when a descriptor
  // gives a packet size of 0, as the loop would then ask for empty transfers.
  const std::size_t chunk = bulk ? 4096 : std::max<std::size_t>(chosen->max_packet_size, 1);
  std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
  auto start = usb.now();
  std::size_t done = 0;
  // Only a placeholder: each way out of the loop below sets the real result first.
  kv::Result<SendReport> result = kv::fail("");
  for (;;) {
    if (done == buffer.size()) {
      result = SendReport{buffer.size(), chosen->interface, chosen->endpoint, bulk ? "bulk" : "interrupt", "libusb",
                          millis_since(start, usb.now())};
      break;
    }
    std::size_t n = std::min(chunk, buffer.size() - done);
    Transfer t = bulk ? handle->bulk(chosen->endpoint, buffer.data() + done, n, 5000)
                      : handle->interrupt(chosen->endpoint, buffer.data() + done, n, 5000);
    if (t.error) {
      // Some errors still moved data. If a bulk transfer of 4096 bytes times out after 1000, done
      // grows by 1000 and the next pass carries on from there, so nothing is sent twice. With no
      // bytes moved the job fails.
      bool partial_ok = t.transferred > 0 && (*t.error == UsbErrorKind::Interrupted ||
                                              (bulk && *t.error == UsbErrorKind::Timeout));
      if (!partial_ok) {
        result = kv::fail("Failed while sending to the cutter after " + std::to_string(done) + " of " +
                          std::to_string(buffer.size()) + " bytes (" + tenths_of_seconds(usb.now() - start) +
                          " s in): " + std::string(kind_text(*t.error)));
        break;
      }
    } else if (t.transferred == 0) {
      result = kv::fail("The cutter stopped accepting data.");
      break;
    }
    done += std::min(t.transferred, n);
  }
  // The loop is left by break and not by return, so success and failure both pass through this
  // release.
  handle->release_interface(chosen->interface);
  return result;
}

}  // namespace cutter
