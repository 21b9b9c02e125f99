/*
 * Asks the print server what a queue can do and turns its answers into papers, resolutions and
 * copy limits. open() gathers connection, destination and destination info into a Queue, which the
 * capability functions then read. A queue without info still opens; those functions then return an
 * empty list or no value instead of an error. media() has to run before default_media(), which
 * searches the list it made.
 */
#include "cups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace print::cups {

Http connect() {
  // AF_UNSPEC admits both IPv4 and IPv6. The call blocks for up to 30000 ms, and a failed
  // connection gives an empty Http.
  return Http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
}

std::string error_text() {
  const char* text = cupsLastErrorString();
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(cupsLastError()));
  // Without a message of its own, the library's generic text for the status is used, so the code
  // never stands alone.
  std::string out = text && *text ? text : ippErrorString(cupsLastError());
  return out + " (" + code + ")";
}

kv::Result<Queue> open(const std::string& name) {
  Queue q;
  q.http = connect();
  if (!q.http) {
    char code[16];
    // No request has been sent yet, so the status is a fixed one that keeps the message in the
    // form of error_text().
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE));
    return kv::fail(std::string("Unable to connect to the print server: ") + std::strerror(errno) + " (" + code + ")");
  }
  // An empty name would open the default queue.
  if (name.empty()) return kv::fail(std::string(ippErrorString(IPP_STATUS_ERROR_NOT_FOUND)) + " (0x00000406)");
  q.dest.reset(cupsGetNamedDest(q.http.get(), name.c_str(), nullptr));
  if (!q.dest) return kv::fail(error_text());
  // A null info is accepted here; a caller that needs it, such as print_image, has to test for it.
  q.info.reset(cupsCopyDestInfo(q.http.get(), q.dest.get()));
  return q;
}

std::optional<std::string> default_queue(http_t* http) {
  Dest d(cupsGetNamedDest(http, nullptr, nullptr));
  if (!d || !d->name || !*d->name) return std::nullopt;
  return std::string(d->name);
}

namespace {

// Indexes count within the list these flags select, so the count, the lookup by index and the
// default must use the same flags.
const unsigned kMediaFlags = CUPS_MEDIA_FLAGS_DEFAULT;

// CUPS gives sizes in hundredths of a millimetre: 21000 becomes 210.0.
double mm(int hundredths) { return hundredths / 100.0; }

// The attribute belongs to q.info: callers must not free it or keep it beyond the queue.
ipp_attribute_t* find_supported(const Queue& q, const char* attribute) {
  if (!q.info) return nullptr;
  return cupsFindDestSupported(q.http.get(), q.dest.get(), q.info.get(), attribute);
}

}  // namespace

std::vector<Media> media(const Queue& q) {
  std::vector<Media> out;
  if (!q.info) return out;
  const int count = cupsGetDestMediaCount(q.http.get(), q.dest.get(), q.info.get(), kMediaFlags);
  std::set<std::string> taken;
  for (int i = 0; i < count; ++i) {
    cups_size_t size{};
    if (!cupsGetDestMediaByIndex(q.http.get(), q.dest.get(), q.info.get(), i, kMediaFlags, &size)) continue;
    // A size without an area cannot carry a page, so the list may be shorter than count.
    if (size.width <= 0 || size.length <= 0) continue;
    // The driver's own paper name ("Letter", "A4") where the size has one,
    // as the dialog and the PageSize option show it; else the library's
    // label, else the PWG keyword.
    std::string name;
    if (pwg_media_t* pwg = pwgMediaForPWG(size.media); pwg && pwg->ppd) name = pwg->ppd;
    if (name.empty())
      if (const char* label = cupsLocalizeDestMedia(q.http.get(), q.dest.get(), q.info.get(), kMediaFlags, &size))
        name = label;
    if (name.empty()) name = size.media;
    // The media database may list one size twice (with and without
    // borders); the dialog needs names it can tell apart.
    std::string unique = name;
    // A second "A4" becomes "A4 (2)" and a third "A4 (3)". Generated names are checked against the
    // set too.
    for (int n = 2; taken.count(unique); ++n) unique = name + " (" + std::to_string(n) + ")";
    taken.insert(unique);
    out.push_back({size.media, paper_from_margins(unique, mm(size.width), mm(size.length), mm(size.left),
                                                  mm(size.top), mm(size.right), mm(size.bottom))});
  }
  return out;
}

// Compares keywords because names may carry a number. A default missing from the list gives no
// value.
std::optional<std::string> default_media(const Queue& q, const std::vector<Media>& list) {
  if (!q.info) return std::nullopt;
  cups_size_t size{};
  if (!cupsGetDestMediaDefault(q.http.get(), q.dest.get(), q.info.get(), kMediaFlags, &size)) return std::nullopt;
  for (const Media& m : list)
    if (m.keyword == size.media) return m.paper.name;
  return std::nullopt;
}

std::vector<std::string> supported_keywords(const Queue& q, const char* attribute) {
  std::vector<std::string> out;
  ipp_attribute_t* attr = find_supported(q, attribute);
  if (!attr) return out;
  // ippGetString gives null for values that are not strings; these are skipped.
  for (int i = 0, n = ippGetCount(attr); i < n; ++i)
    if (const char* s = ippGetString(attr, i, nullptr)) out.emplace_back(s);
  return out;
}

namespace {

Resolution to_dpi(int x, int y, ipp_res_t units) {
  // Adding 0.5 before the cast rounds to the nearest: 118 per cm is 299.72, which becomes 300.
  if (units == IPP_RES_PER_CM) return {static_cast<std::int32_t>(x * 2.54 + 0.5), static_cast<std::int32_t>(y * 2.54 + 0.5)};
  return {x, y};
}

}  // namespace

std::vector<Resolution> resolutions(const Queue& q) {
  std::vector<Resolution> out;
  ipp_attribute_t* attr = find_supported(q, "printer-resolution");
  if (!attr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION) return out;
  for (int i = 0, n = ippGetCount(attr); i < n; ++i) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = ippGetResolution(attr, i, &y, &units);
    out.push_back(to_dpi(x, y, units));
  }
  return out;
}

std::optional<Resolution> default_resolution(const Queue& q) {
  if (!q.info) return std::nullopt;
  ipp_attribute_t* attr = cupsFindDestDefault(q.http.get(), q.dest.get(), q.info.get(), "printer-resolution");
  if (!attr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION) return std::nullopt;
  int y = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  const int x = ippGetResolution(attr, 0, &y, &units);
  Resolution r = to_dpi(x, y, units);
  // Only x is checked; device_caps replaces a y below 1 with x.
  if (r.x < 1) return std::nullopt;
  return r;
}

std::optional<int> max_copies(const Queue& q) {
  ipp_attribute_t* attr = find_supported(q, "copies");
  if (!attr || ippGetValueTag(attr) != IPP_TAG_RANGE) return std::nullopt;
  int upper = 0;
  // The upper bound comes back through the pointer, so 1-99 gives 99. It may be below 1, which
  // apply_options checks.
  ippGetRange(attr, 0, &upper);
  return upper;
}

}  // namespace print::cups
