/*
 * Turns libusb return codes into UsbErrorKind and kinds into names and messages, and defines the
 * lock that USB jobs share.
 */
#include "app/devices/usb.h"

namespace cutter {

std::mutex USB_LOCK;

namespace {

struct KindInfo {
  std::string_view name;
  std::string_view text;
};

// Looked up by the number of the kind, so the rows must stay in the order of the enum.
constexpr KindInfo kKinds[] = {
    {"Io", "Input/Output Error"},
    {"InvalidParam", "Invalid parameter"},
    {"Access", "Access denied (insufficient permissions)"},
    {"NoDevice", "No such device (it may have been disconnected)"},
    {"NotFound", "Entity not found"},
    {"Busy", "Resource busy"},
    {"Timeout", "Operation timed out"},
    {"Overflow", "Overflow"},
    {"Pipe", "Pipe error"},
    {"Interrupted", "System call interrupted (perhaps due to signal)"},
    {"NoMem", "Insufficient memory"},
    {"NotSupported", "Operation not supported or unimplemented on this platform"},
    {"BadDescriptor", "Malformed descriptor"},
    {"Other", "Other error"},
};

}  // namespace

UsbErrorKind kind_from_code(int code) {
  // Codes -1 to -12 map to 0 to 11: -7 gives 6, the Timeout row. Other values, such as -99, become
  // Other.
  if (code <= -1 && code >= -12) return static_cast<UsbErrorKind>(-code - 1);
  return UsbErrorKind::Other;
}

std::string_view kind_name(UsbErrorKind kind) { return kKinds[static_cast<int>(kind)].name; }
std::string_view kind_text(UsbErrorKind kind) { return kKinds[static_cast<int>(kind)].text; }

}  // namespace cutter
