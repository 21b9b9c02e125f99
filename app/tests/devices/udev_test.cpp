/*
 * Checks the text of the udev rules generated from a catalogue of machine profiles. Two helpers
 * spell out the lines expected for a vendor and product pair, one for the USB device and one for
 * its printer node. The first test compares whole texts for small hand-made catalogues, and the
 * second looks for both lines of every pair in the built-in one.
 */
#include "app/devices/udev.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

profile::MachineProfile machine(std::string brand, std::string model, std::vector<profile::UsbId> ids) {
  profile::MachineProfile p;
  p.brand = std::move(brand);
  p.model = std::move(model);
  p.detect.usb = std::move(ids);
  return p;
}

// ATTR matches the device itself, which carries the ids. udev compares them as text, so both must
// be four lower-case hex digits.
std::string device_rule(const char* vid, const char* pid) {
  return std::string("SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"") + vid +
         "\", ATTR{idProduct}==\"" + pid + "\", TAG+=\"uaccess\"\n";
}

// An lp node has no ids of its own; ATTRS also searches its parent devices.
std::string lp_rule(const char* vid, const char* pid) {
  return std::string("SUBSYSTEM==\"usbmisc\", KERNEL==\"lp[0-9]*\", ATTRS{idVendor}==\"") + vid +
         "\", ATTRS{idProduct}==\"" + pid + "\", TAG+=\"uaccess\"\n";
}

const std::string kHeader =
    "# Korvantile: the user at the seat may open these cutters and plotters, directly\n"
    "# over USB and through the usblp driver's /dev/usb/lp* nodes.\n"
    "# Generated from the built-in machine profiles; changes are lost on reinstall.\n";

TEST(Udev, OneRulePerNodeKindAndPair) {
  struct Row {
    const char* name;
    std::vector<profile::MachineProfile> catalog;
    std::string want;
  };
  // The third machine of the shared pair repeats the second and is still named once. 0x1 is padded
  // to 0001 and 0x0B4D lowered to 0b4d.
  const std::vector<Row> rows = {
      {"no ids", {machine("Generic", "HPGL", {})}, kHeader},
      {"shared pair named once, both machines in its comment",
       {machine("Skycut", "C series", {{0x0483, 0x5750}}), machine("Siser", "Romeo", {{0x0483, 0x5750}}),
        machine("Siser", "Romeo", {{0x0483, 0x5750}})},
       kHeader + "\n# Skycut C series, Siser Romeo\n" + device_rule("0483", "5750") + lp_rule("0483", "5750")},
      {"two pairs in catalogue order, ids as sysfs writes them",
       {machine("Acme", "", {{0x0B4D, 0x110A}, {0x1, 0xABCD}})},
       kHeader + "\n# Acme\n" + device_rule("0b4d", "110a") + lp_rule("0b4d", "110a") + "\n# Acme\n" +
           device_rule("0001", "abcd") + lp_rule("0001", "abcd")},
  };
  for (const auto& row : rows) EXPECT_EQ(udev::rules_text(row.catalog, "Korvantile"), row.want) << row.name;
}

TEST(Udev, TheBuiltInCatalogueIsCovered) {
  const std::string text = udev::rules_text(profile::machine_catalog(), "Korvantile");
  std::size_t pairs = 0;
  for (const auto& p : profile::machine_catalog())
    for (const auto& id : p.detect.usb) {
      // Four digits and the closing zero.
      char vid[5], pid[5];
      std::snprintf(vid, sizeof vid, "%04x", id.vid);
      std::snprintf(pid, sizeof pid, "%04x", id.pid);
      EXPECT_NE(text.find(device_rule(vid, pid)), std::string::npos) << p.id;
      EXPECT_NE(text.find(lp_rule(vid, pid)), std::string::npos) << p.id;
      ++pairs;
    }
  // With no pairs the loops would check nothing and the test would pass.
  EXPECT_GT(pairs, 0u);
}

}  // namespace
