// Printing a page the front end rendered: the PNG decoded, registration
// marks painted in, and the raster placed Fit or Exact on the integer page
// of the queue's chosen media and resolution, drawn by cairo into a one-page
// PDF that streams straight into the print job.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/print/print.h"
#include "cups.h"
#include "zarvik-core/json/json.h"
#include "zarvik-trace/image.h"

namespace print {
namespace {

// Sent to the server as the title of both the job and its document.
constexpr const char* kPageTitle = "Korvantile";
// The decoder's allocation limit for the page's RGBA pixels.
constexpr std::uint64_t kMaxRasterBytes = std::uint64_t{512} << 20;

// Holds one C handle and frees it at the end of its scope. Copying is deleted so that no handle is
// freed twice.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p = nullptr;
  explicit Owned(T* v) : p(v) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (p) Free(p);
  }
};
using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Context = Owned<cairo_t, cairo_destroy>;

using cups::Options;

kv::Result<image::Raster> decode_page(std::span<const std::uint8_t> png) {
  const std::string prefix = "Could not read the print image: ";
  auto size = image::probe(png);
  if (!size) return kv::fail(prefix + size.message());
  // The size is checked before decode() runs. Multiplying in 64 bits matters: 40000 x 40000 x 4 is
  // 6.4 billion and would wrap in 32.
  if (std::uint64_t{size->width} * size->height * 4 > kMaxRasterBytes) return kv::fail(prefix + "image too large");
  auto raster = image::decode(png);
  if (!raster) return kv::fail(prefix + raster.message());
  return std::move(raster).value();
}

std::string placement_text(const Placement& p) {
  if (!p.raster_dpi) return "Fit";
  return "Exact { raster_dpi: " + json::format_number(*p.raster_dpi) + " }";
}

// The driver settings of the print dialog as IPP job attributes, and the
// media and resolution the page geometry is computed for.
struct JobSettings {
  // Points into the caller's media list, which must outlive it; null when that list is empty.
  const cups::Media* media = nullptr;
  Resolution dpi;
};

// Fills `out` with what the server is told and returns what the geometry needs, so both describe
// the same sheet. Choices the queue does not know are dropped or replaced, not reported as errors.
JobSettings apply_options(const cups::Queue& q, const std::vector<cups::Media>& media, const PrintRequest& req,
                          Options& out) {
  JobSettings s;
  if (req.copies) {
    // Zero becomes 1, and a request for 200 on a queue that allows 99 becomes 99. An upper bound
    // below 1 is ignored.
    std::uint32_t copies = std::clamp<std::uint32_t>(*req.copies, 1, 32767);
    if (auto upper = cups::max_copies(q); upper && *upper >= 1)
      copies = std::min(copies, static_cast<std::uint32_t>(*upper));
    out.set("copies", std::to_string(copies));
  }
  // The page is turned by drawing; the sheet always goes portrait.
  out.set("orientation-requested", "3");
  auto option = [&](const char* key) -> const std::string* {
    auto it = req.options.find(key);
    return it == req.options.end() ? nullptr : &it->second;
  };
  // The names come from cups::media, which makes them unique. An unknown name leaves the media
  // null for the fallback below.
  if (const std::string* v = option("PageSize"))
    for (const cups::Media& m : media)
      if (m.paper.name == *v) {
        s.media = &m;
        break;
      }
  if (const std::string* v = option("InputSlot")) {
    // A tray the queue does not list is left out of the job.
    const auto bins = cups::supported_keywords(q, "media-source");
    if (std::find(bins.begin(), bins.end(), *v) != bins.end()) out.set("media-source", *v);
  }
  // Any other text means one-sided; with no Duplex entry nothing is sent.
  if (const std::string* v = option("Duplex"))
    out.set("sides", *v == "Long edge"    ? "two-sided-long-edge"
                     : *v == "Short edge" ? "two-sided-short-edge"
                                          : "one-sided");
  if (const std::string* v = option("ColorModel")) out.set("print-color-mode", *v == "Grayscale" ? "monochrome" : "color");
  if (const std::string* v = option("Resolution")) {
    if (auto x = parse_resolution_choice(*v)) {
      s.dpi = {*x, *x};
      // The choice names only x, so y comes from the first listed resolution with that x: "600
      // dpi" may become 600x1200dpi. An unlisted x stays square.
      for (const Resolution& r : cups::resolutions(q))
        if (r.x == *x) {
          s.dpi.y = r.y;
          break;
        }
      out.set("printer-resolution", std::to_string(s.dpi.x) + "x" + std::to_string(s.dpi.y) + "dpi");
    }
  }
  // This fallback serves only the geometry; printer-resolution is not sent for it.
  if (s.dpi.x < 1) s.dpi = cups::default_resolution(q).value_or(Resolution{300, 300});
  // Without a usable request, the queue's default is taken, then the first media.
  if (!s.media) {
    const auto current = cups::default_media(q, media);
    for (const cups::Media& m : media)
      if (current && m.paper.name == *current) s.media = &m;
    if (!s.media && !media.empty()) s.media = &media.front();
  }
  // Sent even when the request named no paper, because the page is computed for this very sheet.
  if (s.media) out.set("media", s.media->keyword);
  return s;
}

