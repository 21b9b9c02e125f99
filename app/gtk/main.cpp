// The process entry and the start-up order: plugins, the shared states, the
// callbacks, the context built on its own 8 MiB thread, the window, then the
// event loop until the application exits.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "app/fonts/google_fonts.h"
#include "app/shell/syserr.h"
#include "gtk/shell.h"

namespace {

struct ContextThread {
  std::optional<config::AppContext> context;
  bool failed = false;
};

void* context_thread_main(void* p) {
  auto* t = static_cast<ContextThread*>(p);
  pthread_setname_np(pthread_self(), "kv-gen-context");
  try {
    t->context.emplace(config::generated_context(assets::embedded_table()));
  } catch (...) {
    t->failed = true;
  }
  return nullptr;
}

// The context is built on a thread of its own with an explicit 8 MiB stack
// (std::thread cannot set one); a failure ends start-up with status 101.
config::AppContext build_context() {
  ContextThread t;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u << 20);
  pthread_t thread;
  int err = pthread_create(&thread, &attr, context_thread_main, &t);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", syserr::os_error(err).c_str());
    std::exit(101);
  }
  pthread_join(thread, nullptr);
  if (t.failed || !t.context) {
    std::fprintf(stderr, "the generated application context failed during its creation\n");
    std::exit(101);
  }
  return std::move(*t.context);
}

// Runs once the window exists: the downloaded web fonts become usable
// again. It never fails; start-up goes on in every case.
void setup_hook(gtk_shell::Shell& shell) { google_fonts::register_downloaded_fonts(shell.app().identifier()); }

int run(int argc, char** argv) {
  // The states first; the command line is read before GTK takes its own
  // options out of argv.
  static shutdown::CloseGuard guard;
  static open_files::PendingOpens pending(open_files::pending_opens_from_args(argc, argv));
  static config::AppContext context = build_context();
  static dispatch::App app{&context, &guard, &pending, nullptr};

  // The window's class (X11) and application id (Wayland) are the desktop
  // id, so the launcher's entry owns the window.
  g_set_prgname(context.config.identifier.c_str());
  // No unique-application handling: a second start is its own process.
  gtk_init(&argc, &argv);
  static gtk_shell::Shell shell(app);
  shell.create_main_window();
  setup_hook(shell);
  gtk_main();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
