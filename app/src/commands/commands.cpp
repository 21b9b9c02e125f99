// The command index: every command the front end may call, with its argument
// keys in decoding order, its mode and its body. Each binding below decodes
// the arguments in order (the first failure answers the call before the body
// runs), calls the body in the module that owns the work and encodes the
// answer.
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/args.h"
#include "zarvik-core/base/unicode.h"
#include "app/shell/config.h"
#include "app/devices/device_json.h"
#include "app/commands/dispatch.h"
#include "app/files/favicon_json.h"
#include "app/files/files.h"
#include "app/files/webp.h"
#include "app/online/library.h"
#include "app/online/support.h"
#include "app/online/update.h"
#include "app/print/print_json.h"
#include "app/fonts/google_fonts.h"
#include "app/shell/recovery.h"
#include "app/commands/tasks.h"
#include "app/trace/halftone.h"
#include "app/trace/trace.h"
#include "zarvik-plot/options_json.h"
#include "zarvik-plot/plot.h"
#include "zarvik-plot/profile.h"
#include "zarvik-core/model/model_json.h"
#include "zarvik-fonts/layout.h"
#include "zarvik-fonts/listing.h"
#include "zarvik-fonts/registry.h"
#include "zarvik-fonts/shaping.h"

// Bindings of subsystems not built yet decode values their bodies will use.
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"

