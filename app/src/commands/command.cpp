/*
 * Gives a call at most one answer: copies of a Responder share one State, the first answer claims
 * its done flag, and losing the last copy unanswered sends an error instead.
 */
#include "app/commands/command.h"

#include <atomic>

namespace command {

struct Responder::State {
  std::function<void(Answer)> send;
  std::atomic<bool> done{false};
  ~State() {
    if (!done.exchange(true) && send) send(error_answer("the command ended without an answer"));
  }
};

Responder::Responder(std::function<void(Answer)> send) : state_(std::make_shared<State>()) {
  state_->send = std::move(send);
}

void Responder::operator()(Answer answer) const {
  if (!state_ || state_->done.exchange(true)) return;
  if (state_->send) state_->send(std::move(answer));
}

bool Responder::answered() const { return state_ && state_->done.load(); }

}  // namespace command
