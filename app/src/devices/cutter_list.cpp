/*
 * Builds the list of connected cutters from two sources, USB devices and printer-class ports, and
 * picks a machine profile for each. list_cutters gathers candidates, merges the ports into them,
 * queries the model where a query is known and USB_LOCK is free, then chooses a profile and
 * records how certain the choice is. A profile found from the model answer ranks above one found
 * from the USB ids, and that above one found from the product text.
 */
#include <algorithm>
#include <cstdio>

#include "app/devices/cutter.h"
#include "zarvik-plot/profile.h"
#include "zarvik-plot/text.h"

namespace cutter {
namespace {

struct Candidate {
  std::string product;
  std::string manufacturer;
  std::optional<std::string> serial;
  std::optional<UsbPrinterPort> port;
  std::shared_ptr<UsbDevice> device;
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
};

std::string hex4(std::uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04x", v);
  return buf;
}

}  // namespace

bool looks_like_cutter(std::string_view product, std::string_view manufacturer) {
  // The space keeps a word from forming across the two texts. The search ignores case and matches
  // inside words, so "Plotter" passes, but so does "Executive", which contains CUT.
  std::string joined = profile::text::to_upper(std::string(product) + " " + std::string(manufacturer));
  for (const char* word : {"CUT", "PLOT", "GRAPHTEC", "ROLAND"})
    if (joined.find(word) != std::string::npos) return true;
  return false;
}

kv::Result<std::vector<DetectedCutter>> list_cutters(UsbBackend& usb, UsbPrintBackend& print,
                                                     const std::optional<std::string>& preferred) {
  auto list = usb.devices();
  if (failed(list)) return kv::fail("USB error: " + std::string(kind_text(kind_of(list))));

  std::vector<Candidate> candidates;
  for (const auto& dev : std::get<0>(list)) {
    auto desc = dev->descriptor();
    if (failed(desc)) continue;
    const DeviceDesc& d = std::get<0>(desc);
    // Class 9 is the USB hub class.
    if (d.device_class == 9 || d.vendor == 0) continue;
    Candidate c;
    c.vid = d.vendor;
    c.pid = d.product;
    c.device = dev;
    auto opened = dev->open();
    // A device that won't open stays in the running with empty texts, so its ids can still get it
    // listed.
    if (!failed(opened)) {
      auto& h = std::get<0>(opened);
      // Index 0 in a USB descriptor means that the device has no such string.
      if (d.product_index) c.product = h->string_ascii(d.product_index).value_or("");
      if (d.manufacturer_index) c.manufacturer = h->string_ascii(d.manufacturer_index).value_or("");
      if (d.serial_index) c.serial = h->string_ascii(d.serial_index);
    }
    bool keep = profile::first_usb_claimant(c.vid, c.pid) || profile::match_keywords(c.product, c.manufacturer) ||
                looks_like_cutter(c.product, c.manufacturer);
    if (keep) candidates.push_back(std::move(c));
  }

  if (auto ports = print.enumerate(); ports.ok()) {
    for (const auto& port : *ports) {
      // A port brings no product text here, so only its ids can show that it is a cutter.
      if (!profile::first_usb_claimant(port.vid, port.pid)) continue;
      auto fits = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
        // A serial missing on either side counts as a match, so a machine seen by both routes is
        // listed once. Two units with the same ids but serials A and B stay apart.
        return c.vid == port.vid && c.pid == port.pid && (!port.serial || !c.serial || *c.serial == *port.serial);
      });
      if (fits != candidates.end()) {
        fits->port = port;
      } else {
        Candidate c;
        c.vid = port.vid;
        c.pid = port.pid;
        c.serial = port.serial;
        c.port = port;
        candidates.push_back(std::move(c));
      }
    }
  }

  // Doesn't wait: while another holder has the lock, the list is still built, only without model
  // queries. Once taken, it is held until the function returns.
  std::unique_lock<std::mutex> lock(USB_LOCK, std::try_to_lock);
  std::optional<std::string_view> pref;
  if (preferred) pref = *preferred;

  std::vector<DetectedCutter> out;
  for (const auto& c : candidates) {
    DetectedCutter det;
    det.vid = c.vid;
    det.pid = c.pid;
    det.serial = c.serial;
    if (lock.owns_lock()) {
      if (auto q = profile::model_query_for_usb(c.vid, c.pid)) {
        // The printer-class port is preferred when a candidate has both routes.
        auto answer = c.port ? query_model_usbprint(print, c.port->path, q->query)
                             : c.device ? query_model_libusb(*c.device, q->query) : kv::Result<std::string>(kv::fail(""));
        if (answer.ok()) det.model = profile::parse_model_reply(*answer, q->reply_prefix);
      }
    }
    const profile::MachineProfile* model_profile = det.model ? profile::resolve_model(*det.model, pref) : nullptr;
    const profile::MachineProfile* id_profile = profile::claimant_for_usb(c.vid, c.pid, pref);
    const profile::MachineProfile* keyword_profile =
        !model_profile && !id_profile ? profile::match_keywords(c.product, c.manufacturer) : nullptr;
    const profile::MachineProfile* chosen = model_profile ? model_profile : id_profile ? id_profile : keyword_profile;

    std::vector<const profile::MachineProfile*> competitors;
    // Without a model answer the rivals are all profiles that claim the ids. If a model was read
    // but no profile resolves it, the list stays empty.
    if (!det.model) competitors = profile::usb_claimants(c.vid, c.pid);
    else if (model_profile) competitors = profile::model_claimants(*det.model);

    // One of three things makes the choice certain: it is the preferred profile, it is the only
    // claimant of the model, or no model was read and it is the only claimant of the ids. With two
    // claimants, no answer and no matching preference, the other one ends up in also.
    det.profile_certain = (preferred && chosen && chosen->id == *preferred) ||
                          (model_profile && profile::model_claimants(*det.model).size() == 1) ||
                          (!det.model && id_profile && profile::count_usb_claimants(c.vid, c.pid) == 1);
    if (!det.profile_certain)
      for (const auto* p : competitors)
        if (p != chosen) det.also.push_back(p->display_name());
    if (chosen) {
      det.name = chosen->display_name();
      det.profile_id = chosen->id;
    } else if (!c.product.empty()) {
      det.name = c.product;
    } else {
      det.name = "Cutter " + hex4(c.vid) + ":" + hex4(c.pid);
    }
    out.push_back(std::move(det));
  }
  return out;
}

}  // namespace cutter
