#pragma once
// What command bodies and the close guard need of the platform layer: events
// to the page, the windows, and the main loop. The GTK layer implements it;
// kv-invoke and the tests use headless versions.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"

namespace host {

class Host {
 public:
  virtual ~Host() = default;
  // Sends a named event with a JSON payload to every webview. Succeeds only
  // when at least one live listener for the event took it.
  virtual kv::Status emit(std::string_view event, std::string_view payload_json) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  // Queues a close of the window as the user's close button would.
  virtual kv::Status request_close(std::string_view label) = 0;
  // Runs the function on the main (GTK) thread, after the current callback.
  virtual void post_to_main(std::function<void()> fn) = 0;
};

// No windows, no listeners; posted functions run at once on the caller.
class Headless final : public Host {
 public:
  kv::Status emit(std::string_view, std::string_view) override { return kv::fail("no webview is listening"); }
  std::vector<std::string> window_labels() override { return {}; }
  kv::Status request_close(std::string_view) override { return kv::fail("no such window"); }
  void post_to_main(std::function<void()> fn) override { fn(); }
};

}  // namespace host
