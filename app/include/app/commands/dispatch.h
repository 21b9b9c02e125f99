#pragma once
// The command dispatcher: the index of every named command with its argument
// keys (in decoding order) and mode, and the routing of one call.
#include <span>
#include <string_view>

#include "app/commands/command.h"
#include "app/shell/config.h"
#include "app/shell/host.h"
#include "app/shell/open_files.h"
#include "app/shell/shutdown.h"

namespace dispatch {

// sync: answered within the call, on the delivering thread. device: the
// shell's one device thread, one call at a time in arrival order (commands
// that wait on devices, printers or long computations must not freeze the
// window). text: the same, on the text thread of its own, for the font and
// outline commands (a font's outlines can be large, and a font file slow to
// read). recovery: the same, on the recovery thread, for the crash-recovery
// snapshot's commands, whose order must hold (a clear after a write stays a
// clear). async: a task on a worker. blocking: a task whose work runs on the
// blocking pool through run_blocking.
enum class Mode { sync, device, text, recovery, async, blocking };

// What bodies reach through the application handle.
struct App {
  const config::AppContext* context = nullptr;
  shutdown::CloseGuard* guard = nullptr;
  open_files::PendingOpens* pending = nullptr;
  host::Host* host = nullptr;
  const std::string& identifier() const { return context->config.identifier; }
};

struct Command {
  std::string_view name;
  std::string_view keys;  // comma-separated, in decoding order
  Mode mode;
  void (*run)(App& app, command::Call& call);  // decodes, runs the body, answers
};

std::span<const Command> index();
// Whole-name, case-sensitive match; nullptr for an unknown name.
const Command* find(std::string_view name);

// Routes the call by its command's mode; the call is taken over. False for
// an unknown name: the call is then left with the caller, unanswered, and
// the caller answers with not_found().
bool invoke_dispatcher(App& app, command::Call& call);

std::string not_found(std::string_view name);

}  // namespace dispatch
