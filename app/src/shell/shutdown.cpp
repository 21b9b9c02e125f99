#include "app/shell/shutdown.h"

namespace shutdown {

Verdict guard_close_attempt(CloseGuard* guard, host::Host& host) {
  if (!guard) return Verdict::go_ahead;
  if (!guard->armed.load()) return Verdict::go_ahead;
  if (guard->confirmed.load()) return Verdict::go_ahead;
  // A failed emit releases the attempt: a guard with nobody listening must
  // never keep the window open.
  return host.emit("app-close-requested", "null").ok() ? Verdict::hold_back : Verdict::go_ahead;
}

void arm_close_guard(CloseGuard& guard, bool armed) { guard.armed.store(armed); }

void confirm_close(CloseGuard* guard, host::Host& host) {
  if (guard) guard->confirmed.store(true);
  for (const std::string& label : host.window_labels()) (void)host.request_close(label);
}

}  // namespace shutdown
