#pragma once
// The application's HTTP client (libcurl): one blocking exchange per call,
// https only unless asked otherwise, a total time-out, a body size cap, no
// redirects unless asked, no proxy guessing, and a small header set (the
// program's own headers only; curl's Accept and Expect are suppressed). Runs
// on worker threads; never on the GTK thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

struct Header {
  std::string name;
  std::string value;
};

// The final response's head, and its body unless a chunk sink took it.
struct Response {
  long status = 0;
  std::vector<Header> headers;
  std::string body;

  // The first header of that name (ASCII case-insensitive), value trimmed.
  std::optional<std::string> header(std::string_view name) const;
  // Content-Length when it is a plain unsigned decimal, else nothing.
  std::optional<std::uint64_t> content_length() const;
};

// Where an exchange stopped short.
enum class Fault {
  none,
  unreachable,  // no response head: bad URL, refused scheme, DNS, connect, TLS, time-out
  body,         // the head came, the body broke off (connection lost, time-out)
  too_large,    // Content-Length or the received body passed `max_body`
  stopped,      // on_head or on_chunk returned false
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::string body;         // sent when not empty, or when the method is POST/PUT
  std::string user_agent;   // empty: no User-Agent header
  std::chrono::milliseconds timeout{20000};  // the whole exchange, body included
  std::uint64_t max_body = 64ull << 20;      // 0: no cap
  bool follow_redirects = false;             // at most 5, https only
  bool https_only = true;
  // Called once with the final head before the first body byte (or after
  // the exchange for an empty body); false stops the exchange.
  std::function<bool(const Response& head)> on_head;
  // Takes the body chunk by chunk instead of collecting it; false stops.
  std::function<bool(std::string_view chunk)> on_chunk;
};

struct Exchange {
  Fault fault = Fault::none;
  std::string error;   // the client's description when fault is not none
  Response response;   // status and headers are set once the head came
  bool ok() const { return fault == Fault::none; }
};

Exchange fetch(const Request& request);

// The status as the program's sentences name it: "404 Not Found", or the
// code followed by "<unknown status code>" for a code without a phrase.
std::string status_text(long status);

// Test builds only: sends requests for the named hosts to 127.0.0.1:port,
// trusts only the CA file, refuses every other host and ignores proxies.
// An empty `hosts` turns the routing off.
struct TestRouting {
  std::vector<std::string> hosts;
  int port = 0;
  std::string ca_file;
};
void set_test_routing(TestRouting routing);

}  // namespace http
