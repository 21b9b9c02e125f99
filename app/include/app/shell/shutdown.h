#pragma once
// The close guard: the front end is asked before the window closes or the
// process exits, until it confirms.
#include <atomic>

#include "app/shell/host.h"

namespace shutdown {

struct CloseGuard {
  std::atomic<bool> armed{false};
  std::atomic<bool> confirmed{false};
};

enum class Verdict { go_ahead, hold_back };

// A press of the close button (or the loop's own exit request without an
// exit code, which the platform layer raises when the last window goes).
// Emits "app-close-requested" while armed and not confirmed; holds back only
// when the event reached a live listener.
Verdict guard_close_attempt(CloseGuard* guard, host::Host& host);

void arm_close_guard(CloseGuard& guard, bool armed);
// Sets `confirmed` first, then asks every window to close; failures to queue
// a close are skipped.
void confirm_close(CloseGuard* guard, host::Host& host);

}  // namespace shutdown
