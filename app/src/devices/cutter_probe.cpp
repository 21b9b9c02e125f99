/*
 * Writes the plain-text USB diagnostics report. probe_cutters walks the USB devices that look like
 * cutters and reports the strings, profile, model query, open result, interfaces and endpoints of
 * each, with a trial claim where the device opened. It then lists the printer-class ports with
 * their own model queries. Once the device list has been read, later failures don't end the
 * report, and the helpers escape queries and answers so that control bytes can't disturb its
 * layout.
 */
#include <cstdio>

#include "app/devices/cutter.h"
#include "zarvik-core/base/unicode.h"
#include "zarvik-plot/profile.h"

namespace cutter {
namespace {

// digits is a minimum width, padded with zeros: hex(0xff, 4) gives "00ff", while hex(0x2028, 1)
// gives all four digits.
std::string hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", digits, v);
  return buf;
}

// The query bytes as an escaped ASCII text.
std::string escape_query(std::string_view q) {
  std::string out;
  // Read as unsigned so that bytes from 0x80 up fall through to the \x form, as 0xe9 becoming
  // \xe9, instead of turning negative.
  for (unsigned char c : q) {
    if (c == '\\' || c == '\'' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x" + hex(c, 2);
    }
  }
  return out;
}

// Decodes one code point of valid UTF-8 (the text is already lossless-clean).
std::size_t next_code_point(std::string_view s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) { cp = c; return 1; }
  std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  // The mask keeps the payload bits of the lead byte. For E2 82 AC, len is 3 and the mask 0x0F
  // leaves 2; the two following bytes add six bits each, giving 0x82 and then 0x20AC.
  cp = c & (0x7F >> len);
  for (std::size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
  return len;
}

// U+FEFF is escaped as well, since it has no width and would be invisible in the report.
bool printable(char32_t cp) {
  // Control characters (C0, DEL, C1) and the line/paragraph separators are escaped.
  return !(cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x2028 || cp == 0x2029 || cp == 0xfeff);
}

// The answer as a quoted, escaped text.
std::string quote_answer(std::string_view bytes) {
  // The answer can hold any bytes, while next_code_point relies on valid UTF-8, so decoding has to
  // come first.
  std::string text = unicode::decode_lossy(bytes);
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    std::size_t len = next_code_point(text, i, cp);
    switch (cp) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (printable(cp)) out.append(text, i, len);
        else out += "\\u{" + hex(static_cast<unsigned>(cp), 1) + "}";
    }
    i += len;
  }
  return out + "\"";
}

std::string outcome(const kv::Result<std::string>& answer, std::string_view prefix) {
  if (!answer.ok()) return "FAILED (" + answer.message() + ")";
  // A query can succeed and still bring nothing back, which the report keeps apart from a failure.
  if (answer->empty()) return "(no answer within timeout)";
  auto model = profile::parse_model_reply(*answer, prefix);
  return quote_answer(*answer) + " = model " + model.value_or("(unparsed)");
}

const char* transfer_name(std::uint8_t attributes) {
  switch (attributes & 3) {
    case 0: return "Control";
    case 1: return "Isochronous";
    case 2: return "Bulk";
    default: return "Interrupt";
  }
}

std::string readable(const std::optional<std::string>& s) { return s && !s->empty() ? *s : "(not readable)"; }

}  // namespace

