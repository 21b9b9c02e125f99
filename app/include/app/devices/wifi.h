#pragma once
// Cutters on Wi-Fi: raw job bytes over one plain TCP connection per command.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "zarvik-core/base/result.h"

namespace wifi {

struct Timeouts {
  std::chrono::milliseconds connect{3000};
  std::chrono::milliseconds write{10000};
  std::chrono::milliseconds model_read{1500};
};

// A connected TCP socket, closed when it goes.
class Stream {
 public:
  explicit Stream(int fd) : fd_(fd) {}
  Stream(Stream&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Stream& operator=(Stream&& other) noexcept;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Resolves the trimmed host, connects to its first address only, and sets
// the write time-out and TCP_NODELAY. Errors are the sentences users see.
kv::Result<Stream> connect(std::string_view host, std::uint16_t port, const Timeouts& timeouts = {});

// Sends the whole job and answers its length once the peer has seen the end
// of the data.
kv::Result<std::uint64_t> send_wifi(std::span<const std::uint8_t> bytes, const std::string& host, std::uint16_t port,
                                    const Timeouts& timeouts = {});

struct WifiProbe {
  std::string addr;
  std::optional<std::string> model;
  std::optional<std::string> recognised_as;
};

// What test_wifi needs of the machine catalogue.
struct ModelQuery {
  std::string query;  // sent as it stands
  std::string reply_prefix;
};
struct Catalogue {
  // The model query of the profile with this id, when it has both texts.
  std::function<std::optional<ModelQuery>(const std::string& profile_id)> model_query;
  std::function<std::optional<std::string>(std::string_view reply, std::string_view prefix)> parse_model_reply;
  // The display name of the profile that lists the model, preferring an id.
  std::function<std::optional<std::string>(const std::string& model, const std::string& preferred)> recognise;
};

kv::Result<WifiProbe> test_wifi(const std::string& host, std::uint16_t port,
                                const std::optional<std::string>& profile_id, const Catalogue& catalogue,
                                const Timeouts& timeouts = {});

}  // namespace wifi
