/*
 * Sends a finished job to a cutter over TCP, or probes one by connecting and optionally asking for
 * its model. Both paths start in connect, which resolves the host, connects under a time limit and
 * hands back a blocking socket owned by a Stream. A job is then written in full, the sending side
 * is shut down, and drain waits for the peer before the Stream closes the socket. That order
 * matters: success is reported only after the drain. A probe treats the model query as optional,
 * so a silent machine still counts as reachable.
 */
#include "app/devices/wifi.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/sockios.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/shell/syserr.h"
#include "zarvik-core/base/unicode.h"

namespace wifi {
namespace {

using Clock = std::chrono::steady_clock;

// Poll takes a negative time-out as "wait for ever", so a limit already passed becomes 0. The
// upper bound of 2^30 ms keeps the value inside an int.
int poll_ms(std::chrono::milliseconds t) { return static_cast<int>(std::clamp<long long>(t.count(), 0, 1LL << 30)); }

std::string format_addr(const sockaddr* sa) {
  char ip[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET6) {
    auto* a = reinterpret_cast<const sockaddr_in6*>(sa);
    inet_ntop(AF_INET6, &a->sin6_addr, ip, sizeof ip);
    return "[" + std::string(ip) + "]:" + std::to_string(ntohs(a->sin6_port));
  }
  auto* a = reinterpret_cast<const sockaddr_in*>(sa);
  inet_ntop(AF_INET, &a->sin_addr, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(ntohs(a->sin_port));
}

// Splits the time into whole seconds and microseconds: 1500 ms gives tv_sec 1 and tv_usec 500000.
// A zero time means no limit to the socket, not an immediate time-out.
void set_timeout(int fd, int option, std::chrono::milliseconds t) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(t.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((t.count() % 1000) * 1000);
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);  // a failure is ignored
}

// Frees the getaddrinfo list on every way out of connect, which reads ai_addr from it until the
// connection attempt is made.
struct AddrList {
  addrinfo* head = nullptr;
  ~AddrList() {
    if (head) freeaddrinfo(head);
  }
};

// Writes everything; each blocked write waits at most the socket's time-out.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE could end
    // the whole process. A send may take only part of the data, hence the loop.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 ? errno : EPIPE;
    }
  }
  return 0;
}

// After shutting down our side, waits until the peer has taken every byte
// (closing with unread input would reset the connection and could drop the
// job's tail). Gives up with ETIMEDOUT after the write time-out.
int drain(int fd, std::chrono::milliseconds limit) {
  // The deadline covers the whole drain, unlike the send time-out, which starts afresh with each
  // send.
  const auto deadline = Clock::now() + limit;
  char sink[4096];
  for (;;) {
    int unsent = 0;
    // SIOCOUTQ counts the bytes the peer has not yet acknowledged. If the ioctl fails, the loop
    // can still end through the peer's close, an error or the deadline.
    if (ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent == 0) return 0;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd p{fd, POLLIN, 0};
    // No poll event announces an empty send queue, so the wait is cut into slices of at most 20 ms
    // and the queue is checked again after each.
    int r = ::poll(&p, 1, std::min(poll_ms(left), 20));
    if (r < 0 && errno != EINTR) return errno;
    if (r > 0) {
      ssize_t n = ::recv(fd, sink, sizeof sink, 0);
      if (n == 0) return 0;  // the peer closed after reading everything it wanted
      if (n < 0 && errno != EINTR && errno != EAGAIN) return errno == ECONNRESET ? ECONNRESET : errno;
    }
  }
}

}  // namespace

