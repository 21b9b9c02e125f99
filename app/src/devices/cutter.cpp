/*
 * Holds the parts of cutter access that need no open device: reading vendor and product ids out of
 * a device path, ranking the endpoints that could take output, and wording errors.
 * out_endpoint_candidates works on a configuration descriptor alone, and describe_candidates
 * renders its result as short text. The error functions turn a USB error kind or an errno value
 * into a message that says what the user can do, with the system's own error name or text added in
 * many cases.
 */
#include "app/devices/cutter.h"

#include <algorithm>
#include <cerrno>

#include "app/devices/udev.h"
#include "app/shell/syserr.h"

namespace cutter {

// Added where direct USB access did not work out: to NotSupported on open, and to NotFound and
// NotSupported on claim.
const std::string_view kAdvice =
    "This machine was not found on the USB printer-class interface (usblp, /dev/usb/lp*) either, which is the route a "
    "Skycut normally uses, so it may be connected by Wi-Fi or a serial port (/dev/ttyUSB* or /dev/ttyACM*) rather "
    "than USB, or powered off. Press USB diagnostics\u2026 and send the result; it lists both interfaces and says "
    "exactly what each could do.";

namespace {

// Keeps empty parts so that fields hold their positions: "a##b" gives "a", "" and "b", and an
// empty text gives one empty part. The parts are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// "+"? hex digits, value at most 0xFFFF.
std::optional<std::uint16_t> parse_hex16(std::string_view digits) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    // Only lower-case letters count as digits, so the caller has to lower the text first.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(d);
    // Checked after each digit, so value is at most 0xFFFF before the next one and value * 16 + 15
    // fits in 32 bits. Leading zeros are accepted at any length.
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

// The ids are read from the second '#' field and the serial from the third.
// "usb#VID_1A2B&PID_00FF#Sn1" gives vid 0x1a2b, pid 0x00ff and serial "Sn1"; with fewer than three
// fields there is no port.
std::optional<UsbPrinterPort> parse_usb_ids(std::string_view path) {
  std::string lower(path);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto fields = split(lower, '#');
  if (fields.size() < 3) return std::nullopt;
  std::optional<std::uint16_t> vid, pid;
  bool vid_seen = false, pid_seen = false;
  for (auto piece : split(fields[1], '&')) {
    if (piece.size() < 4) continue;
    if (piece.substr(0, 4) == "vid_") {
      vid_seen = true;
      // A later vid_ piece replaces an earlier one even when it doesn't parse, so
      // "vid_1234&vid_zz" ends with no vid and the path is refused. pid_ works the same way.
      vid = parse_hex16(piece.substr(4));
    } else if (piece.substr(0, 4) == "pid_") {
      pid_seen = true;
      pid = parse_hex16(piece.substr(4));
    }
  }
  if (!vid_seen || !pid_seen || !vid || !pid) return std::nullopt;
  UsbPrinterPort port;
  port.path = std::string(path);
  // Split again from the untouched path so that the serial keeps its case. Lowering letters adds
  // or removes no '#', so index 2 exists here as well.
  auto original = split(path, '#');
  if (!original[2].empty()) port.serial = std::string(original[2]);
  port.vid = *vid;
  port.pid = *pid;
  return port;
}

std::vector<OutEndpoint> out_endpoint_candidates(const ConfigDesc& config) {
  std::vector<OutEndpoint> out;
  for (const auto& iface : config.interfaces)
    for (const auto& alt : iface.alt_settings)
      for (const auto& ep : alt.endpoints) {
        // Bit 7 of a USB endpoint address marks the IN direction, which can't carry data to the
        // machine.
        if (ep.address & 0x80) continue;
        // The low two bits of the attributes hold the transfer type: 2 is bulk, 3 is interrupt.
        int type = ep.attributes & 3;
        if (type != 2 && type != 3) continue;
        // The same endpoint can recur in several alternate settings of one interface. The first
        // one met is kept, with its packet size.
        bool seen = std::any_of(out.begin(), out.end(), [&](const OutEndpoint& o) {
          return o.interface == alt.interface_number && o.endpoint == ep.address;
        });
        if (seen) continue;
        out.push_back({ep.max_packet_size, alt.interface_number, ep.address,
                       type == 2 ? TransferType::Bulk : TransferType::Interrupt});
      }
  // Bulk endpoints go first, and the stable sort keeps descriptor order within each kind:
  // interrupt 0x01, bulk 0x02, bulk 0x03 becomes 0x02, 0x03, 0x01.
  std::stable_sort(out.begin(), out.end(), [](const OutEndpoint& a, const OutEndpoint& b) {
    return a.kind == TransferType::Bulk && b.kind == TransferType::Interrupt;
  });
  return out;
}

std::string describe_open_error(UsbErrorKind kind) {
  std::string name(kind_name(kind));
  switch (kind) {
    case UsbErrorKind::Access:
      // The device node is root's until the udev rule hands it to the seat.
      return "Can't access the cutter (permission denied): the udev rule that lets you use it (" +
             udev::rules_file_name() + ") is missing, or it came after the cutter was plugged in. Try reconnecting it.";
    case UsbErrorKind::NoDevice:
      return "The cutter was disconnected.";
    case UsbErrorKind::NotFound:
      return "The cutter could not be opened: the system no longer has a device there (libusb: " + name +
             "). Unplug it, plug it back in, then press Refresh.";
    case UsbErrorKind::Busy:
      return "The cutter is in use by another program. Quit Sure Cuts A Lot (or other cutter software) and try again.";
    case UsbErrorKind::NotSupported:
      return "Linux won't let this app open the cutter over USB (libusb: " + name +
             "). The usual cause is that a kernel driver other than usblp is bound to the machine, and direct USB "
             "needs it bound to no driver or to usblp instead, which nothing in this app can change. " +
             std::string(kAdvice);
    default:
      return "Couldn't open the cutter: " + std::string(kind_text(kind));
  }
}

std::string describe_claim_error(UsbErrorKind kind, std::uint8_t interface, std::size_t candidates) {
  std::string name(kind_name(kind));
  std::string many = "none of this device's " + std::to_string(candidates) + " interfaces (last tried " +
                     std::to_string(interface) + ")";
  // With at most one candidate the message can name the interface itself; with more, it gives
  // their number and the last one tried.
  std::string phrase = candidates <= 1 ? "interface " + std::to_string(interface) : many;
  switch (kind) {
    case UsbErrorKind::Access:
      return "Can't claim " + phrase + " (permission denied, libusb: " + name + ").";
    case UsbErrorKind::NotFound:
      return "The cutter opened, but " + many + " could be claimed (libusb: " + name +
             "): the driver bound to it does not expose the interface this app needs. " + std::string(kAdvice);
    case UsbErrorKind::Busy:
      return "The cutter is in use by another program. Quit Sure Cuts A Lot (or other cutter software) and try "
             "again. (" + phrase + ", libusb: " + name + ")";
    case UsbErrorKind::NotSupported:
      return "Linux won't let this app claim " + phrase + " over USB (libusb: " + name +
             "). The usual cause is that a kernel driver other than usblp is bound to the machine, and direct USB "
             "needs it bound to no driver or to usblp instead, which nothing in this app can change. " +
             std::string(kAdvice);
    default:
      return "Couldn't claim " + phrase + ": " + std::string(kind_text(kind));
  }
}

std::string describe_usbprint_open_error(int error) {
  std::string text = syserr::os_error(error);
  switch (error) {
    // These three codes all mean that the node is gone or has no device behind it, so they share
    // the advice to reconnect.
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "The cutter is no longer at that USB address. Unplug it, plug it back in, then press Refresh. (" + text +
             ")";
    case EBUSY:
      return "The cutter is open in another program. Quit the Skycut software (or Sure Cuts A Lot) and try again. (" +
             text + ")";
    case EACCES:
    case EPERM:
      // Debian gives the usblp nodes to root and the lp group.
      return "Can't open the cutter's USB printer interface (permission denied): /dev/usb/lp* belongs to the lp "
             "group, and you are not in it or the udev rule " + udev::rules_file_name() +
             " does not cover this machine. Run sudo adduser $USER lp and log in again, or reconnect the cutter "
             "once the rule is installed. (" + text + ")";
    default:
      return "Couldn't open the cutter's USB printer interface: " + text;
  }
}

std::vector<std::string> describe_candidates(std::span<const OutEndpoint> candidates) {
  static const char* hex = "0123456789abcdef";
  std::vector<std::string> out;
  for (const auto& c : candidates) {
    // High digit first, so endpoint 0x02 on interface 0 reads "interface 0 endpoint 0x02 (bulk)".
    std::string addr{hex[c.endpoint >> 4], hex[c.endpoint & 15]};
    out.push_back("interface " + std::to_string(c.interface) + " endpoint 0x" + addr + " (" +
                  (c.kind == TransferType::Bulk ? "bulk" : "interrupt") + ")");
  }
  return out;
}

}  // namespace cutter
