#pragma once
// The print server behind the printing commands: one connection to the CUPS
// scheduler per call, queues opened by name, and what a queue's media
// database and IPP attributes say it can do. Handles are owned; nothing is
// cached between calls.
#include <cups/cups.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/print/print.h"

namespace print::cups {

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
struct DestFree {
  void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct InfoFree {
  void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};
// The library's counted arrays (destinations, options), freed as a whole.
template <class T, void (*Free)(int, T*)>
struct CountedList {
  int count = 0;
  T* items = nullptr;
  CountedList() = default;
  CountedList(const CountedList&) = delete;
  CountedList& operator=(const CountedList&) = delete;
  ~CountedList() { Free(count, items); }
};
using DestList = CountedList<cups_dest_t, cupsFreeDests>;
struct Options : CountedList<cups_option_t, cupsFreeOptions> {
  void set(const char* name, const std::string& value) { count = cupsAddOption(name, value.c_str(), count, &items); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
using Info = std::unique_ptr<cups_dinfo_t, InfoFree>;

// The scheduler named by CUPS_SERVER (else the client configuration); none
// when it cannot be reached.
Http connect();

// The library's text for its last failure and the IPP status, "text (0x%08X)";
// taken right after the failing call.
std::string error_text();

// A queue opened by name (instances are not queues of their own). The
// destination info is absent when the server would not describe the queue.
struct Queue {
  Http http;
  Dest dest;
  Info info;
};
// Fails with error_text() of the refusal.
kv::Result<Queue> open(const std::string& name);

// A job on a queue, cancelled when it goes out of scope unclaimed, so that
// no empty or half-sent job stays held on the server.
class Job {
 public:
  Job(const Queue& q, int id) : q_(q), id_(id) {}
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  ~Job() {
    if (id_ > 0) cupsCancelDestJob(q_.http.get(), q_.dest.get(), id_);
  }
  void release() { id_ = 0; }

 private:
  const Queue& q_;
  int id_;
};
// cupsCreateDestJob's status counts as success up to the successful codes.
inline bool ipp_ok(ipp_status_t s) { return s <= IPP_STATUS_OK_EVENTS_COMPLETE; }
// The server's default queue; none without one.
std::optional<std::string> default_queue(http_t* http);

struct Media {
  std::string keyword;  // the PWG or PPD name sent back as "media"
  Paper paper;          // named for people, unique within the queue
};
std::vector<Media> media(const Queue& q);
// The name of the queue's default media among `list`.
std::optional<std::string> default_media(const Queue& q, const std::vector<Media>& list);

std::vector<std::string> supported_keywords(const Queue& q, const char* attribute);
std::vector<Resolution> resolutions(const Queue& q);
std::optional<Resolution> default_resolution(const Queue& q);
// The upper bound of copies-supported; none when not given.
std::optional<int> max_copies(const Queue& q);

}  // namespace print::cups
