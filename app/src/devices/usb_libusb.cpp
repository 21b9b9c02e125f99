// The USB library adapter: one context for the process, created on first use.
#include <libusb-1.0/libusb.h>

#include <mutex>

#include "app/devices/usb.h"

namespace cutter {
namespace {

// call_once lets several threads ask at the same time while libusb_init runs only once. A failure
// is remembered too: later calls get the same error and do not try again.
libusb_context* context(int& init_error) {
  static libusb_context* ctx = nullptr;
  static int error = 0;
  static std::once_flag once;
  std::call_once(once, [] { error = libusb_init(&ctx); });
  init_error = error;
  return ctx;
}

// The byte count is kept even when there is an error, because a transfer that times out may have
// moved some data. The senders use that count to decide whether they can go on.
Transfer transfer_result(int rc, int moved) {
  Transfer t;
  t.transferred = moved > 0 ? static_cast<std::size_t>(moved) : 0;
  if (rc != 0) t.error = kind_from_code(rc);
  return t;
}

// Owns the open handle and closes it when destroyed. Interfaces should be released before that.
class LibusbHandle final : public UsbHandle {
 public:
  explicit LibusbHandle(libusb_device_handle* h) : h_(h) {}
  ~LibusbHandle() override { libusb_close(h_); }
  std::optional<UsbErrorKind> claim_interface(std::uint8_t number) override {
    int rc = libusb_claim_interface(h_, number);
    if (rc == 0) return std::nullopt;
    return kind_from_code(rc);
  }
  void release_interface(std::uint8_t number) override { libusb_release_interface(h_, number); }
  // With this on, libusb detaches a kernel driver when an interface is claimed and attaches it
  // again on release, so it must be set before the first claim.
  void set_auto_detach_kernel_driver() override { libusb_set_auto_detach_kernel_driver(h_, 1); }
  Transfer bulk(std::uint8_t ep, std::uint8_t* data, std::size_t length, unsigned timeout_ms) override {
    int moved = 0;
    // libusb takes the length as an int, so length has to fit one. moved starts at 0 so that a
    // call that fails early reports no bytes.
    int rc = libusb_bulk_transfer(h_, ep, data, static_cast<int>(length), &moved, timeout_ms);
    return transfer_result(rc, moved);
  }
  Transfer interrupt(std::uint8_t ep, std::uint8_t* data, std::size_t length, unsigned timeout_ms) override {
    int moved = 0;
    int rc = libusb_interrupt_transfer(h_, ep, data, static_cast<int>(length), &moved, timeout_ms);
    return transfer_result(rc, moved);
  }
  std::optional<std::string> string_ascii(std::uint8_t index) override {
    unsigned char buf[255] = {};
    int n = libusb_get_string_descriptor_ascii(h_, index, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    // n is the number of characters written, so the string is built from that count and not by
    // looking for a closing zero.
    return std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
  }

 private:
  libusb_device_handle* h_;
};

class LibusbDevice final : public UsbDevice {
 public:
  // Takes a reference of its own, which lets the object outlive the device list it came from. The
  // destructor gives it back.
  explicit LibusbDevice(libusb_device* d) : d_(libusb_ref_device(d)) {}
  ~LibusbDevice() override { libusb_unref_device(d_); }
  UsbResult<DeviceDesc> descriptor() override {
    libusb_device_descriptor dd{};
    if (int rc = libusb_get_device_descriptor(d_, &dd)) return kind_from_code(rc);
    return DeviceDesc{dd.bDeviceClass, dd.idVendor, dd.idProduct, dd.iManufacturer, dd.iProduct, dd.iSerialNumber};
  }
  // Copies the descriptor tree into plain vectors, so the result stays valid after libusb's own
  // copy is freed. Interfaces, settings and endpoints keep their order, which matters because
  // choose_in_endpoint falls back to the first match.
  UsbResult<ConfigDesc> active_config() override {
    libusb_config_descriptor* cfg = nullptr;
    if (int rc = libusb_get_active_config_descriptor(d_, &cfg)) return kind_from_code(rc);
    ConfigDesc out;
    for (int i = 0; i < cfg->bNumInterfaces; ++i) {
      InterfaceDesc iface;
      const libusb_interface& src = cfg->interface[i];
      for (int a = 0; a < src.num_altsetting; ++a) {
        const libusb_interface_descriptor& alt = src.altsetting[a];
        AltSetting s{alt.bInterfaceNumber, alt.bInterfaceClass, alt.bInterfaceSubClass, alt.bInterfaceProtocol, {}};
        for (int e = 0; e < alt.bNumEndpoints; ++e)
          s.endpoints.push_back({alt.endpoint[e].bEndpointAddress, alt.endpoint[e].bmAttributes,
                                 alt.endpoint[e].wMaxPacketSize});
        iface.alt_settings.push_back(std::move(s));
      }
      out.interfaces.push_back(std::move(iface));
    }
    libusb_free_config_descriptor(cfg);
    return out;
  }
  std::uint8_t bus_number() override { return libusb_get_bus_number(d_); }
  std::uint8_t device_address() override { return libusb_get_device_address(d_); }
  UsbResult<std::unique_ptr<UsbHandle>> open() override {
    libusb_device_handle* h = nullptr;
    if (int rc = libusb_open(d_, &h)) return kind_from_code(rc);
    // Wrapped only after libusb_open succeeded, so a LibusbHandle made here has a real handle to
    // close.
    return std::unique_ptr<UsbHandle>(std::make_unique<LibusbHandle>(h));
  }

 private:
  libusb_device* d_;
};

class LibusbBackend final : public UsbBackend {
 public:
  UsbResult<DeviceList> devices() override {
    int init_error = 0;
    libusb_context* ctx = context(init_error);
    // Without a working context there is nothing to list, so the stored start-up error is returned
    // on each call.
    if (init_error) return kind_from_code(init_error);
    libusb_device** raw = nullptr;
    ssize_t n = libusb_get_device_list(ctx, &raw);
    // A negative count is a libusb error code; in that case there is no list to free.
    if (n < 0) return kind_from_code(static_cast<int>(n));
    DeviceList list;
    // Each device must take its reference before the list is freed, because the 1 passed below
    // makes libusb drop the list's references as well.
    for (ssize_t i = 0; i < n; ++i) list.push_back(std::make_shared<LibusbDevice>(raw[i]));
    libusb_free_device_list(raw, 1);  // our devices keep their own references
    return list;
  }
};

}  // namespace

UsbBackend& libusb_backend() {
  // Built on the first call and shared from then on; C++ makes this safe when several threads call
  // at once.
  static LibusbBackend backend;
  return backend;
}

}  // namespace cutter