// The raster composited over white, in place, as cairo's 32-bit RGB.
void to_cairo_rgb(image::Raster& r) {
  std::uint8_t* p = r.rgba.data();
  for (std::size_t i = 0, n = r.rgba.size() / 4; i < n; ++i, p += 4) {
    // The pixel is built whole before its bytes are overwritten. cairo reads it as a 32-bit number
    // in native byte order, so this must run once per raster: a second pass would take the new
    // bytes for RGBA.
    const std::uint32_t px = 0xff000000u | std::uint32_t{over_white(p[0], p[3])} << 16 |
                             std::uint32_t{over_white(p[1], p[3])} << 8 | over_white(p[2], p[3]);
    std::memcpy(p, &px, 4);
  }
}

// Borrows the connection and remembers a failed write until draw_page ends.
struct Stream {
  http_t* http;
  bool failed = false;
};

cairo_status_t write_to_job(void* closure, const unsigned char* data, unsigned int length) {
  auto* s = static_cast<Stream*>(closure);
  // HTTP_STATUS_CONTINUE means the server still takes data. The document must already be started
  // on this connection.
  if (cupsWriteRequestData(s->http, reinterpret_cast<const char*>(data), length) != HTTP_STATUS_CONTINUE) {
    s->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// One PDF page of the paper's portrait size; (X, Y) of a landscape page
// lands on the paper at (Y, H - X).
bool draw_page(http_t* http, image::Raster& raster, const Paper& paper, const DeviceCaps& dc, const Dest& dest,
               Orientation orientation) {
  to_cairo_rgb(raster);
  const int w = static_cast<int>(raster.width), h = static_cast<int>(raster.height);
  // cairo uses the raster's memory without copying it, so the pixels must outlive the surface.
  Surface img(cairo_image_surface_create_for_data(raster.rgba.data(), CAIRO_FORMAT_RGB24, w, h, w * 4));
  // PDF sizes are in points, 72 to the inch: 210 mm is about 595.3.
  const double pt_w = paper.width_mm / 25.4 * 72, pt_h = paper.height_mm / 25.4 * 72;
  Stream stream{http};
  // cairo keeps the address of `stream`, which is declared first so that it outlives the surface.
  Surface pdf(cairo_pdf_surface_create_for_stream(write_to_job, &stream, pt_w, pt_h));
  {
    Context cr(cairo_create(pdf.p));
    if (orientation == Orientation::landscape) {
      // The origin moves to the sheet's bottom left before the quarter turn; in the other order
      // the shift itself would be turned.
      cairo_translate(cr.p, 0, pt_h);
      cairo_rotate(cr.p, -M_PI / 2);
    }
    const double sx = 72.0 / dc.dpi_x, sy = 72.0 / dc.dpi_y;
    // The offset makes the position count from the sheet's corner; for an exact print the two
    // cancel to 0. At 300 dpi one dot is 0.24 points.
    cairo_translate(cr.p, static_cast<double>(dest.x + dc.offset_x) * sx, static_cast<double>(dest.y + dc.offset_y) * sy);
    // From here one unit is one raster pixel: 1000 pixels over 2410 dots at 300 dpi are 0.5784
    // points each.
    cairo_scale(cr.p, static_cast<double>(dest.width) * sx / w, static_cast<double>(dest.height) * sy / h);
    cairo_set_source_surface(cr.p, img.p, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.p), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr.p, 0, 0, w, h);
    cairo_fill(cr.p);
    cairo_show_page(cr.p);
    // cairo keeps the first error in the context, so one check covers all the drawing calls.
    if (cairo_status(cr.p) != CAIRO_STATUS_SUCCESS) return false;
  }
  // Finishing writes out the rest of the PDF through write_to_job, so both results are read only
  // afterwards.
  cairo_surface_finish(pdf.p);
  return !stream.failed && cairo_surface_status(pdf.p) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

// The input is checked, decoded and marked before the queue is opened, so a bad page leaves no job
// behind. Once the job exists, each early return cancels it.
kv::Status print_image(const PrintRequest& req) {
  if (req.png.empty()) return kv::fail("Nothing to print.");
  Placement placement;
  if (req.exact.value_or(false)) {
    if (!req.render_scale || !std::isfinite(*req.render_scale) || *req.render_scale <= 0)
      return kv::fail("Printing at actual size needs to know the raster's scale, and none was given.");
    // Scale 1 stands for 96 pixels to the inch, so a render scale of 2 gives 192 dpi.
    placement.raster_dpi = 96 * *req.render_scale;
  }
  KV_TRY(image::Raster raster, decode_page(req.png));
  if (req.doc_json && req.render_scale && req.reg_marks && req.reg_marks->enabled) {
    KV_TRY(MarkGeometry marks, mark_geometry(*req.doc_json, *req.reg_marks));
    // Half the line width in raster pixels, at least 0.5, so that thin marks keep a full pixel.
    const double half = std::max(marks.thickness_px * *req.render_scale, 1.0) * 0.5;
    // Must come before draw_page, which turns the RGBA pixels into cairo's format.
    paint_mark_legs(raster.rgba, raster.width, raster.height, marks.legs, *req.render_scale, half);
  }

  std::string printer = req.printer.value_or("");
  if (printer.empty()) {
    // This connection serves only the lookup and closes with the block; open() makes its own.
    cups::Http http = cups::connect();
    if (http) printer = cups::default_queue(http.get()).value_or("");
    if (printer.empty()) return kv::fail("No printer available.");
  }
  const Orientation orientation = req.orientation.value_or(Orientation::portrait);
  log_line("win print_image: printer=" + printer + " png_len=" + std::to_string(req.png.size()) +
           " placement=" + placement_text(placement) +
           " orientation=" + (orientation == Orientation::landscape ? "Landscape" : "Portrait"));

  auto opened = cups::open(printer);
  if (!opened) return kv::fail("Could not open the selected printer.");
  cups::Queue& q = *opened;
  const std::vector<cups::Media> media = cups::media(q);
  Options options;
  const JobSettings settings = apply_options(q, media, req, options);
  if (!q.info || !settings.media) return kv::fail("Could not create a printer device context.");

  http_t* http = q.http.get();
  int id = 0;
  if (!cups::ipp_ok(cupsCreateDestJob(http, q.dest.get(), q.info.get(), &id, kPageTitle, options.count, options.items)))
    return kv::fail("StartDoc failed.");
  // Declared after `opened`, so it is destroyed first and can still cancel over the open
  // connection.
  cups::Job job(q, id);
  // Opens the request that write_to_job feeds. The final 1 marks this as the job's last document.
  if (cupsStartDestDocument(http, q.dest.get(), q.info.get(), id, kPageTitle, CUPS_FORMAT_PDF, 0, nullptr, 1) !=
      HTTP_STATUS_CONTINUE)
    return kv::fail("StartPage failed.");

  const DeviceCaps dc = device_caps(settings.media->paper, settings.dpi, orientation);
  const Dest dest = place_raster(dc, raster.width, raster.height, placement);
  log_line("win render_job: raster=" + std::to_string(raster.width) + "x" + std::to_string(raster.height) +
           " -> dest=(" + std::to_string(dest.x) + "," + std::to_string(dest.y) + ") " + std::to_string(dest.width) +
           "x" + std::to_string(dest.height) + " dots");

  // The document is finished even after a failed drawing, which ends the open request before the
  // job's cancel uses the same connection.
  const bool drawn = draw_page(http, raster, settings.media->paper, dc, dest, orientation);
  // The server's verdict on the document comes with its end.
  const bool accepted = cups::ipp_ok(cupsFinishDestDocument(http, q.dest.get(), q.info.get()));
  if (!drawn || !accepted) return kv::fail("Failed to draw the image to the printer.");
  // Reached only when drawing and server both succeeded; from here the job belongs to the server.
  job.release();
  return {};
}

}  // namespace print
