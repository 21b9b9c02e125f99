#pragma once
// The udev rules installed with the program: they let the user at the seat
// open the USB cutters of the built-in catalogue, both as USB devices
// (libusb) and as the kernel's printer-class nodes (usblp, /dev/usb/lpN).
#include <span>
#include <string>
#include <string_view>

#include "zarvik-plot/profile.h"

namespace udev {

// "70-<identifier>.rules": early enough for the seat's access rules (73-)
// to act on the tag.
std::string rules_file_name();

// One rule per node kind and vendor/product pair, in catalogue order, each
// pair once, with the machines that claim it named in a comment above it.
std::string rules_text(std::span<const profile::MachineProfile> catalog, std::string_view product);

}  // namespace udev
