/*
 * Runs one blocking HTTP exchange on libcurl and returns the response together with a fault. fetch
 * configures a fresh handle, and the header and body callbacks work on one shared Transfer.
 * Headers are collected as they arrive; the head is handed over at the first body bytes, or after
 * the transfer when there was no body. A callback stops the exchange by failing the write, and
 * flags in the Transfer then tell that apart from a network error. An HTTP error status is not a
 * fault, so callers must look at the status themselves.
 */
#include "app/online/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "zarvik-core/base/unicode.h"

namespace http {
namespace {

// One overload per curl type lets a single unique_ptr alias release each with its own function.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
  void operator()(char* s) const { curl_free(s); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// curl's global setup should run once before any handle is made; call_once also covers two threads
// making their first request together.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Folds ASCII letters only, whatever the locale. The size test comes first because std::equal gets
// no end for b and would otherwise read past it.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::mutex routing_mutex;
TestRouting routing;  // guarded by routing_mutex

// Returns a copy, so the lock is not held during a transfer.
TestRouting current_routing() {
  std::lock_guard lock(routing_mutex);
  return routing;
}

// The URL's host as curl parses it, lower-cased; empty when it has none.
std::string url_host(const std::string& url) {
  CurlPtr<CURLU> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  char* raw = nullptr;
  if (curl_url_get(u.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) return {};
  CurlPtr<char> host(raw);
  std::string out(raw);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

// Everything the callbacks share while one exchange runs.
struct Transfer {
  // Both references point at objects of the running fetch call, so a Transfer must not outlive it.
  const Request& request;
  Exchange& exchange;
  CURL* curl = nullptr;
  bool head_given = false;
  bool too_large = false;
  bool stopped = false;
  std::uint64_t received = 0;
};

// Delivers the head once; false when the exchange must stop.
bool give_head(Transfer& t) {
  if (t.head_given) return true;
  // Set before the checks, so a refused head still counts as given and is not offered a second
  // time.
  t.head_given = true;
  // The status comes from curl here, not from the status line, so it is unset in the response
  // until the head is given.
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.exchange.response.status);
  // Zero means no limit. With a limit of 1000, a declared length of 1000 goes on and 1001 stops
  // before any body is stored. This precedes on_head, which therefore does not see a response
  // refused for its size.
  if (t.request.max_body) {
    auto length = t.exchange.response.content_length();
    if (length && *length > t.request.max_body) {
      t.too_large = true;
      return false;
    }
  }
  if (t.request.on_head && !t.request.on_head(t.exchange.response)) {
    t.stopped = true;
    return false;
  }
  return true;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  // Each status line opens a new head (1xx, redirects); keep only the last.
  if (line.starts_with("HTTP/")) {
    t.exchange.response.headers.clear();
    return line.size();
  }
  auto colon = line.find(':');
  // The blank line that ends a head has no colon and is skipped. The full length is still
  // returned, because curl treats any other count as an error and aborts.
  if (colon == std::string_view::npos) return line.size();
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
  t.exchange.response.headers.push_back(
      Header{std::string(line.substr(0, colon)), std::string(unicode::trim(value))});
  return line.size();
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The error return makes curl_easy_perform fail; the flag set beforehand tells fetch why.
  if (!give_head(t)) return CURL_WRITEFUNC_ERROR;
  t.received += n;
  // Counts real bytes, for responses with a missing or wrong length. With a limit of 1000 and two
  // chunks of 600, the second brings the count to 1200 and is not delivered.
  if (t.request.max_body && t.received > t.request.max_body) {
    t.too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  // With on_chunk set, the response body stays empty and the caller keeps what it needs.
  if (t.request.on_chunk) {
    if (!t.request.on_chunk(std::string_view(data, n))) {
      t.stopped = true;
      return CURL_WRITEFUNC_ERROR;
    }
  } else {
    t.exchange.response.body.append(data, n);
  }
  return n;
}

Exchange failed(Fault fault, std::string error) {
  Exchange e;
  e.fault = fault;
  e.error = std::move(error);
  return e;
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
  // Headers stay in order of arrival, so the first of several with the same name wins.
  for (const Header& h : headers)
    if (iequals(h.name, name)) return h.value;
  return std::nullopt;
}

std::optional<std::uint64_t> Response::content_length() const {
  auto text = header("Content-Length");
  // Nineteen digits always fit in 64 bits, so the loop needs no overflow check. Longer text, a
  // sign or any other non-digit makes the length count as undeclared.
  if (!text || text->empty() || text->size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

void set_test_routing(TestRouting r) {
#ifdef KV_HTTP_TEST_ROUTING
  // Uses the same lock as current_routing, so a fetch sees either the old routing or the new one,
  // not a mixture.
  std::lock_guard lock(routing_mutex);
  routing = std::move(r);
#else
  (void)r;
#endif
}

Exchange fetch(const Request& request) {
  global_init();
  CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) return failed(Fault::unreachable, "the HTTP client could not be created");

  Exchange exchange;
  Transfer t{request, exchange, curl.get()};
  // curl writes into this during the transfer, so it must live as long as the handle is in use.
  // Starting zeroed, it shows by an empty first byte that curl left no message.
  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();

  const TestRouting route = current_routing();
  // curl keeps the pointer to this list without copying it, so the owner sits outside the block
  // below and lasts through the transfer.
  CurlPtr<curl_slist> connect_to;
  if (!route.hosts.empty()) {
    std::string host = url_host(request.url);
    // While a routing is active, a host outside its list is refused before any connection is
    // tried.
    if (std::find(route.hosts.begin(), route.hosts.end(), host) == route.hosts.end())
      return failed(Fault::unreachable, "host " + host + " is not reachable from the test network");
    for (const std::string& h : route.hosts) {
      std::string entry = h + ":443:127.0.0.1:" + std::to_string(route.port);
      // append returns the list's head, so ownership is released to it and taken back; a plain
      // reset would free the list still in use.
      connect_to.reset(curl_slist_append(connect_to.release(), entry.c_str()));
    }
    curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());
    curl_easy_setopt(c, CURLOPT_CAINFO, route.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    // An empty proxy string also overrides proxy settings from the environment, which could bypass
    // the local route.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
  }

  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.https_only ? "https" : "http,https");
  // Even when the first request may use plain http, a redirect may lead only to https.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // curl reads 0 as no time limit, so zero or negative values are raised to 1 ms. The limit covers
  // the whole transfer, not just connecting.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, request.timeout.count())));
  if (!request.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());

  if (request.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
  } else {
    // Replaces only the method word. A PUT gets its body from the POST fields set below.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
    // curl does not copy the body, so the request must stay unchanged until the transfer ends. The
    // explicit size lets the body contain zero bytes, and an empty POST or PUT still sends a body
    // of length 0.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }

  // Only the caller's headers go out: curl's defaults are switched off
  // unless the caller names them itself.
  CurlPtr<curl_slist> headers;
  auto add = [&](const std::string& line) { headers.reset(curl_slist_append(headers.release(), line.c_str())); };
  bool has_accept = false, has_expect = false, has_type = false;
  for (const Header& h : request.headers) {
    add(h.name + ": " + h.value);
    has_accept |= iequals(h.name, "Accept");
    has_expect |= iequals(h.name, "Expect");
    has_type |= iequals(h.name, "Content-Type");
  }
  // A name with a colon and no value tells curl to leave out its own header of that name. Dropping
  // Expect also avoids waiting for a "100 Continue" before a larger body.
  if (!has_accept) add("Accept:");
  if (!has_expect) add("Expect:");
  if (!has_type && (request.method == "POST" || request.method == "PUT")) add("Content-Type:");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) {
    // After a response without a body this is where the head is first given, so on_head can still
    // refuse it. If body bytes came, the call returns true at once.
    if (!give_head(t)) {
      exchange.fault = t.too_large ? Fault::too_large : Fault::stopped;
      exchange.error = t.too_large ? "the response is larger than allowed" : "the exchange was stopped";
    }
    return exchange;
  }
  // The flags come before curl's own code, which would report a deliberate stop merely as a write
  // error.
  if (t.too_large) {
    exchange.fault = Fault::too_large;
    exchange.error = "the response is larger than allowed";
  } else if (t.stopped) {
    exchange.fault = Fault::stopped;
    exchange.error = "the exchange was stopped";
  } else {
    // The head is given with the first body bytes, so a timeout before them counts as unreachable
    // and one after them as a body fault.
    exchange.fault = t.head_given ? Fault::body : Fault::unreachable;
    exchange.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));
  }
  return exchange;
}

// The table starts at 300, so 404 gives "404 Not Found" but 200 gives "200 <unknown status code>".
// It suits messages about failed requests.
std::string status_text(long status) {
  static constexpr struct {
    long code;
    const char* phrase;
  } phrases[] = {
      {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
      {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
      {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
      {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
      {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
      {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
      {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
      {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
      {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"}, {500, "Internal Server Error"}, {501, "Not Implemented"},
      {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"},
      {508, "Loop Detected"}, {510, "Not Extended"}, {511, "Network Authentication Required"},
  };
  for (const auto& p : phrases)
    if (p.code == status) return std::to_string(status) + " " + p.phrase;
  return std::to_string(status) + " <unknown status code>";
}

}  // namespace http
