/*
 * Turns the machine catalogue into the text of a udev rules file. Machines are first grouped by
 * USB id, in the order the ids first appear, so that cutters sharing an id share one entry. Each
 * group is then written as a comment naming its machines and two access rules.
 */
#include "app/devices/udev.h"

#include <cstdio>
#include <vector>

#include "app/shell/config.h"

namespace udev {
namespace {

// sysfs writes the ids as four lower-case hexadecimal digits.
std::string hex4(std::uint16_t v) {
  // Four digits and the closing zero. A 16-bit value always fits, and 0x4b becomes "004b".
  char buf[5];
  std::snprintf(buf, sizeof buf, "%04x", v);
  return buf;
}

struct Pair {
  profile::UsbId id;
  std::vector<std::string> machines;
};

}  // namespace

std::string rules_file_name() { return std::string("70-") + config::identity::identifier + ".rules"; }

std::string rules_text(std::span<const profile::MachineProfile> catalog, std::string_view product) {
  std::vector<Pair> pairs;
  for (const auto& machine : catalog)
    for (const auto& id : machine.detect.usb) {
      // Searched anew for each id, because emplace_back may move the elements and leave an older
      // pointer dangling.
      Pair* found = nullptr;
      for (auto& p : pairs)
        if (p.id.vid == id.vid && p.id.pid == id.pid) found = &p;
      if (!found) found = &pairs.emplace_back(Pair{id, {}});
      std::string name = machine.display_name();
      bool listed = false;
      for (const auto& m : found->machines) listed = listed || m == name;
      if (!listed) found->machines.push_back(std::move(name));
    }
  std::string out = "# " + std::string(product) +
                    ": the user at the seat may open these cutters and plotters, directly\n"
                    "# over USB and through the usblp driver's /dev/usb/lp* nodes.\n"
                    "# Generated from the built-in machine profiles; changes are lost on reinstall.\n";
  for (const auto& p : pairs) {
    std::string vid = hex4(p.id.vid), pid = hex4(p.id.pid);
    out += "\n# ";
    for (std::size_t i = 0; i < p.machines.size(); ++i) out += (i ? ", " : "") + p.machines[i];
    out += "\n";
    out += "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"" + vid + "\", ATTR{idProduct}==\"" +
           pid + "\", TAG+=\"uaccess\"\n";
    // ATTRS also looks at parent devices, which is needed here because the ids belong to the USB
    // device above the lp node. ATTR in the rule before looks at the device itself.
    out += "SUBSYSTEM==\"usbmisc\", KERNEL==\"lp[0-9]*\", ATTRS{idVendor}==\"" + vid + "\", ATTRS{idProduct}==\"" +
           pid + "\", TAG+=\"uaccess\"\n";
  }
  return out;
}

}  // namespace udev