namespace dispatch {
namespace {

using args::Decoder;
using command::Answer;
using Reply = kv::Result<Answer>;
using Job = std::function<Reply()>;
using Text = std::string;
using OptText = std::optional<std::string>;

// Opens each sentence made in guarded. It is a plain C string, so the text added to it there has
// to be a std::string for + to work.
constexpr const char* unexpected_end = "the operation ended unexpectedly: ";

// Takes a Result, and T is deduced from it, so a body that returns a plain value must be wrapped
// in kv::Result<T> at the call. A failure passes through unchanged and becomes an error answer
// later, in failure.
template <class T>
Reply as_json(const kv::Result<T>& r) {
  if (!r) return r.error();
  return command::json_answer(json::to_json_compact(r.value()));
}
// A status carries no value, so success is answered with the JSON text null.
Reply as_null(const kv::Status& s) {
  if (!s) return s.error();
  return command::json_answer("null");
}
// Takes the result by value so that a large buffer can be moved into the answer. The bytes travel
// raw, not as a JSON array of numbers.
Reply as_bytes(kv::Result<std::vector<std::uint8_t>> r) {
  if (!r) return std::move(r).error();
  return command::bytes_answer(std::move(r).value());
}

// ---- Bodies in the dispatcher and the shell ----------------------------

Reply app_version(App& app, Decoder&) { return as_json(kv::Result<Text>(app.context->config.version)); }

// Without a pending queue the page still gets a list, an empty one, so it need not tell the two
// cases apart.
Reply take_pending_open_files(App& app, Decoder&) {
  return as_json(kv::Result<std::vector<Text>>(app.pending ? app.pending->take() : std::vector<Text>{}));
}

// The argument is decoded even when there is no guard, so a call with a bad value fails the same
// way in both cases.
Reply arm_close_guard(App& app, Decoder& d) {
  KV_TRY(bool armed, d.required<bool>("armed"));
  if (app.guard) shutdown::arm_close_guard(*app.guard, armed);
  return as_null({});
}

Reply confirm_close(App& app, Decoder&) {
  // Window operations belong to the main thread; confirmed is set first.
  if (app.guard) app.guard->confirmed.store(true);
  // The posted function may run after this call has returned, so it holds copies of the two
  // pointers and no reference to app. What they point to has to outlive the posted work.
  host::Host* h = app.host;
  shutdown::CloseGuard* guard = app.guard;
  // Nothing waits for the window to close: the null answer below says only that the request was
  // accepted. The guard may be null here and is passed on as a pointer.
  if (h) h->post_to_main([h, guard] { shutdown::confirm_close(guard, *h); });
  return as_null({});
}

Reply read_recovery(App& app, Decoder&) { return as_json(recovery::read_recovery(app.identifier())); }

// The whole list is decoded before write_recovery is called, so one malformed entry fails the call
// and leaves the stored recovery data untouched.
Reply write_recovery(App& app, Decoder& d) {
  KV_TRY(auto entries, d.required<std::vector<recovery::RecoveryEntry>>("projects"));
  return as_null(recovery::write_recovery(app.identifier(), entries));
}

Reply stage_recovery_text(App& app, Decoder& d) {
  KV_TRY(Text key, d.required<Text>("key"));
  KV_TRY(std::uint64_t at, d.required<std::uint64_t>("at"));
  // byte_list may move the bytes out of the decoder, so a key must be read this way just once per
  // call; a second read could find an empty list.
  KV_TRY(auto bytes, d.byte_list("bytes"));
  return as_null(recovery::stage_recovery_text(app.identifier(), key, at, std::move(bytes)));
}

Reply clear_recovery(App& app, Decoder&) { return as_null(recovery::clear_recovery(app.identifier())); }

// Streamed, but a large file still takes minutes: never on the window's thread.
kv::Result<Job> file_digest(App&, Decoder& d) {
  // The path is captured by value because the job runs after the decoder, which lives on the stack
  // of run_job, is gone.
  KV_TRY(Text path, d.path("path"));
  return Job([path] { return as_json(files::file_digest(path)); });
}
Reply read_text_file(App&, Decoder& d) {
  // d.path, unlike required<Text>, refuses a name with a NUL character and turns the page's text
  // back into the name the filesystem knows. Use it for arguments that name a file or folder.
  KV_TRY(Text path, d.path("path"));
  return as_json(files::read_text_file(path));
}
Reply read_binary_file(App&, Decoder& d) {
  KV_TRY(Text path, d.path("path"));
  // Answered as raw bytes, where read_text_file answers a JSON value.
  return as_bytes(files::read_binary_file(path));
}
Reply write_text_file(App&, Decoder& d) {
  KV_TRY(Text path, d.path("path"));
  KV_TRY(Text contents, d.required<Text>("contents"));
  return as_null(files::write_text_file(path, contents));
}
Reply write_binary_file(App&, Decoder& d) {
  KV_TRY(Text path, d.path("path"));
  // The content may come as a JSON array of numbers or as a blob named by a marker such as
  // {"$bytes": 0}; byte_list hides the difference.
  KV_TRY(auto bytes, d.byte_list("bytes"));
  return as_null(files::write_binary_file(path, bytes));
}

// The arguments are decoded in the order dir, icons, svg, meta before anything is written, so a
// fault in meta does not leave a half-written set behind.
Reply write_favicon_set(App&, Decoder& d) {
  KV_TRY(Text dir, d.path("dir"));
  KV_TRY(auto icons, d.required<std::vector<favicon::IconPng>>("icons"));
  KV_TRY(Text svg, d.required<Text>("svg"));
  KV_TRY(auto meta, d.required<favicon::FaviconMeta>("meta"));
  return as_json(favicon::write_favicon_set(dir, icons, svg, meta));
}

// ---- Fonts and text ----------------------------------------------------

Reply font_bytes(App&, Decoder& d) {
  KV_TRY(Text family, d.required<Text>("family"));
  // Weight and italic may be left out; the call below then asks for weight 400, upright. A value
  // of the wrong type is still an error and does not fall back to these defaults.
  KV_TRY(auto weight, d.optional<std::uint16_t>("weight"));
  KV_TRY(auto italic, d.optional<bool>("italic"));
  // The page draws its previews with these bytes: a face it could not draw is not handed over.
  return as_bytes(zarvik_fonts::preview_face_bytes(family, weight.value_or(400), italic.value_or(false)));
}
Reply downloaded_font_bytes(App& app, Decoder& d) {
  KV_TRY(Text path, d.path("path"));
  return as_bytes(google_fonts::downloaded_font_bytes(app.identifier(), path));
}
Reply list_downloaded_fonts(App& app, Decoder&) {
  return as_json(kv::Result<std::vector<google_fonts::DownloadedFont>>(google_fonts::downloaded_fonts(app.identifier())));
}
Reply list_font_families(App&, Decoder&) {
  return as_json(kv::Result<std::vector<Text>>(zarvik_fonts::list_families()));
}
Reply list_font_faces(App&, Decoder& d) {
  KV_TRY(Text family, d.required<Text>("family"));
  return as_json(kv::Result<std::vector<zarvik_fonts::FontFace>>(zarvik_fonts::list_faces(family)));
}
// Layout and distort are handed on as optionals, so text_outline itself can tell an absent setting
// from a given one.
Reply text_outline(App&, Decoder& d) {
  KV_TRY(auto req, d.required<zarvik_fonts::TextReq>("req"));
  KV_TRY(auto layout, d.optional<model::TextLayout>("layout"));
  KV_TRY(auto distort, d.optional<model::TextDistort>("distort"));
  return as_json(zarvik_fonts::text_outline(req, layout, distort));
}
Reply text_to_paths(App&, Decoder& d) {
  KV_TRY(auto req, d.required<zarvik_fonts::TextReq>("req"));
  return as_json(zarvik_fonts::text_to_paths(req));
}
// Tells the page only whether a key is present; the key itself is not part of the answer.
Reply google_fonts_available(App&, Decoder&) {
  return as_json(kv::Result<bool>(google_fonts::api_key().has_value()));
}
Reply google_fonts_catalog(App& app, Decoder& d) {
  // Leaving forceRefresh out means false. The key is spelled as the page sends it, and the table
  // at the end of the file must list the same spelling.
  KV_TRY(auto force, d.optional<bool>("forceRefresh"));
  return as_json(google_fonts::load_catalog(app.identifier(), force.value_or(false)));
}
Reply download_google_font(App& app, Decoder& d) {
  KV_TRY(Text family, d.required<Text>("family"));
  // An absent variant stays empty here; the choice of a default is left to download_google_font.
  KV_TRY(OptText variant, d.optional<Text>("variant"));
  return as_json(google_fonts::download_google_font(app.identifier(), family, variant));
}

// ---- Cutters, serial and network -----------------------------------------

cutter::UsbPrintBackend& usblp() {
  // Built on the first call and shared by the later ones. C++ makes the initialization of a local
  // static safe when several threads arrive together, so commands on different threads may call
  // this.
  static const std::unique_ptr<cutter::UsbPrintBackend> backend = cutter::usblp_backend();
  return *backend;
}
Reply list_cutters(App&, Decoder& d) {
  KV_TRY(OptText preferred, d.optional<Text>("preferred"));
  return as_json(cutter::list_cutters(cutter::libusb_backend(), usblp(), preferred));
}
Reply probe_cutters(App& app, Decoder&) {
  // Builds the report's heading as product, version, platform and architecture, for example "Name
  // 1.2 on linux x86_64".
  std::string header = app.context->config.product_name + " " + app.context->config.version + " on " +
                       config::platform_target() + " " + config::platform_arch();
  return as_json(cutter::probe_cutters(cutter::libusb_backend(), usblp(), header));
}
// Arguments are checked here, on the calling task, so a missing vid is answered without a job
// being queued; the sending itself belongs to the job.
kv::Result<Job> send_to_cutter(App&, Decoder& d) {
  KV_TRY(auto bytes, d.byte_list("bytes"));
  KV_TRY(std::uint16_t vid, d.required<std::uint16_t>("vid"));
  KV_TRY(std::uint16_t pid, d.required<std::uint16_t>("pid"));
  KV_TRY(OptText serial, d.optional<Text>("serial"));
  // The bytes and serial are moved into the job, which sparesa copy of the plot data and leaves
  // the job owning what it needs. Inside the lambda they are const, so the job only reads them.
  return Job([bytes = std::move(bytes), vid, pid, serial = std::move(serial)] {
    return as_json(cutter::send_usb(cutter::libusb_backend(), usblp(), bytes, vid, pid, serial));
  });
}
// The profile may be absent and is passed on as such, along with the built-in catalogue to look it
// up in.
Reply test_wifi(App&, Decoder& d) {
  KV_TRY(Text host, d.required<Text>("host"));
  KV_TRY(std::uint16_t port, d.required<std::uint16_t>("port"));
  KV_TRY(OptText profile, d.optional<Text>("profileId"));
  return as_json(wifi::test_wifi(host, port, profile, wifi::builtin_catalogue()));
}
Reply send_wifi(App&, Decoder& d) {
  KV_TRY(auto bytes, d.byte_list("bytes"));
  KV_TRY(Text host, d.required<Text>("host"));
  KV_TRY(std::uint16_t port, d.required<std::uint16_t>("port"));
  return as_json(wifi::send_wifi(bytes, host, port));
}
Reply list_serial_ports(App&, Decoder&) { return as_json(serial::list_serial_ports()); }
Reply send_serial(App&, Decoder& d) {
  KV_TRY(auto bytes, d.byte_list("bytes"));
  KV_TRY(Text port, d.required<Text>("port"));
  KV_TRY(std::uint32_t baud, d.required<std::uint32_t>("baud"));
  return as_null(serial::send_serial(bytes, port, baud));
}
Reply stream_gcode(App&, Decoder& d) {
  // The program arrives as a list of separate lines, not as one text to be split.
  KV_TRY(auto lines, d.required<std::vector<Text>>("lines"));
  KV_TRY(Text port, d.required<Text>("port"));
  KV_TRY(std::uint32_t baud, d.required<std::uint32_t>("baud"));
  KV_TRY(auto wait_ok, d.optional<bool>("waitOk"));
  // Absent and null both mean: wait for each acknowledgement.
  return as_null(serial::stream_gcode(lines, port, baud, wait_ok.value_or(true)));
}
Reply send_to_print_queue(App&, Decoder& d) {
  KV_TRY(auto bytes, d.byte_list("bytes"));
  KV_TRY(Text queue, d.required<Text>("queue"));
  return as_null(print::send_to_print_queue(bytes, queue));
}

// ---- Plot jobs -------------------------------------------------------------

Reply machine_catalog(App&, Decoder&) { return command::json_answer(plot::machine_catalog()); }
// For bodies whose string already is JSON. It goes out as it stands: {"a":1} reaches the page as
// an object, while as_json would encode it once more as a quoted string.
Reply as_json_text(kv::Result<std::string> r) {
  if (!r) return std::move(r).error();
  return command::json_answer(std::move(r).value());
}
using JobBody = kv::Result<std::string> (*)(std::string_view, const std::optional<zarvik_plot::PlotOptions>&,
                                            const plot::Selection&);
// Shared decoding for the three generate commands, which differ only in the body passed as a
// function pointer. A new one needs the JobBody signature and the key list "docJson,options,only"
// in the table. Absent options and an absent selection stay empty optionals, so the body can tell
// an absent selection from an empty list.
Reply job_command(Decoder& d, JobBody body) {
  KV_TRY(Text doc, d.required<Text>("docJson"));
  KV_TRY(auto options, d.optional<zarvik_plot::PlotOptions>("options"));
  KV_TRY(auto only, d.optional<std::vector<std::uint64_t>>("only"));
  return as_json_text(body(doc, options, only));
}
// `packed` asks for the toolpath as bytes a drawing reads in place (the
// window's Cut preview and artboard overlay); else it is the JSON record.
Reply plot_preview(App&, Decoder& d) {
  KV_TRY(Text doc, d.required<Text>("docJson"));
  KV_TRY(auto options, d.optional<zarvik_plot::PlotOptions>("options"));
  KV_TRY(auto only, d.optional<std::vector<std::uint64_t>>("only"));
  // Read before either branch is chosen, so a malformed packed fails the call before any plotting
  // work. This extra argument is why the binding does not go through job_command.
  KV_TRY(auto packed, d.optional<bool>("packed"));
  // The two branches answer in different kinds, raw bytes here and JSON text below, so the caller
  // has to read the answer according to the flag it sent.
  if (packed.value_or(false)) return as_bytes(plot::plot_preview_packed(doc, options, only));
  return as_json_text(plot::plot_preview(doc, options, only));
}
Reply generate_job(App&, Decoder& d) { return job_command(d, plot::generate_job); }
Reply generate_hpgl(App&, Decoder& d) { return job_command(d, plot::generate_hpgl); }
Reply generate_gcode(App&, Decoder& d) { return job_command(d, plot::generate_gcode); }
Reply registration_marks(App&, Decoder& d) {
  KV_TRY(Text doc, d.required<Text>("docJson"));
  // Options are required here, unlike in the generate commands, and have their own type.
  KV_TRY(auto options, d.required<zarvik_plot::RegMarkOptions>("options"));
  KV_TRY(bool flip_x, d.required<bool>("flipX"));
  return as_json_text(plot::registration_marks(doc, options, flip_x));
}
Reply alignment_pattern(App&, Decoder& d) {
  KV_TRY(Text word, d.required<Text>("stage"));
  auto stage = alignment::stage_from_word(word);
  // The word decoded well as text but names no stage. Using the decoder's own wording gives the
  // usual form, "invalid args `stage` for command `alignment_pattern`: ...". The check stands
  // before options are decoded, so with both arguments wrong the stage is the one reported.
  if (!stage) return d.invalid("stage", stage.message());
  KV_TRY(auto options, d.optional<zarvik_plot::PlotOptions>("options"));
  return as_json_text(plot::alignment_pattern(*stage, options));
}

// ---- Printing --------------------------------------------------------------

Reply list_printers(App&, Decoder&) { return as_json(print::list_printers()); }
Reply printer_capabilities(App&, Decoder& d) {
  KV_TRY(Text printer, d.required<Text>("printer"));
  // printer_capabilities returns a plain value, so the wrap is there to let as_json deduce its
  // type; this step adds no failure of its own.
  return as_json(kv::Result<print::PrinterCapabilities>(print::printer_capabilities(printer)));
}
Reply printer_options(App&, Decoder& d) {
  KV_TRY(Text printer, d.required<Text>("printer"));
  return as_json(kv::Result<std::vector<print::PrinterOption>>(print::printer_options(printer)));
}
Reply printer_margins(App&, Decoder& d) {
  KV_TRY(Text printer, d.required<Text>("printer"));
  KV_TRY(OptText page_size, d.optional<Text>("pageSize"));
  // The value inside the result is itself optional: finding no margins is a successful answer, not
  // an error.
  return as_json(kv::Result<std::optional<print::Margins>>(print::printer_margins(printer, page_size)));
}
Reply page_layout(App&, Decoder& d) {
  KV_TRY(Text printer, d.required<Text>("printer"));
  KV_TRY(OptText page_size, d.optional<Text>("pageSize"));
  KV_TRY(auto orientation, d.optional<print::Orientation>("orientation"));
  KV_TRY(auto scaling, d.optional<print::PrintScaling>("scaling"));
  // The artwork's width and height are required, while page size, orientation, scaling and content
  // may be left out and reach page_layout as empty optionals.
  KV_TRY(double width, d.required<double>("artWidthMm"));
  KV_TRY(double height, d.required<double>("artHeightMm"));
  KV_TRY(auto content, d.optional<print::RectMm>("content"));
  return as_json(kv::Result<std::optional<print::PageLayout>>(
      print::page_layout(printer, page_size, orientation, scaling, width, height, content)));
}
Reply print_image(App&, Decoder& d) {
  print::PrintRequest req;
  // Here KV_TRY assigns to a field of req instead of declaring a variable. The fields are filled
  // one by one, and print_image runs only once the whole request has decoded.
  KV_TRY(req.png, d.byte_list("png"));
  KV_TRY(req.printer, d.optional<Text>("printer"));
  KV_TRY(req.copies, d.optional<std::uint32_t>("copies"));
  KV_TRY(auto fit, d.optional<bool>("fit"));  // accepted; the placement follows exact
  KV_TRY(req.orientation, d.optional<print::Orientation>("orientation"));
  // The inner parentheses are needed: without them the preprocessor would take the comma in
  // std::map<Text, Text> as a separator between macro arguments.
  KV_TRY(auto options, (d.optional<std::map<Text, Text>>("options")));
  // The request holds a plain map, so absent options become an empty one.
  req.options = options.value_or(std::map<Text, Text>{});
  KV_TRY(req.doc_json, d.optional<Text>("docJson"));
  KV_TRY(req.reg_marks, d.optional<zarvik_plot::RegMarkOptions>("regMarks"));
  KV_TRY(req.render_scale, d.optional<double>("renderScale"));
  KV_TRY(req.exact, d.optional<bool>("exact"));
  return as_null(print::print_image(req));
}

// ---- Tracing and line art (blocking) ---------------------------------------

// A job whose body answers JSON text or a sentence.
template <class F>
Job json_job(F body) {
  // The return type is spelled out because the two returns have different types, an error and an
  // Answer, and a lambda cannot deduce one type from both. The body's string must already be JSON,
  // as with as_json_text.
  return Job([body = std::move(body)]() -> Reply {
    auto r = body();
    if (!r) return std::move(r).error();
    return command::json_answer(std::move(r).value());
  });
}
// Path and options are decoded now and copied into the job; reading the image is left to the job,
// so a file that cannot be read is reported from there.
kv::Result<Job> vectorize_image(App&, Decoder& d) {
  KV_TRY(Text path, d.path("path"));
  KV_TRY(auto opts, d.required<zarvik_trace::TraceOptions>("opts"));
  return json_job([path, opts] { return trace::vectorize_job(path, opts); });
}
kv::Result<Job> transparent_cutout(App&, Decoder& d) {
  KV_TRY(Text path, d.path("path"));
  return json_job([path] { return trace::transparent_cutout_job(path); });
}
kv::Result<Job> image_has_transparent_background(App&, Decoder& d) {
  KV_TRY(Text path, d.path("path"));
  return json_job([path] { return trace::transparent_background_job(path); });
}
kv::Result<Job> svg_clip(App&, Decoder& d) {
  // The argument is the SVG text itself, not a path to a file.
  KV_TRY(Text svg, d.required<Text>("svg"));
  return json_job([svg] { return trace::svg_clip_job(svg); });
}
kv::Result<Job> encode_webp(App&, Decoder& d) {
  KV_TRY(auto png, d.byte_list("png"));
  KV_TRY(auto quality, d.optional<double>("quality"));
  // Does not use json_job, because the result is image bytes and not JSON text. An absent quality
  // is passed on for encode_webp to settle.
  return Job([png = std::move(png), quality]() -> Reply { return as_bytes(webp::encode_webp(png, quality)); });
}
kv::Result<Job> halftone_from_image(App&, Decoder& d) {
  KV_TRY(Text path, d.path("path"));
  KV_TRY(auto opts, d.required<halftone::HalftoneOptions>("opts"));
  KV_TRY(auto source, d.optional<halftone::StampSource>("source"));
  return json_job([path, opts, source] { return trace::halftone_image_job(path, opts, source); });
}
kv::Result<Job> halftone_from_png(App&, Decoder& d) {
  // This png is text, although the decoder first tries a key of that name as a byte list. A JSON
  // string does not start with '[', so that attempt gives neither bytes nor a refusal, and the
  // value is then read as ordinary JSON.
  KV_TRY(Text png, d.required<Text>("png"));
  KV_TRY(auto opts, d.required<halftone::HalftoneOptions>("opts"));
  KV_TRY(auto source, d.optional<halftone::StampSource>("source"));
  return json_job([png = std::move(png), opts, source] { return trace::halftone_png_job(png, opts, source); });
}

// ---- Online services (async) -------------------------------------------------

Reply library_catalog(App& app, Decoder& d) {
  // As with the font catalog, an absent flag means false.
  KV_TRY(auto force, d.optional<bool>("force"));
  return as_json(library::library_catalog(app.identifier(), force.value_or(false)));
}
Reply library_item_svg(App& app, Decoder& d) {
  KV_TRY(Text id, d.required<Text>("id"));
  return as_json(library::library_item_svg(app.identifier(), id));
}
Reply check_for_update(App& app, Decoder&) { return as_json(update::check_for_update(app.context->config)); }
// Gets the host as well as the configuration, unlike the check above; app.host is a pointer that
// confirm_close treats as possibly null.
Reply install_update(App& app, Decoder&) { return as_null(update::install_update(app.context->config, app.host)); }
Reply send_support_request(App& app, Decoder& d) {
  KV_TRY(auto request, d.required<support::SupportRequest>("request"));
  // The version comes from the running program's configuration, not from the page's request.
  return as_null(support::send_support_request(request, app.context->config.version));
}

// ---- Glue from bindings to the index ----------------------------------------

// A sentence may quote a name the filesystem gave in bytes that are not
// UTF-8 (a command-line name's own): the page gets it as text.
command::Answer failure(const std::string& sentence) { return command::error_answer(unicode::decode_lossy(sentence)); }

// The one place where the result of a directly run command becomes its answer. Errors pass through
// failure, so the page gets valid UTF-8 even when a sentence quotes a raw file name.
void answer(command::Call& call, Reply r) { call.reply(r ? std::move(r).value() : failure(r.message())); }

// The last catch of every command: bodies answer their failures as values,
// but a failed allocation (or a library that throws) must still answer the
// call with a sentence, not end the process from the window's thread.
template <class T, class F>
kv::Result<T> guarded(F&& body) {
  // The order of the handlers matters: bad_alloc derives from std::exception, so it has to come
  // first to get its fixed wording. The last handler takes thrown values that are not exceptions
  // of the standard library.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kv::fail(unexpected_end + std::string("out of memory"));
  } catch (const std::exception& e) {
    return kv::fail(unexpected_end + std::string(e.what()));
  } catch (...) {
    return kv::fail(unexpected_end + std::string("an unknown failure"));
  }
}

// The body is a template argument, not a parameter, so each command gets a function of its own
// with the same signature, and the table can hold them as plain entries.
template <Reply (*Body)(App&, Decoder&)>
void run(App& app, command::Call& call) {
  // One decoder serves one call: building it may move blobs out of the payload, so a second
  // decoder on the same payload would not find them.
  Decoder d(call.name, call.payload);
  // The body runs to its end on the calling thread, and the answer is sent before run returns.
  answer(call, guarded<Answer>([&] { return Body(app, d); }));
}

// Decodes on the calling task, then hands the job to the blocking pool.
template <kv::Result<Job> (*Body)(App&, Decoder&)>
void run_job(App& app, command::Call& call) {
  // This decoder is destroyed when run_job returns, possibly while the job is still running. Jobs
  // must therefore own what they use and not capture the decoder or views into the payload.
  Decoder d(call.name, call.payload);
  // Covers decoding the arguments and building the job. The job's own work happens later, after
  // this guard has been left.
  auto job = guarded<Job>([&] { return Body(app, d); });
  if (!job) return answer(call, std::move(job).error());
  // The copy shares its state with call.reply, so the answer can be sent after call is gone. If
  // the callback is dropped without being run, the loss of the last copy answers the call with an
  // error.
  command::Responder reply = call.reply;
  tasks::run_blocking<Answer>(std::move(job).value(), [reply](kv::Result<Answer> r) {
    reply(r ? std::move(r).value() : failure(r.message()));
  });
}

// Short names that keep the table readable. recovery_mode breaks the pattern because recovery is
// already the name of the namespace used by the bindings above.
constexpr Mode sync = Mode::sync, device = Mode::device, text = Mode::text, recovery_mode = Mode::recovery,
               async = Mode::async, blocking = Mode::blocking;

// Each row gives name, argument keys, mode and entry function. The run templates do not read the
// key string, so it must be kept in step with the body by hand, in decoding order. Rows marked
// blocking use run_job and the others use run; pairing a body with the wrong template does not
// compile, but a wrong mode does. core_version is a second name for app_version.
const Command commands[] = {
    {"app_version", "", sync, run<app_version>},
    {"core_version", "", sync, run<app_version>},
    {"take_pending_open_files", "", sync, run<take_pending_open_files>},
    {"arm_close_guard", "armed", sync, run<arm_close_guard>},
    {"confirm_close", "", sync, run<confirm_close>},
    {"font_bytes", "family,weight,italic", text, run<font_bytes>},
    {"downloaded_font_bytes", "path", text, run<downloaded_font_bytes>},
    {"list_downloaded_fonts", "", text, run<list_downloaded_fonts>},
    {"list_font_families", "", text, run<list_font_families>},
    {"list_font_faces", "family", text, run<list_font_faces>},
    {"text_outline", "req,layout,distort", text, run<text_outline>},
    {"text_to_paths", "req", text, run<text_to_paths>},
    {"google_fonts_available", "", sync, run<google_fonts_available>},
    {"google_fonts_catalog", "forceRefresh", async, run<google_fonts_catalog>},
    {"download_google_font", "family,variant", async, run<download_google_font>},
    {"list_cutters", "preferred", device, run<list_cutters>},
    {"probe_cutters", "", device, run<probe_cutters>},
    {"send_to_cutter", "bytes,vid,pid,serial", blocking, run_job<send_to_cutter>},
    {"test_wifi", "host,port,profileId", device, run<test_wifi>},
    {"send_wifi", "bytes,host,port", device, run<send_wifi>},
    {"list_serial_ports", "", device, run<list_serial_ports>},
    {"send_serial", "bytes,port,baud", device, run<send_serial>},
    {"stream_gcode", "lines,port,baud,waitOk", device, run<stream_gcode>},
    {"send_to_print_queue", "bytes,queue", device, run<send_to_print_queue>},
    {"machine_catalog", "", sync, run<machine_catalog>},
    {"plot_preview", "docJson,options,only,packed", device, run<plot_preview>},
    {"generate_job", "docJson,options,only", device, run<generate_job>},
    {"generate_hpgl", "docJson,options,only", device, run<generate_hpgl>},
    {"generate_gcode", "docJson,options,only", device, run<generate_gcode>},
    {"registration_marks", "docJson,options,flipX", device, run<registration_marks>},
    {"alignment_pattern", "stage,options", device, run<alignment_pattern>},
    {"list_printers", "", device, run<list_printers>},
    {"printer_capabilities", "printer", device, run<printer_capabilities>},
    {"printer_options", "printer", device, run<printer_options>},
    {"printer_margins", "printer,pageSize", device, run<printer_margins>},
    {"page_layout", "printer,pageSize,orientation,scaling,artWidthMm,artHeightMm,content", device, run<page_layout>},
    {"print_image", "png,printer,copies,fit,orientation,options,docJson,regMarks,renderScale,exact", device,
     run<print_image>},
    {"read_recovery", "", recovery_mode, run<read_recovery>},
    {"write_recovery", "projects", recovery_mode, run<write_recovery>},
    {"stage_recovery_text", "key,at,bytes", recovery_mode, run<stage_recovery_text>},
    {"clear_recovery", "", recovery_mode, run<clear_recovery>},
    {"file_digest", "path", blocking, run_job<file_digest>},
    {"read_text_file", "path", sync, run<read_text_file>},
    {"read_binary_file", "path", sync, run<read_binary_file>},
    {"write_text_file", "path,contents", sync, run<write_text_file>},
    {"write_binary_file", "path,bytes", sync, run<write_binary_file>},
    {"write_favicon_set", "dir,icons,svg,meta", sync, run<write_favicon_set>},
    {"vectorize_image", "path,opts", blocking, run_job<vectorize_image>},
    {"transparent_cutout", "path", blocking, run_job<transparent_cutout>},
    {"image_has_transparent_background", "path", blocking, run_job<image_has_transparent_background>},
    {"svg_clip", "svg", blocking, run_job<svg_clip>},
    {"halftone_from_image", "path,opts,source", blocking, run_job<halftone_from_image>},
    {"halftone_from_png", "png,opts,source", blocking, run_job<halftone_from_png>},
    {"encode_webp", "png,quality", blocking, run_job<encode_webp>},
    {"library_catalog", "force", async, run<library_catalog>},
    {"library_item_svg", "id", async, run<library_item_svg>},
    {"check_for_update", "", async, run<check_for_update>},
    {"install_update", "", async, run<install_update>},
    {"send_support_request", "request", async, run<send_support_request>},
};

}  // namespace

// The span points at an array that lives as long as the program, so callers may keep it. The rows
// come in table order, which is not sorted by name.
std::span<const Command> index() { return commands; }

}  // namespace dispatch
