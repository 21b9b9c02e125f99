// The asking commands: the printer list, a queue's papers and margins, its
// driver options and the preview's page layout, each measured afresh from
// the print server.
#include <algorithm>

#include "app/print/print.h"
#include "cups.h"
#include "zarvik-core/base/unicode.h"

namespace print {

// Asks the server for its queues and passes them through order_printers. An error is returned only
// when no queue came back and the status is something other than success, not found or service
// unavailable.
kv::Result<std::vector<Printer>> list_printers() {
  cups::Http http = cups::connect();
  // A print server that is not running means no printers, not a failure.
  if (!http) return std::vector<Printer>{};
  cups::DestList dests;
  const int count = dests.count = cupsGetDests2(http.get(), &dests.items);
  // Zero can mean an empty list or a failed request, so the last CUPS status has to tell them
  // apart.
  if (count == 0) {
    const ipp_status_t status = cupsLastError();
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND ||
        status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
      return std::vector<Printer>{};
    return kv::fail("EnumPrinters failed: " + cups::error_text());
  }
  std::vector<Printer> out;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& d = dests.items[i];
    // An entry with an instance is a saved set of options for a queue, so keeping it would show
    // that queue's name more than once.
    if (d.instance || !d.name || !*d.name || !unicode::is_valid_utf8(d.name)) continue;
    out.push_back({d.name, true, d.is_default != 0});
  }
  return order_printers(std::move(out));
}

// Fills in what the queue answers and leaves the rest at its defaults. A blank name or a queue
// that can't be opened returns before installed is set, and no error is reported.
PrinterCapabilities printer_capabilities(const std::string& printer) {
  PrinterCapabilities caps;
  caps.printer = printer;
  if (unicode::is_blank(printer)) return caps;
  auto q = cups::open(printer);
  if (!q) return caps;
  caps.installed = true;
  const std::vector<cups::Media> media = cups::media(*q);
  for (const cups::Media& m : media) caps.papers.push_back(m.paper);
  if (!caps.papers.empty()) caps.source = OptionSource::ipp;
  // The default is kept only if it is among the papers just gathered, so current_paper can be
  // looked up there.
  if (auto current = cups::default_media(*q, media); current && find_paper_by_id(caps.papers, *current))
    caps.current_paper = current;
  const std::vector<Resolution> res = cups::resolutions(*q);
  // The highest x wins: 300, 1200 and 600 give 1200. The queue's default is asked for only when no
  // listed value is above zero.
  std::int32_t best = 0;
  for (const Resolution& r : res) best = std::max(best, r.x);
  if (best > 0) {
    caps.resolution_dpi = best;
  } else if (auto def = cups::default_resolution(*q)) {
    caps.resolution_dpi = def->x;
  }
  return caps;
}

std::optional<Margins> printer_margins(const std::string& printer, const std::optional<std::string>& page_size) {
  if (unicode::is_blank(printer)) return std::nullopt;
  const PrinterCapabilities caps = printer_capabilities(printer);
  const Paper* p = choose_paper(caps, page_size);
  if (!p) return std::nullopt;
  return Margins{p->left, p->top, p->right, p->bottom, p->width_mm, p->height_mm};
}

std::vector<PrinterOption> printer_options(const std::string& printer) {
  std::vector<PrinterOption> out;
  if (printer.empty()) return out;
  auto q = cups::open(printer);
  if (!q) return out;
  const std::vector<cups::Media> media = cups::media(*q);
  if (media.size() >= 2) {
    PrinterOption o{"PageSize", "Media Size", {}, {}};
    for (const cups::Media& m : media) o.choices.push_back(m.paper.name);
    // value_or evaluates its argument even when a default exists, so front() relies on the size
    // check above.
    o.default_choice = cups::default_media(*q, media).value_or(o.choices.front());
    out.push_back(std::move(o));
  }
  if (auto bins = cups::supported_keywords(*q, "media-source"); bins.size() >= 2) {
    // The first entry serves as the default and must be copied before bins is moved away.
    std::string first = bins.front();
    out.push_back({"InputSlot", "Paper Source", std::move(bins), std::move(first)});
  }
  const auto sides = cups::supported_keywords(*q, "sides");
  if (std::find(sides.begin(), sides.end(), "two-sided-long-edge") != sides.end())
    out.push_back({"Duplex", "Two-Sided", {"None", "Long edge", "Short edge"}, "None"});
  if (auto res = cups::resolutions(*q); res.size() >= 2) {
    std::vector<std::string> choices = resolution_choices(res);
    std::string last = choices.back();
    out.push_back({"Resolution", "Resolution", std::move(choices), std::move(last)});
  }
  const auto colour = cups::supported_keywords(*q, "print-color-mode");
  if (std::find(colour.begin(), colour.end(), "color") != colour.end())
    out.push_back({"ColorModel", "Color", {"Color", "Grayscale"}, "Color"});
  return out;
}

// Measures the queue, then lays the artwork on the chosen paper, assuming portrait and fit where
// the caller gave none. No value comes back for a blank printer name or when no paper can be
// chosen.
std::optional<PageLayout> page_layout(const std::string& printer, const std::optional<std::string>& page_size,
                                      std::optional<Orientation> orientation, std::optional<PrintScaling> scaling,
                                      double art_width_mm, double art_height_mm, const std::optional<RectMm>& content) {
  if (unicode::is_blank(printer)) return std::nullopt;
  const PrinterCapabilities caps = printer_capabilities(printer);
  const Paper* p = choose_paper(caps, page_size);
  if (!p) return std::nullopt;
  return layout_page(*p, orientation.value_or(Orientation::portrait), scaling.value_or(PrintScaling::fit),
                     art_width_mm, art_height_mm, content);
}

}  // namespace print
