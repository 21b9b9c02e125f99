#pragma once
// The GTK 3 + WebKitGTK platform layer: the window "main", the custom scheme
// that serves the asset table, the command bridge and events. Only the
// korvantile executable includes this header.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/commands/acl.h"
#include "app/commands/dispatch.h"

namespace gtk_shell {

inline constexpr const char* scheme = "korvantile";
inline constexpr const char* origin = "korvantile://localhost";

class Shell final : public host::Host {
 public:
  explicit Shell(dispatch::App& app) : app_(app) { app_.host = this; }

  // Builds the web context and the window, and loads the page.
  void create_main_window();

  // host::Host
  kv::Status emit(std::string_view event, std::string_view payload_json) override;
  std::vector<std::string> window_labels() override;
  kv::Status request_close(std::string_view label) override;
  void post_to_main(std::function<void()> fn) override;

  // Plugin commands ("plugin:group|name"), after the access check.
  void run_plugin(const std::string& key, const std::string& args_json, command::Responder reply);

  dispatch::App& app() { return app_; }
  GtkWindow* window() { return window_; }
  WebKitWebView* view() { return view_; }

  // Page lifecycle: listeners die with the page that registered them.
  void clear_listeners();
  bool on_our_origin() const;

  // Called from the GTK signal handlers: a script message, and a call
  // posted to our scheme (the binary path).
  void on_message(JSCValue* message, WebKitScriptMessageReply* reply);
  void on_posted_call(WebKitURISchemeRequest* request);
  bool on_delete();
  void on_destroyed();

 private:
  // A call from our page, by either path: plugin commands pass the access
  // list, the application's own go to the dispatcher.
  void route(command::Call& call);

  dispatch::App& app_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  acl::FsScope fs_scope_;

  struct Listener {
    long id;
    std::string event;
  };
  std::mutex listeners_mutex_;
  std::vector<Listener> listeners_;
  long next_listener_ = 1;
};

}  // namespace gtk_shell