kv::Result<std::string> probe_cutters(UsbBackend& usb, UsbPrintBackend& print, std::string_view header) {
  // Refuses at once when the lock is taken, rather than waiting for the job to end. It is then
  // held until the report is complete, because the queries and claims below use the device.
  std::unique_lock<std::mutex> lock(USB_LOCK, std::try_to_lock);
  if (!lock.owns_lock())
    return kv::fail("A job is being sent to the cutter. Run USB diagnostics after it finishes, since the check uses "
                    "the same connection.");
  auto list = usb.devices();
  if (failed(list)) return kv::fail("USB error: " + std::string(kind_text(kind_of(list))));

  std::string text = std::string(header) + "\n";
  int reported = 0;
  for (const auto& dev : std::get<0>(list)) {
    auto desc = dev->descriptor();
    if (failed(desc)) continue;
    const DeviceDesc& d = std::get<0>(desc);
    if (d.device_class == 9 || d.vendor == 0) continue;
    auto opened = dev->open();
    std::unique_ptr<UsbHandle> handle;
    // A device that can't be opened is not dropped: the error is kept for its "open" line, and its
    // ids can still qualify it.
    std::optional<UsbErrorKind> open_error;
    std::optional<std::string> product, manufacturer, serial;
    if (failed(opened)) {
      open_error = kind_of(opened);
    } else {
      handle = std::move(std::get<0>(opened));
      if (d.product_index) product = handle->string_ascii(d.product_index);
      if (d.manufacturer_index) manufacturer = handle->string_ascii(d.manufacturer_index);
      if (d.serial_index) serial = handle->string_ascii(d.serial_index);
    }
    const profile::MachineProfile* claimant = profile::first_usb_claimant(d.vendor, d.product);
    if (!claimant) claimant = profile::match_keywords(product.value_or(""), manufacturer.value_or(""));
    // This filter stands before the first write, so a device that is passed over leaves no trace
    // in the report. One that has only a cutter-like name gets through and is shown without a
    // profile.
    if (!claimant && !looks_like_cutter(product.value_or(""), manufacturer.value_or(""))) continue;

    text += "\n--- " + hex(d.vendor, 4) + ":" + hex(d.product, 4) + " bus " + std::to_string(dev->bus_number()) +
            " addr " + std::to_string(dev->device_address()) + " ---\n";
    text += "product      : " + readable(product) + "\n";
    text += "manufacturer : " + readable(manufacturer) + "\n";
    text += "serial       : " + readable(serial) + "\n";
    text += "profile      : " +
            (claimant ? claimant->display_name() + " (" + claimant->id + ")" : std::string("none (keyword match only)")) +
            "\n";
    text += "device class : " + std::to_string(d.device_class) + "\n";
    if (auto q = profile::model_query_for_usb(d.vendor, d.product)) {
      // The query opens the device itself; our handle stays open meanwhile.
      text += "model query  : " + escape_query(q->query) + " \u2192 " +
              outcome(query_model_libusb(*dev, q->query), q->reply_prefix) + "\n";
    }
    if (open_error)
      text += "open         : FAILED (" + std::string(kind_name(*open_error)) + "): " + describe_open_error(*open_error) +
              "\n";
    else
      text += "open         : ok\n";
    // Counted before the configuration is read, so a device whose configuration fails still counts
    // as found.
    ++reported;

    auto config = dev->active_config();
    if (failed(config)) {
      text += "config       : FAILED (" + std::string(kind_text(kind_of(config))) + ")\n";
    } else {
      const ConfigDesc& cfg = std::get<0>(config);
      for (const auto& iface : cfg.interfaces)
        for (const auto& alt : iface.alt_settings) {
          text += "interface " + std::to_string(alt.interface_number) + "  : class " +
                  std::to_string(alt.interface_class) + "/" + std::to_string(alt.interface_subclass) + "/" +
                  std::to_string(alt.interface_protocol) + "\n";
          for (const auto& ep : alt.endpoints)
            text += "  endpoint 0x" + hex(ep.address, 2) + " " + transfer_name(ep.attributes) + " " +
                    ((ep.address & 0x80) ? "In" : "Out") + " max " + std::to_string(ep.max_packet_size) + "\n";
          // A claim needs an open handle, so without one only the descriptor lines are written.
          if (handle) {
            auto err = handle->claim_interface(alt.interface_number);
            // Released straight away, so the trial leaves the interface free for the next claim.
            // The claim is repeated for each alternate setting of the interface.
            if (!err) handle->release_interface(alt.interface_number);
            text += "  claim " + std::to_string(alt.interface_number) + "     : " +
                    (err ? "FAILED (" + std::string(kind_text(*err)) + ")" : std::string("ok")) + "\n";
          }
        }
      // These are the OUT endpoints in ranked order, bulk before interrupt, and not in the
      // descriptor order used above.
      auto described = describe_candidates(out_endpoint_candidates(cfg));
      std::string joined;
      for (std::size_t i = 0; i < described.size(); ++i) joined += (i ? ", " : "") + described[i];
      text += "candidates   : " + (described.empty() ? "none: no OUT endpoint, USB transport cannot be used" : joined) +
              "\n";
    }
  }

  text += "\n--- USB printer-class devices ---\n";
  auto ports = print.enumerate();
  // A failed enumeration is written into the report, so the USB part already gathered is not lost.
  if (!ports.ok()) {
    text += "FAILED (" + ports.message() + ")\n";
  } else if (ports->empty()) {
    text += "none (the cutter is not bound to usblp on this machine: no /dev/usb/lp* node)\n";
  } else {
    // Unlike the USB devices above, ports are listed without a filter; the ids only decide whether
    // a model query is sent.
    for (const auto& port : *ports) {
      text += hex(port.vid, 4) + ":" + hex(port.pid, 4) + " serial " + port.serial.value_or("(none)") + " path " +
              port.path + "\n";
      if (auto q = profile::model_query_for_usb(port.vid, port.pid))
        text += "  model query: " + escape_query(q->query) + " \u2192 " +
                outcome(query_model_usbprint(print, port.path, q->query), q->reply_prefix) + "\n";
    }
  }
  // Only devices from the USB walk are counted here, not printer-class ports.
  if (reported == 0)
    text += "\nNo cutter-like USB device found. Check the cable and that the machine is powered on; if the vendor's own "
            "software can see it and this cannot, say so in the report. That is a useful difference.";
  return text;
}

}  // namespace cutter