// The old descriptor is closed before the new one is taken, and the source is left at -1 so that
// its destructor closes nothing.
Stream& Stream::operator=(Stream&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Stream::~Stream() {
  if (fd_ >= 0) ::close(fd_);
}

kv::Result<Stream> connect(std::string_view raw_host, std::uint16_t port, const Timeouts& timeouts) {
  std::string host(unicode::trim(raw_host));
  if (host.empty()) return kv::fail("Enter the cutter's IP address.");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  AddrList list;
  std::string service = std::to_string(port);
  int gai = getaddrinfo(host.c_str(), service.c_str(), &hints, &list.head);
  if (gai != 0) {
    // errno carries the cause only for EAI_SYSTEM; other codes have their own text.
    std::string err = gai == EAI_SYSTEM ? syserr::os_error(errno) : gai_strerror(gai);
    return kv::fail("'" + host + "' is not an address this machine can reach: " + err);
  }
  if (!list.head) return kv::fail("'" + host + "' did not resolve to an address.");
  const addrinfo* ai = list.head;  // only the first address is tried
  std::string addr = format_addr(ai->ai_addr);

  // Non-blocking for the connect alone, so that poll can bound it by timeouts.connect instead of
  // the kernel's own, much longer limit.
  Stream stream(::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol));
  if (stream.fd() < 0) return kv::fail("Couldn't connect to " + addr + ": " + syserr::os_error(errno));
  int err = 0;
  if (::connect(stream.fd(), ai->ai_addr, ai->ai_addrlen) != 0) {
    err = errno;
    if (err == EINPROGRESS) {
      pollfd p{stream.fd(), POLLOUT, 0};
      int r;
      do {
        r = ::poll(&p, 1, poll_ms(timeouts.connect));
      } while (r < 0 && errno == EINTR);
      if (r == 0) {
        err = ETIMEDOUT;
      } else if (r < 0) {
        err = errno;
      } else {
        socklen_t len = sizeof err;
        // Writable only means the attempt has ended. SO_ERROR tells how, and replaces the
        // EINPROGRESS in err with 0 on success.
        getsockopt(stream.fd(), SOL_SOCKET, SO_ERROR, &err, &len);
      }
    }
  }
  if (err == ECONNREFUSED)
    return kv::fail(addr + " refused the connection. The address is reachable but nothing is listening on port " +
                    service + ". Check the port the cutter uses.");
  if (err == ETIMEDOUT)
    return kv::fail("No answer from " + addr +
                    ". Check the cutter is on, on Wi-Fi, and that this computer is on the same network.");
  if (err != 0) return kv::fail("Couldn't connect to " + addr + ": " + syserr::os_error(err));

  // Back to blocking I/O bounded by the socket time-outs.
  int flags = fcntl(stream.fd(), F_GETFL);
  // The socket time-outs only take effect on a blocking socket; left non-blocking, a full send
  // buffer would fail at once with EAGAIN.
  fcntl(stream.fd(), F_SETFL, flags & ~O_NONBLOCK);
  set_timeout(stream.fd(), SO_SNDTIMEO, timeouts.write);
  int one = 1;
  setsockopt(stream.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return stream;
}

kv::Result<std::uint64_t> send_wifi(std::span<const std::uint8_t> bytes, const std::string& host, std::uint16_t port,
                                    const Timeouts& timeouts) {
  if (bytes.empty()) return kv::fail("Nothing to send.");
  KV_TRY(Stream stream, connect(host, port, timeouts));
  auto failed = [&](int err) {
    // A blocking send that reaches SO_SNDTIMEO fails with EAGAIN, while drain gives ETIMEDOUT;
    // both read the same to the user.
    std::string text = err == EAGAIN || err == ETIMEDOUT ? "timed out" : syserr::os_error(err);
    return kv::fail("Failed while sending to " + host + ":" + std::to_string(port) + ": " + text);
  };
  if (int err = write_all(stream.fd(), bytes)) return failed(err);
  ::shutdown(stream.fd(), SHUT_WR);
  if (int err = drain(stream.fd(), timeouts.write)) return failed(err);
  return static_cast<std::uint64_t>(bytes.size());
}

kv::Result<WifiProbe> test_wifi(const std::string& host, std::uint16_t port,
                                const std::optional<std::string>& profile_id, const Catalogue& catalogue,
                                const Timeouts& timeouts) {
  KV_TRY(Stream stream, connect(host, port, timeouts));
  WifiProbe probe;
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  // The peer's address shows what the host name resolved to; the name as given is the fallback.
  if (getpeername(stream.fd(), reinterpret_cast<sockaddr*>(&peer), &len) == 0)
    probe.addr = format_addr(reinterpret_cast<sockaddr*>(&peer));
  else
    probe.addr = host + ":" + std::to_string(port);

  std::optional<ModelQuery> query;
  // The catalogue's functions may be unset, so each is tested before its call. Without a profile
  // or a query, the probe ends at the connection.
  if (profile_id && catalogue.model_query) query = catalogue.model_query(*profile_id);
  if (query) {
    // connect sets only the send time-out, so without this a machine that never replies would hold
    // recv for ever.
    set_timeout(stream.fd(), SO_RCVTIMEO, timeouts.model_read);
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(query->query.data()), query->query.size());
    if (write_all(stream.fd(), bytes) == 0) {
      char reply[256];
      ssize_t n;
      do {
        n = ::recv(stream.fd(), reply, sizeof reply, 0);
      } while (n < 0 && errno == EINTR);
      // A close, a time-out or an error leaves probe.model unset and the probe still succeeds.
      if (n > 0 && catalogue.parse_model_reply) {
        probe.model = catalogue.parse_model_reply(std::string_view(reply, static_cast<std::size_t>(n)),
                                                  query->reply_prefix);
        if (probe.model && catalogue.recognise) probe.recognised_as = catalogue.recognise(*probe.model, *profile_id);
      }
    }
  }
  ::shutdown(stream.fd(), SHUT_RDWR);
  return probe;
}

}  // namespace wifi
