#pragma once
// One command through the real dispatcher, as the page sends it: the answer
// is awaited and the task runtime drained, so blocking jobs have finished.
#include <future>
#include <optional>
#include <string>

#include "app/commands/dispatch.h"
#include "app/commands/tasks.h"

// Nothing for a name the dispatcher does not handle.
inline std::optional<command::Answer> dispatch_call(dispatch::App& app, const std::string& name,
                                                    const std::string& json, bool bytes_payload = false) {
  std::promise<command::Answer> p;
  auto f = p.get_future();
  command::Call c;
  c.name = name;
  c.payload.json = json;
  c.payload.is_bytes = bytes_payload;
  c.reply = command::Responder([&p](command::Answer a) { p.set_value(std::move(a)); });
  if (!dispatch::invoke_dispatcher(app, c)) return std::nullopt;
  command::Answer a = f.get();
  tasks::drain();
  return a;
}

// One dispatcher for all the tests of a binary, as a window without a screen
// has it (no close guard armed, no files handed over).
inline dispatch::App& headless_app() {
  static config::AppContext context = config::generated_context(assets::Table{});
  static shutdown::CloseGuard guard;
  static open_files::PendingOpens pending{{}};
  static host::Headless host;
  static dispatch::App app{&context, &guard, &pending, &host};
  return app;
}
