#pragma once
// Printing: the printers of the print server, their papers, margins and
// options, the page layout of the print preview, a rendered page printed Fit
// or Exact (with registration marks painted in), raw cutter jobs handed to a
// printer queue, and the print log.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"
#include "zarvik-plot/options.h"

namespace print {

struct Printer {
  std::string name;
  bool installed = true;
  bool is_default = false;
};

// Millimetres, portrait.
struct Paper {
  std::string id;
  std::string name;
  double width_mm = 0, height_mm = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  bool borderless = false;
};

enum class OptionSource { printcore, device, ipp, ppd, unknown };

struct PrinterCapabilities {
  std::string printer;
  bool installed = false;
  std::vector<Paper> papers;
  std::optional<std::string> current_paper;
  std::optional<double> resolution_dpi;
  OptionSource source = OptionSource::unknown;
};

struct Margins {
  double left = 0, top = 0, right = 0, bottom = 0;
  double page_width = 0, page_height = 0;
};

struct PrinterOption {
  std::string keyword;
  std::string label;
  std::vector<std::string> choices;
  std::string default_choice;
};

struct RectMm {
  double x = 0, y = 0, width = 0, height = 0;
};

enum class Orientation { portrait, landscape };
enum class PrintScaling { fit, actual };

struct PageLayout {
  double page_width = 0, page_height = 0;
  RectMm printable, artwork, content;
  double scale = 1;
  bool overflows = false;
  double overflow_mm = 0;
  bool borderless = false;
};

// ---- Pure helpers ------------------------------------------------------

// By id, then by name, both ignoring ASCII case.
const Paper* find_paper(const std::vector<Paper>& papers, std::string_view wanted);
// The first pass of find_paper alone.
const Paper* find_paper_by_id(const std::vector<Paper>& papers, std::string_view wanted);
// pageSize (trimmed, not blank), else the current paper, else the first.
const Paper* choose_paper(const PrinterCapabilities& caps, const std::optional<std::string>& page_size);
Paper paper_from_margins(std::string name, double width_mm, double height_mm, double left, double top,
                         double right, double bottom);

// The default printer first, the others in the server's order.
std::vector<Printer> order_printers(std::vector<Printer> printers);

PageLayout layout_page(const Paper& paper, Orientation orientation, PrintScaling scaling, double art_width_mm,
                       double art_height_mm, const std::optional<RectMm>& content);

struct Resolution {
  std::int32_t x = 0, y = 0;
};
std::vector<std::string> resolution_choices(const std::vector<Resolution>& resolutions);
// The first run of non-white-space characters as a signed 32-bit decimal of
// at least 1 ("600 dpi" reads 600, "600dpi" nothing).
std::optional<std::int32_t> parse_resolution_choice(std::string_view text);

// The integer page of a printer device in dots: what the page geometry of
// print_image is computed from.
struct DeviceCaps {
  std::int32_t dpi_x = 300, dpi_y = 300;
  std::int32_t physical_width = 0, physical_height = 0;
  std::int32_t offset_x = 0, offset_y = 0;
  std::int32_t horz_res = 0, vert_res = 0;
};
// Turned for landscape as the page layout turns margins.
DeviceCaps device_caps(const Paper& paper, Resolution dpi, Orientation orientation);

// Device units, relative to the printable corner.
struct Dest {
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};
struct Placement {
  std::optional<double> raster_dpi;  // none: Fit
};
Dest place_raster(const DeviceCaps& dc, std::int64_t raster_width, std::int64_t raster_height,
                  const Placement& placement);

// Paints every leg of the marks as an opaque black bar; h is half the stroke
// in raster pixels, the marks in CSS pixels scaled by render_scale.
struct MarkLeg {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The raster is 8-bit RGBA, rows top-down.
void paint_mark_legs(std::span<std::uint8_t> rgba, std::int64_t width, std::int64_t height,
                     const std::vector<MarkLeg>& legs, double render_scale, double half_stroke);
// The marks of the project's active artboard, unflipped; none placed is
// an empty list.
struct MarkGeometry {
  std::vector<MarkLeg> legs;
  double thickness_px = 0;  // the stroke in CSS pixels
};
kv::Result<MarkGeometry> mark_geometry(std::string_view doc_json, const zarvik_plot::RegMarkOptions& options);

// A colour channel composited over white.
std::uint8_t over_white(std::uint8_t c, std::uint8_t a);

// ---- The print log ------------------------------------------------------

// Appends "[seconds] text\n" to Pelmorastix_print.log in HOME (else
// USERPROFILE); every failure is ignored.
void log_line(std::string_view text);
std::string log_text(std::uint64_t seconds, std::string_view text);

// ---- Command bodies ------------------------------------------------------

kv::Result<std::vector<Printer>> list_printers();
PrinterCapabilities printer_capabilities(const std::string& printer);
std::optional<Margins> printer_margins(const std::string& printer, const std::optional<std::string>& page_size);
std::vector<PrinterOption> printer_options(const std::string& printer);
std::optional<PageLayout> page_layout(const std::string& printer, const std::optional<std::string>& page_size,
                                      std::optional<Orientation> orientation, std::optional<PrintScaling> scaling,
                                      double art_width_mm, double art_height_mm, const std::optional<RectMm>& content);

struct PrintRequest {
  std::vector<std::uint8_t> png;
  std::optional<std::string> printer;
  std::optional<std::uint32_t> copies;
  std::optional<Orientation> orientation;
  std::map<std::string, std::string> options;
  std::optional<std::string> doc_json;
  std::optional<zarvik_plot::RegMarkOptions> reg_marks;
  std::optional<double> render_scale;
  std::optional<bool> exact;
};
kv::Status print_image(const PrintRequest& request);

kv::Status send_to_print_queue(std::span<const std::uint8_t> bytes, const std::string& queue);

}  // namespace print
