#pragma once
// A TCP listener on 127.0.0.1 with an ephemeral port, and reading a
// connection to its end: the peer of the Wi-Fi tests and benchmarks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Listener {
  int fd = -1;
  std::uint16_t port = 0;
  explicit Listener(int backlog = 8) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, backlog);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  // The next connection, or -1 when none comes within `limit` (so a peer
  // that never connects cannot hang a test).
  int accept_within(std::chrono::milliseconds limit) const {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) != 1) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }
};

// Reads until EOF, slowly when asked, and returns everything.
inline std::vector<std::uint8_t> read_to_end(int conn, std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
  std::vector<std::uint8_t> got;
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t n = recv(conn, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
    if (pause.count()) std::this_thread::sleep_for(pause);
  }
  return got;
}

// A listener that takes every connection in turn and keeps each one's bytes
// in arrival order, until it is destroyed.
struct Collector {
  Listener server;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<std::string> received;
  std::thread thread{[this] {
    while (!stop) {
      int conn = server.accept_within(std::chrono::milliseconds(100));
      if (conn < 0) continue;
      auto bytes = read_to_end(conn);
      close(conn);
      std::lock_guard lock(mutex);
      received.emplace_back(bytes.begin(), bytes.end());
    }
  }};
  Collector() = default;
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;
  ~Collector() {
    stop = true;
    thread.join();
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    return received;
  }
};
