// Raw jobs: a cutter installed as a printer queue gets the job's bytes as
// one document, untouched by any filter.
#include "app/print/print.h"
#include "cups.h"

namespace print {
namespace {

constexpr const char* kRawJobTitle = "Korvantile job";

kv::Status send_raw_job(const std::string& queue, std::span<const std::uint8_t> bytes) {
  auto opened = cups::open(queue);
  if (!opened) return kv::fail("Couldn't open printer '" + queue + "': " + opened.message());
  cups::Queue& q = *opened;
  http_t* http = q.http.get();
  int id = 0;
  if (!q.info || !cups::ipp_ok(cupsCreateDestJob(http, q.dest.get(), q.info.get(), &id, kRawJobTitle, 0, nullptr)))
    return kv::fail("StartDocPrinter failed: " + cups::error_text());
  cups::Job job(q, id);
  if (cupsStartDestDocument(http, q.dest.get(), q.info.get(), id, kRawJobTitle, CUPS_FORMAT_RAW, 0, nullptr, 1) !=
      HTTP_STATUS_CONTINUE)
    return kv::fail("StartPagePrinter failed: " + cups::error_text());
  if (cupsWriteRequestData(http, reinterpret_cast<const char*>(bytes.data()), bytes.size()) != HTTP_STATUS_CONTINUE) {
    std::string err = "WritePrinter failed: " + cups::error_text();
    cupsFinishDestDocument(http, q.dest.get(), q.info.get());
    return kv::fail(std::move(err));
  }
  // The server's verdict on the job arrives only with the finished document.
  if (!cups::ipp_ok(cupsFinishDestDocument(http, q.dest.get(), q.info.get())))
    return kv::fail("WritePrinter failed: " + cups::error_text());
  job.release();
  return {};
}

}  // namespace

kv::Status send_to_print_queue(std::span<const std::uint8_t> bytes, const std::string& queue) {
  if (bytes.empty()) return kv::fail("Nothing to send.");
  if (queue.empty()) return kv::fail("No print queue selected.");
  return send_raw_job(queue, bytes);
}

}  // namespace print
