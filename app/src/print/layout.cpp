// The pure side of printing: paper lookup, the printer list's order, the
// preview's page layout and the device-unit page geometry of a print.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/print/print.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/base/unicode.h"

namespace print {
namespace {

// Only A to Z are folded. Bytes of other letters must match exactly, so "Ä" and "ä" differ.
bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// Millimetres to device dots: 210 mm at 300 dpi is 2480.3, which gives 2480.
std::int32_t dots(double mm, std::int32_t dpi) { return kv::saturate_round<std::int32_t>(mm / 25.4 * dpi); }

}  // namespace

// The result points into `papers` and is valid only while that vector lives unchanged. The first
// match wins.
const Paper* find_paper_by_id(const std::vector<Paper>& papers, std::string_view wanted) {
  for (const Paper& p : papers)
    if (equals_ascii_nocase(p.id, wanted)) return &p;
  return nullptr;
}

const Paper* find_paper(const std::vector<Paper>& papers, std::string_view wanted) {
  // Ids are tried over the whole list before names, so a later paper's id beats an earlier paper's
  // name.
  if (const Paper* p = find_paper_by_id(papers, wanted)) return p;
  for (const Paper& p : papers)
    if (equals_ascii_nocase(p.name, wanted)) return &p;
  return nullptr;
}

// Tries the requested paper, then the printer's current one, then the first. An unknown request
// falls through to the next choice; null comes back only when there are no papers.
const Paper* choose_paper(const PrinterCapabilities& caps, const std::optional<std::string>& page_size) {
  const Paper* chosen = nullptr;
  if (page_size && !unicode::is_blank(*page_size)) chosen = find_paper(caps.papers, unicode::trim(*page_size));
  if (!chosen && caps.current_paper) chosen = find_paper(caps.papers, *caps.current_paper);
  if (!chosen && !caps.papers.empty()) chosen = &caps.papers.front();
  return chosen;
}

Paper paper_from_margins(std::string name, double width_mm, double height_mm, double left, double top, double right,
                         double bottom) {
  Paper p;
  // The id must be copied before the next line moves the string away.
  p.id = name;
  p.name = std::move(name);
  p.width_mm = width_mm;
  p.height_mm = height_mm;
  p.left = left;
  p.top = top;
  p.right = std::max(right, 0.0);
  p.bottom = std::max(bottom, 0.0);
  // Margins up to 0.05 mm count as none, but all four sides must pass.
  p.borderless = p.left <= 0.05 && p.top <= 0.05 && p.right <= 0.05 && p.bottom <= 0.05;
  return p;
}

std::vector<Printer> order_printers(std::vector<Printer> printers) {
  // The stable form keeps the other printers in order: A, B (default), C becomes B, A, C.
  std::stable_partition(printers.begin(), printers.end(), [](const Printer& p) { return p.is_default; });
  return printers;
}

// Works in millimetres from the sheet's top left corner. The artwork is scaled and placed first,
// then the content rectangle follows it, and overflow is measured on the content, so empty
// artboard edges do not count.
PageLayout layout_page(const Paper& paper, Orientation orientation, PrintScaling scaling, double art_width_mm,
                       double art_height_mm, const std::optional<RectMm>& content) {
  PageLayout out;
  double left = paper.left, top = paper.top, right = paper.right, bottom = paper.bottom;
  out.page_width = paper.width_mm;
  out.page_height = paper.height_mm;
  if (orientation == Orientation::landscape) {
    std::swap(out.page_width, out.page_height);
    // The margins turn with the sheet: the paper's bottom edge becomes the page's left and its
    // left edge the top. This must agree with device_caps and with the rotation in draw_page.
    left = paper.bottom, top = paper.left, right = paper.top, bottom = paper.right;
  }
  out.printable = {left, top, std::max(out.page_width - left - right, 0.0),
                   std::max(out.page_height - top - bottom, 0.0)};
  const double aw = std::max(art_width_mm, 0.0), ah = std::max(art_height_mm, 0.0);
  double s = 1;
  // Actual size starts at the sheet's corner, not the printable area's, as place_raster does for
  // an exact print.
  out.artwork = {0, 0, aw, ah};
  if (scaling != PrintScaling::actual && aw > 0 && ah > 0 && out.printable.width > 0) {
    // The tighter side decides, and small artwork is enlarged: 100 x 100 in a 200 x 280 area gets
    // scale 2 and is centred with 40 mm above and below.
    s = std::min(out.printable.width / aw, out.printable.height / ah);
    out.artwork = {(out.printable.width - aw * s) * 0.5 + left, (out.printable.height - ah * s) * 0.5 + top, aw * s,
                   ah * s};
  }
  out.scale = s;
  out.content = content ? RectMm{content->x * s + out.artwork.x, content->y * s + out.artwork.y,
                                 content->width * s, content->height * s}
                        : out.artwork;
  const RectMm& c = out.content;
  const RectMm& p = out.printable;
  if (c.width > 0 && c.height > 0) {
    const double over = std::max({std::max(p.x - c.x, 0.0), p.y - c.y, (c.x + c.width) - (p.x + p.width),
                                  (c.y + c.height) - (p.y + p.height)});
    // The tolerance keeps rounding errors in the scaled edges from being reported as overflow.
    if (over > 0.01) out.overflows = true, out.overflow_mm = over;
  }
  out.borderless = paper.borderless;
  return out;
}

std::vector<std::string> resolution_choices(const std::vector<Resolution>& resolutions) {
  std::vector<std::string> out;
  // Only x is shown, so 600 x 1200 reads "600 dpi"; apply_options finds y again from the queue's
  // list.
  for (const Resolution& r : resolutions) out.push_back(std::to_string(r.x) + " dpi");
  return out;
}

// Reads the first word as a whole number: "600 dpi" gives 600, while "600dpi", "-5" and blank text
// give no value.
std::optional<std::int32_t> parse_resolution_choice(std::string_view text) {
  auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t b = 0;
  while (b < text.size() && is_space(text[b])) ++b;
  std::size_t e = b;
  while (e < text.size() && !is_space(text[e])) ++e;
  std::string_view word = text.substr(b, e - b);
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) negative = word[0] == '-', word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Stopping here keeps v small enough that the next multiplication by 10 cannot overflow 64
    // bits.
    if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < 1 || v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

DeviceCaps device_caps(const Paper& paper, Resolution dpi, Orientation orientation) {
  DeviceCaps dc;
  // A missing x becomes 300 and a missing y copies x, so later divisions by the dpi never meet
  // zero.
  dc.dpi_x = dpi.x > 0 ? dpi.x : 300;
  dc.dpi_y = dpi.y > 0 ? dpi.y : dc.dpi_x;
  double width = paper.width_mm, height = paper.height_mm;
  double left = paper.left, top = paper.top, right = paper.right, bottom = paper.bottom;
  if (orientation == Orientation::landscape) {
    std::swap(width, height);
    left = paper.bottom, top = paper.left, right = paper.top, bottom = paper.right;
  }
  dc.physical_width = dots(width, dc.dpi_x);
  dc.physical_height = dots(height, dc.dpi_y);
  dc.offset_x = dots(left, dc.dpi_x);
  dc.offset_y = dots(top, dc.dpi_y);
  // Subtracting rounded margins makes the parts add up to the sheet exactly: 210 mm at 300 dpi
  // with 3 mm margins is 2480 - 35 - 35 = 2410. Margins wider than the sheet give 0.
  dc.horz_res = std::max(dc.physical_width - dc.offset_x - dots(right, dc.dpi_x), 0);
  dc.vert_res = std::max(dc.physical_height - dc.offset_y - dots(bottom, dc.dpi_y), 0);
  return dc;
}

// Positions count from the printable corner, and draw_page adds the offset back. Fit divides by w
// and h, so neither may be zero.
Dest place_raster(const DeviceCaps& dc, std::int64_t w, std::int64_t h, const Placement& placement) {
  auto round32 = [](double v) { return static_cast<std::int64_t>(kv::saturate_round<std::int32_t>(v)); };
  Dest d;
  if (!placement.raster_dpi) {
    // A 1000 x 1000 raster in 2410 x 3438 dots gets scale 2.41 and lands at (0, 514).
    const double s = std::min(static_cast<double>(dc.horz_res) / static_cast<double>(w),
                              static_cast<double>(dc.vert_res) / static_cast<double>(h));
    d.width = round32(static_cast<double>(w) * s);
    d.height = round32(static_cast<double>(h) * s);
    d.x = round32(static_cast<double>(dc.horz_res - d.width) * 0.5);
    d.y = round32(static_cast<double>(dc.vert_res - d.height) * 0.5);
  } else {
    // Each axis uses its own dpi to keep the true size: 1920 pixels at 192 dpi are 10 inches, or
    // 3000 dots at 300 dpi.
    d.width = round32(static_cast<double>(w) * dc.dpi_x / *placement.raster_dpi);
    d.height = round32(static_cast<double>(h) * dc.dpi_y / *placement.raster_dpi);
    // The negative offset moves the raster from the printable corner to the sheet's corner.
    d.x = -dc.offset_x;
    d.y = -dc.offset_y;
  }
  return d;
}

std::uint8_t over_white(std::uint8_t c, std::uint8_t a) {
  if (a == 255) return c;
  // Black at alpha 128 becomes 127, and alpha 0 gives pure white whatever the colour.
  const double f = a / 255.0;
  return static_cast<std::uint8_t>(std::clamp(std::round(c * f + (1 - f) * 255), 0.0, 255.0));
}

}  // namespace print
