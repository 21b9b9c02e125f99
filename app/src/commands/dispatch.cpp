/*
 * Looks a command up by name and runs its handler where its mode asks. A sync command finishes
 * before invoke_dispatcher returns; the other modes move the call into a queued task, which leaves
 * the caller's call moved-from.
 */
#include "app/commands/dispatch.h"

#include <algorithm>

#include "app/commands/tasks.h"

namespace dispatch {

const Command* find(std::string_view name) {
  for (const Command& c : index())
    if (c.name == name) return &c;
  return nullptr;
}

std::string not_found(std::string_view name) { return "command " + std::string(name) + " not found"; }

bool invoke_dispatcher(App& app, command::Call& call) {
  const Command* cmd = find(call.name);
  // Nothing has been moved yet, so after a false return the caller can still read call.name, as
  // for not_found().
  if (!cmd) return false;
  auto run = cmd->run;
  switch (cmd->mode) {
    case Mode::sync:
      run(app, call);
      break;
    case Mode::device:
      tasks::on_device_thread([&app, run, call = std::move(call)]() mutable { run(app, call); });
      break;
    case Mode::text:
      tasks::on_text_thread([&app, run, call = std::move(call)]() mutable { run(app, call); });
      break;
    case Mode::recovery:
      tasks::on_recovery_thread([&app, run, call = std::move(call)]() mutable { run(app, call); });
      break;
    case Mode::async:
    case Mode::blocking:
      tasks::spawn([&app, run, call = std::move(call)]() mutable { run(app, call); });
      break;
  }
  return true;
}

}  // namespace dispatch
