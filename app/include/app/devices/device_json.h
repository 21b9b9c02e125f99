/*
 * Each specialization ties a device answer struct to JSON through a compile-time table of member
 * pointers and keys, which its json::Record base works from. The table's order is the key order,
 * and the key strings are the contract with the front end: renaming a C++ member leaves the JSON
 * unchanged. Code that converts one of these types must include this header first, since a
 * specialization has to be declared before its first use.
 */
#pragma once
// JSON forms of the device commands' answers, keys in the order the front
// end reads them; absent values are written as null.
#include "app/devices/cutter.h"
#include "app/devices/serial.h"
#include "app/devices/wifi.h"
#include "zarvik-core/json/json.h"

template <>
struct json::Codec<cutter::SendReport> : json::Record<cutter::SendReport> {
  static constexpr std::string_view name = "SendReport";
  static constexpr json::Field fields[] = {
      json::field<&cutter::SendReport::bytes>("bytes"),
      json::field<&cutter::SendReport::interface>("interface"),
      json::field<&cutter::SendReport::endpoint>("endpoint"),
      json::field<&cutter::SendReport::kind>("kind"),
      json::field<&cutter::SendReport::route>("route"),
      json::field<&cutter::SendReport::elapsed_ms>("elapsed_ms")};
};

template <>
struct json::Codec<cutter::DetectedCutter> : json::Record<cutter::DetectedCutter> {
  static constexpr std::string_view name = "DetectedCutter";
  // vid and pid are integers, and JSON has no hexadecimal form, so a vid of 0x1234 reads as 4660.
  static constexpr json::Field fields[] = {
      json::field<&cutter::DetectedCutter::name>("name"),
      json::field<&cutter::DetectedCutter::vid>("vid"),
      json::field<&cutter::DetectedCutter::pid>("pid"),
      json::field<&cutter::DetectedCutter::serial>("serial"),
      json::field<&cutter::DetectedCutter::profile_id>("profile_id"),
      json::field<&cutter::DetectedCutter::profile_certain>("profile_certain"),
      json::field<&cutter::DetectedCutter::model>("model"),
      json::field<&cutter::DetectedCutter::also>("also")};
};

template <>
struct json::Codec<serial::SerialPortEntry> : json::Record<serial::SerialPortEntry> {
  static constexpr std::string_view name = "SerialPortEntry";
  static constexpr json::Field fields[] = {json::field<&serial::SerialPortEntry::name>("name"),
                                           json::field<&serial::SerialPortEntry::description>("description")};
};

template <>
struct json::Codec<wifi::WifiProbe> : json::Record<wifi::WifiProbe> {
  static constexpr std::string_view name = "WifiProbe";
  // model and recognised_as are separate optionals, so a model text can stand beside a null
  // recognised_as; readers must test each on its own.
  static constexpr json::Field fields[] = {json::field<&wifi::WifiProbe::addr>("addr"),
                                           json::field<&wifi::WifiProbe::model>("model"),
                                           json::field<&wifi::WifiProbe::recognised_as>("recognised_as")};
};

namespace wifi {
// test_wifi's view of the built-in machine catalogue.
const Catalogue& builtin_catalogue();
}  // namespace wifi
