/*
 * Asks a cutter which model it is by sending one query and doing one read of at most 256 bytes.
 * The libusb path works out both endpoints from the active configuration before it opens the
 * device, then claims, writes, reads and releases in that order. The usbprint path only opens a
 * path, writes and reads. Failures come back as text, while a read that times out counts as
 * success, with an empty or partial reply.
 */
#include <array>
#include <cerrno>

#include "app/devices/cutter.h"
#include "app/shell/syserr.h"

namespace cutter {
namespace {

struct InEndpoint {
  std::uint8_t interface = 0;
  std::uint8_t address = 0;
  TransferType kind = TransferType::Bulk;
};

// An IN endpoint on the OUT endpoint's interface, else the first IN endpoint
// of the walk. A later alternate setting of the same interface replaces it.
std::optional<InEndpoint> choose_in_endpoint(const ConfigDesc& config, std::uint8_t out_interface) {
  std::optional<InEndpoint> chosen;
  bool on_out_interface = false;
  for (const auto& iface : config.interfaces)
    for (const auto& alt : iface.alt_settings)
      for (const auto& ep : alt.endpoints) {
        // In the USB standard the low two attribute bits give the transfer type, 2 for bulk and 3
        // for interrupt, and bit 7 of the address marks the IN direction. Address 0x82 with
        // attributes 2 is therefore a bulk IN endpoint, and address 0x02 is skipped.
        int type = ep.attributes & 3;
        if (!(ep.address & 0x80) || (type != 2 && type != 3)) continue;
        InEndpoint candidate{alt.interface_number, ep.address, type == 2 ? TransferType::Bulk : TransferType::Interrupt};
        if (alt.interface_number == out_interface) {
          chosen = candidate;
          on_out_interface = true;
          break;  // the rest of this setting is skipped
        }
        if (!chosen && !on_out_interface) chosen = candidate;
      }
  return chosen;
}

std::string kind_error(const char* what, UsbErrorKind kind) { return std::string(what) + ": " + std::string(kind_text(kind)); }

}  // namespace

kv::Result<std::string> query_model_libusb(UsbDevice& device, std::string_view query) {
  auto config = device.active_config();
  if (failed(config)) return kv::fail(kind_error("config", kind_of(config)));
  auto outs = out_endpoint_candidates(std::get<0>(config));
  if (outs.empty()) return kv::fail("no OUT endpoint");
  const OutEndpoint out = outs.front();
  auto in = choose_in_endpoint(std::get<0>(config), out.interface);
  if (!in) return kv::fail("no IN endpoint");

  auto opened = device.open();
  if (failed(opened)) return kv::fail(kind_error("open", kind_of(opened)));
  auto& handle = std::get<0>(opened);
  handle->set_auto_detach_kernel_driver();
  if (auto err = handle->claim_interface(out.interface)) return kv::fail(kind_error("claim", *err));
  // When both directions share an interface, the first claim covers both, and release must then
  // give it back only once.
  const bool second = in->interface != out.interface;
  if (second) handle->claim_interface(in->interface);

  // Has to run on each path that leaves after the claims: by hand on a failed write, and straight
  // after the read, before its outcome is looked at.
  auto release = [&] {
    handle->release_interface(out.interface);
    if (second) handle->release_interface(in->interface);
  };
  // The transfer calls take a pointer to mutable bytes, so the read-only query is copied first.
  std::string q(query);
  auto* qdata = reinterpret_cast<std::uint8_t*>(q.data());
  bool out_bulk = out.kind == TransferType::Bulk;
  Transfer w = out_bulk ? handle->bulk(out.endpoint, qdata, q.size(), 400)
                        : handle->interrupt(out.endpoint, qdata, q.size(), 400);
  if (w.error) {
    bool partial_ok = w.transferred > 0 && (*w.error == UsbErrorKind::Interrupted ||
                                            (out_bulk && *w.error == UsbErrorKind::Timeout));
    if (!partial_ok) {
      release();
      return kv::fail(kind_error("write", *w.error));
    }
  }
  std::array<std::uint8_t, 256> buffer{};
  bool in_bulk = in->kind == TransferType::Bulk;
  Transfer r = in_bulk ? handle->bulk(in->address, buffer.data(), buffer.size(), 400)
                       : handle->interrupt(in->address, buffer.data(), buffer.size(), 400);
  release();
  // Keeps the length inside the buffer whatever count the transfer reports.
  std::size_t n = std::min(r.transferred, buffer.size());
  if (r.error) {
    // A bulk read that times out may already hold bytes, so they are returned; an interrupt read
    // gives an empty string.
    if (*r.error == UsbErrorKind::Timeout) return std::string(in_bulk ? std::string(reinterpret_cast<char*>(buffer.data()), n) : "");
    return kv::fail(kind_error("read", *r.error));
  }
  return std::string(reinterpret_cast<char*>(buffer.data()), n);
}

kv::Result<std::string> query_model_usbprint(UsbPrintBackend& print, const std::string& path, std::string_view query) {
  auto opened = print.open(path, true);
  if (opened.index() == 1) return kv::fail(describe_usbprint_open_error(std::get<1>(opened)));
  auto& file = std::get<0>(opened);
  PrintIo w = file->timed_write(reinterpret_cast<const std::uint8_t*>(query.data()), query.size(), 400);
  if (w.error == ETIMEDOUT) return kv::fail("The cutter did not accept the model query: " + syserr::os_error(ETIMEDOUT));
  if (w.error) return kv::fail("Couldn't send the model query: " + syserr::os_error(w.error));
  std::array<std::uint8_t, 256> buffer{};
  PrintIo r = file->timed_read(buffer.data(), buffer.size(), 400);
  // The caller sees a silent cutter as an empty reply, not as an error.
  if (r.error == ETIMEDOUT) return std::string();
  if (r.error) return kv::fail("Couldn't read the model reply: " + syserr::os_error(r.error));
  return std::string(reinterpret_cast<char*>(buffer.data()), std::min(r.count, buffer.size()));
}

}  // namespace cutter
