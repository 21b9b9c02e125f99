/*
 * Builds the window and its web view and carries calls between the page and the application.
 * create_main_window registers the scheme handler, the bridge script and the signal callbacks,
 * each holding the Shell as its user data, so the Shell must outlive them. A call arrives either
 * as a script message or as a post to the scheme; both end in route once the sender is checked,
 * and each carries a responder that brings the answer back to the main loop. Byte answers to
 * script messages wait in a shared store until the page fetches them through the same scheme
 * handler. Window and view pointers become null on destruction, so work queued for later tests
 * them again.
 */
#include "gtk/shell.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/commands/byte_store.h"
#include "app/commands/wire.h"
#include "gtk/bridge_script.h"
#include "gtk/probe.h"

#include <libsoup/soup.h>

#include <optional>

namespace gtk_shell {
namespace {

// A relative or empty value counts as unset. With the variable unset, HOME=/home/u and the
// fallback ".cache" the result is "/home/u/.cache"; when HOME is not absolute either, it is
// "/tmp/.cache".
std::string xdg_dir(const char* var, const char* fallback_under_home) {
  const char* v = std::getenv(var);
  if (v && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "/tmp") + "/" + fallback_under_home;
}

bool starts_with(const char* s, const char* head) { return s && std::strncmp(s, head, std::strlen(head)) == 0; }

bool is_ours(const char* uri) { return starts_with(uri, "korvantile://localhost/") || (uri && std::strcmp(uri, origin) == 0); }

// ---- Raw-byte answers ------------------------------------------------------
// A byte answer crosses as a one-time address under our scheme that the page
// fetches as an ArrayBuffer: the message channel would turn it into JSON.

constexpr std::string_view bytes_prefix = "/__kv/bytes/";

// Never destroyed: scheme requests may still arrive while the process exits.
byte_store::ByteStore& stored_bytes() {
  // The store is built on first use, and the language makes that initialisation safe when several
  // threads get here at once.
  static auto* store = new byte_store::ByteStore;
  return *store;
}

std::string store_bytes(std::vector<std::uint8_t> bytes) { return stored_bytes().store(std::move(bytes)); }

std::optional<std::vector<std::uint8_t>> take_bytes(std::string_view token) { return stored_bytes().take(token); }

// ---- The custom scheme ----------------------------------------------------

// Answers one scheme request with a whole body.
void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type, std::vector<unsigned char> bytes) {
  // The bytes move to the heap because WebKit may read the stream after this function has
  // returned. GBytes points into the vector without copying, and its free function gets the vector
  // itself rather than its data, so the whole object is deleted with the last reference.
  auto* body = new std::vector<unsigned char>(std::move(bytes));
  GBytes* gbytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                              [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(gbytes)));
  webkit_uri_scheme_response_set_status(response, status, status == 200 ? "OK" : "Internal Server Error");
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  // fetch() reads the type from the headers, and the engine module must
  // arrive as application/wasm to compile while it streams.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Content-Length", std::to_string(g_bytes_get_size(gbytes)).c_str());
  // The response takes ownership of the headers, so they are not freed here, unlike the three
  // objects released below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(gbytes);
}

// Handles each request to the scheme in one of three ways: a posted call goes to the Shell and is
// answered later through its responder, a byte address empties its store entry, and any other path
// is looked up in the asset table. The last two are answered before this returns.
void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  // The view points into text owned by the request, so it must not be kept beyond it. A request
  // without a path is treated as "/".
  const std::string_view path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
  if (path == wire::call_path) return shell->on_posted_call(request);
  assets::Response r;
  if (path.substr(0, bytes_prefix.size()) == bytes_prefix) {
    // Taking removes the entry, so a second fetch of the same address gets 404 with an empty body,
    // as does a token the store has dropped for age or size.
    auto bytes = take_bytes(path.substr(bytes_prefix.size()));
    r.status = bytes ? 200 : 404;
    r.content_type = "application/octet-stream";
    if (bytes) r.body.assign(bytes->begin(), bytes->end());
  } else {
    r = assets::serve_asset(shell->app().context->assets, path);
  }
  finish(request, r.status, r.content_type, std::move(r.body));
}

// The whole request body; WebKit hands it over as a stream over bytes it holds.
std::vector<std::uint8_t> request_body(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  // Reads in steps of 1 MiB, growing the buffer first and trimming it to what arrived.
  // g_input_stream_read_all returns less than asked only at the end or on an error, so a short
  // read ends the loop: a body of 2.5 MiB takes reads of 1, 1 and 0.5 MiB, and one of exactly 2
  // MiB takes a third read of nothing.
  constexpr gsize chunk = gsize{1} << 20;
  for (;;) {
    const std::size_t had = body.size();
    body.resize(had + chunk);
    gsize got = 0;
    const bool ok = g_input_stream_read_all(stream, body.data() + had, chunk, &got, nullptr, nullptr);
    body.resize(had + got);
    if (!ok || got < chunk) break;
  }
  g_object_unref(stream);
  return body;
}

// The reply channel of a posted call: the answer becomes the response.
command::Responder posted_responder(WebKitURISchemeRequest* request) {
  // The scheme callback may return long before the command answers, so the request is kept alive
  // by this reference, which the main-loop callback gives back after finishing it.
  g_object_ref(request);
  return command::Responder([request](command::Answer answer) {
    struct Pending {
      WebKitURISchemeRequest* request;
      wire::Body body;
    };
    // The answer is encoded on whichever thread delivers it; only the finished body crosses to the
    // main loop.
    auto* pending = new Pending{request, wire::answer_body(std::move(answer))};
    g_main_context_invoke(
        nullptr,
        [](gpointer p) -> gboolean {
          std::unique_ptr<Pending> pending(static_cast<Pending*>(p));
          // The status is 200 for error answers too: the whole answer, its kind included, goes
          // through wire::answer_body, so a refused or failed command does not show as an HTTP
          // failure.
          finish(pending->request, 200, pending->body.content_type, std::move(pending->body.bytes));
          g_object_unref(pending->request);
          return G_SOURCE_REMOVE;
        },
        pending);
  });
}

// ---- Replies ----------------------------------------------------------------

// The page's promise gets [kind, value]: 0 and the JSON text, 1 and the
// address of the bytes, 2 and the error sentence.
void send_reply(JSCContext* ctx, WebKitScriptMessageReply* reply, command::Answer answer) {
  // The array owns one reference to each value and drops them through its free function; the
  // JavaScript array built from it holds its own.
  GPtrArray* items = g_ptr_array_new_with_free_func(g_object_unref);
  switch (answer.kind) {
    case command::Answer::Kind::json:
      g_ptr_array_add(items, jsc_value_new_number(ctx, 0));
      g_ptr_array_add(items, jsc_value_new_string(ctx, answer.text.c_str()));
      break;
    case command::Answer::Kind::bytes:
      g_ptr_array_add(items, jsc_value_new_number(ctx, 1));
      // The value is a path such as "/__kv/bytes/" followed by the token, which serve_request
      // later recognises by the prefix and cuts off again. The bytes must be in the store before
      // the reply goes out, since the page may fetch at once.
      g_ptr_array_add(items, jsc_value_new_string(ctx, (std::string(bytes_prefix) + store_bytes(std::move(answer.bytes))).c_str()));
      break;
    case command::Answer::Kind::error:
      g_ptr_array_add(items, jsc_value_new_number(ctx, 2));
      g_ptr_array_add(items, jsc_value_new_string(ctx, answer.text.c_str()));
      break;
  }
  JSCValue* array = jsc_value_new_array_from_garray(ctx, items);
  webkit_script_message_reply_return_value(reply, array);
  g_object_unref(array);
  g_ptr_array_unref(items);
}

// A reply channel that may be answered from any thread; the answer crosses
// to the main loop, where the page's context lives.
command::Responder make_responder(JSCContext* ctx, WebKitScriptMessageReply* reply) {
  // The context is borrowed from the message and the reply from the signal, and both may go once
  // the handler returns. These two references keep them until the answer has been sent, and are
  // dropped in the main-loop callback, so one responder stands for one answer.
  g_object_ref(ctx);
  webkit_script_message_reply_ref(reply);
  struct Target {
    JSCContext* ctx;
    WebKitScriptMessageReply* reply;
  };
  auto target = std::make_shared<Target>(Target{ctx, reply});
  return command::Responder([target](command::Answer answer) {
    struct Pending {
      std::shared_ptr<Target> target;
      command::Answer answer;
    };
    auto* pending = new Pending{target, std::move(answer)};
    g_main_context_invoke(
        nullptr,
        [](gpointer p) -> gboolean {
          std::unique_ptr<Pending> pending(static_cast<Pending*>(p));
          send_reply(pending->target->ctx, pending->target->reply, std::move(pending->answer));
          webkit_script_message_reply_unref(pending->target->reply);
          g_object_unref(pending->target->ctx);
          return G_SOURCE_REMOVE;
        },
        pending);
  });
}

// Gives a string property as it is and any other value as its JSON text: {a: 1} becomes {"a":1},
// while a string that already holds JSON is not encoded again. A property that is absent,
// undefined or null gives an empty string, so callers cannot tell these from an empty one.
std::string property_string(JSCValue* object, const char* name) {
  std::string out;
  if (!jsc_value_object_has_property(object, name)) return out;
  JSCValue* v = jsc_value_object_get_property(object, name);
  if (jsc_value_is_string(v)) {
    char* s = jsc_value_to_string(v);
    out = s;
    g_free(s);
  } else if (!jsc_value_is_undefined(v) && !jsc_value_is_null(v)) {
    char* s = jsc_value_to_json(v, 0);
    // Values with no JSON form, such as a function, can give null here, which must not be assigned
    // to a std::string.
    if (s) out = s;
    g_free(s);
  }
  g_object_unref(v);
  return out;
}

// ---- Signals ------------------------------------------------------------------

void on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  static_cast<Shell*>(data)->on_message(message, reply);
}

gboolean on_script_message_with_reply(WebKitUserContentManager* m, JSCValue* message, WebKitScriptMessageReply* reply,
                                      gpointer data) {
  on_script_message(m, message, reply, data);
  // TRUE tells WebKit the message is handled. The reply may still be outstanding then, which works
  // because make_responder holds its own reference to it.
  return TRUE;
}

// Returning FALSE leaves a decision to WebKit's default, as for responses; TRUE means it was
// settled here by use or ignore.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Only navigation inside the view may go ahead. A request for a new window is refused below even
  // for one of our own addresses, as there is a single window.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_ours(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Leaving our origin is refused; a link the user followed to an outside
  // page opens in the system's handler instead. Dropped files and other
  // schemes go nowhere.
  const permissions::AccessList& access = static_cast<Shell*>(data)->app().context->access;
  // Handing an address to the system needs all four: an address, a match in the access list, a
  // user gesture and a followed link. A script that sets the location to an allowed address
  // therefore opens nothing.
  if (uri && acl::check_url(access, uri).ok() && webkit_navigation_action_is_user_gesture(action) &&
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returning no view makes WebKit drop the request, so window.open in the page creates no second
// window.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Clearing happens at the start of a load, while the new page has run no script yet; at a later
  // stage it could remove listeners the new page had just registered.
  if (event == WEBKIT_LOAD_STARTED) static_cast<Shell*>(data)->clear_listeners();
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<Shell*>(data)->clear_listeners();
  // The listeners of the dead page are already gone at this point; the reloaded page has to
  // register its own.
  webkit_web_view_reload(view);
}

// TRUE stops GTK from destroying the window, so a close that is held back leaves it open.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) { return static_cast<Shell*>(data)->on_delete(); }

void on_destroy(GtkWidget*, gpointer data) { static_cast<Shell*>(data)->on_destroyed(); }

}  // namespace

void Shell::create_main_window() {
  const config::AppConfig& cfg = app_.context->config;
  // at() throws when the configuration has no window. The first entry also supplies the label that
  // route, window_labels and request_close use.
  const config::WindowConfig& wc = cfg.windows.at(0);

  // Local storage holds every preference of the front end: keep it on disk.
  const std::string data_dir = xdg_dir("XDG_DATA_HOME", ".local/share") + "/" + cfg.identifier + "/webview";
  const std::string cache_dir = xdg_dir("XDG_CACHE_HOME", ".cache") + "/" + cfg.identifier + "/webview";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                                   "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // The handler gets the Shell as a raw pointer with no destroy notification. It must be
  // registered before the load below, since the page itself comes through this scheme.
  webkit_web_context_register_uri_scheme(context, scheme, serve_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Injected at document start, the bridge is in place before the page's own scripts run; frames
  // inside the page do not receive it.
  WebKitUserScript* bridge = webkit_user_script_new(bridge_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);
  // The signal is connected before the handler name is registered, so that no message can arrive
  // with nobody listening.
  g_signal_connect(content, "script-message-with-reply-received::kv", G_CALLBACK(on_script_message_with_reply), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "kv", nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, std::getenv("KV_DEVTOOLS") != nullptr);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Console lines on stdout let the window smoke test follow the page.
  if (std::getenv("KV_CONSOLE_STDOUT")) g_object_set(settings, "enable-write-console-messages-to-stdout", TRUE, nullptr);

  // The context and the content manager can only be given at construction, so both must be fully
  // set up by now. The view takes its own references, which is why ours are released right after.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                       "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, wc.title.c_str());
  gtk_window_set_default_size(window_, wc.width, wc.height);
  GdkGeometry hints{};
  // Only the minimum size is read from this struct, as the GDK_HINT_MIN_SIZE flag below says; the
  // other fields stay zero and are ignored.
  hints.min_width = wc.min_width;
  hints.min_height = wc.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window_, wc.resizable);
  gtk_window_set_decorated(window_, wc.decorated);
  if (wc.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  const auto& icon = app_.context->window_icon;
  // The pixbuf uses the icon's memory without copying it, so the context's icon must stay in place
  // while the window uses it. The layout is four bytes a pixel, RGBA, with no padding between
  // rows.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, config::icon_size,
                                               config::icon_size, config::icon_size * 4, nullptr, nullptr);
  gtk_window_set_icon(window_, pixbuf);
  g_object_unref(pixbuf);
  gtk_widget_set_name(GTK_WIDGET(window_), wc.label.c_str());
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // The probe is attached before the load starts so that it cannot miss the first finished one.
  if (const char* folder = probe_folder()) attach_probe(view_, folder);
  webkit_web_view_load_uri(view_, (std::string(origin) + "/" + wc.url).c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
}

// False once the window is destroyed, and also before the view has an address, since is_ours
// accepts null.
bool Shell::on_our_origin() const { return view_ && is_ours(webkit_web_view_get_uri(view_)); }

void Shell::on_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  JSCContext* ctx = jsc_value_get_context(message);
  command::Call call;
  // The responder is made before any check so that a refusal reaches the page's promise the same
  // way as an answer.
  call.reply = make_responder(ctx, reply);
  if (!on_our_origin() || !jsc_value_is_object(message)) return call.reply(command::error_answer(std::string(wire::foreign_page)));
  call.name = property_string(message, "cmd");
  call.payload.json = property_string(message, "args");
  route(call);
}

void Shell::on_posted_call(WebKitURISchemeRequest* request) {
  command::Call call;
  call.reply = posted_responder(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  // The same page check as the message path, and the request's own word
  // on where it comes from: content of another origin inside our page
  // would share the view but not the address it posts from.
  auto ours = wire::check_request(method ? method : "", referer, origin);
  // All three must hold: the request names our origin, it comes from our own view, and that view
  // is showing our page at this moment. The body is not read until they do.
  if (!ours || webkit_uri_scheme_request_get_web_view(request) != view_ || !on_our_origin())
    return call.reply(command::error_answer(std::string(wire::foreign_page)));
  auto posted = wire::read_call(request_body(request));
  if (!posted) return call.reply(command::error_answer(posted.message()));
  call.name = std::move(posted->name);
  call.payload = std::move(posted->payload);
  route(call);
}

// Expects call.reply to be set and the origin already checked. The rfind from position 0 is a
// prefix test: "plugin:a|b" goes to the access check, while "x plugin:a|b" counts as an
// application command.
void Shell::route(command::Call& call) {
  if (call.name.rfind("plugin:", 0) == 0) {
    // The page is on our origin (checked by the caller) and in our one window.
    auto allowed = acl::check(app_.context->access, call.name, app_.context->config.windows.at(0).label, true);
    if (!allowed) return call.reply(command::error_answer(allowed.message()));
    return run_plugin(call.name, call.payload.json, call.reply);
  }
  // A false result means no command has this name, so the answer is given here; the dispatcher
  // must not have used the reply in that case.
  if (!dispatch::invoke_dispatcher(app_, call)) call.reply(command::error_answer(dispatch::not_found(call.name)));
}

void Shell::clear_listeners() {
  std::lock_guard lock(listeners_mutex_);
  listeners_.clear();
}

// Fails at once when nobody listens for the event or the view is gone. Success means only that
// delivery was handed to the main loop, not that the page received it.
kv::Status Shell::emit(std::string_view event, std::string_view payload_json) {
  {
    std::lock_guard lock(listeners_mutex_);
    bool any = false;
    for (const Listener& l : listeners_) any = any || l.event == event;
    if (!any || !view_) return kv::fail("no listener for " + std::string(event));
  }
  // The payload travels as an argument, never spliced into script text.
  std::string name(event), payload(payload_json);
  post_to_main([this, name, payload] {
    // The window may have been destroyed between the check above and this run.
    if (!view_) return;
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "name", g_variant_new_string(name.c_str()));
    g_variant_builder_add(&b, "{sv}", "payload", g_variant_new_string(payload.c_str()));
    // WebKit exposes the dictionary's entries to the function body as the variables name and
    // payload. The length -1 marks the script as null-terminated, and a page without the bridge
    // simply returns 0.
    webkit_web_view_call_async_javascript_function(view_, "return window.__KV_IPC__ ? window.__KV_IPC__.deliver(name, payload) : 0;",
                                                   -1, g_variant_builder_end(&b), nullptr, nullptr, nullptr, nullptr,
                                                   nullptr);
  });
  return {};
}

std::vector<std::string> Shell::window_labels() {
  if (!window_) return {};
  return {app_.context->config.windows.at(0).label};
}

// Only queues the close and returns. gtk_window_close then raises the delete event, so the request
// still passes on_delete and may be held back there.
kv::Status Shell::request_close(std::string_view label) {
  if (!window_ || label != app_.context->config.windows.at(0).label) return kv::fail("no such window");
  // Queued on the loop like a press of the close button.
  g_idle_add(
      [](gpointer p) -> gboolean {
        auto* shell = static_cast<Shell*>(p);
        // The window can be destroyed before the idle callback runs, so it is looked up again.
        if (shell->window()) gtk_window_close(shell->window());
        return G_SOURCE_REMOVE;
      },
      this);
  return {};
}

// Callable from any thread. Called on the thread that owns the main context, g_main_context_invoke
// runs the task directly, before this returns; otherwise the task is queued. The function moves to
// the heap because the C callback carries a single pointer, and it is freed after its one run.
void Shell::post_to_main(std::function<void()> fn) {
  auto* f = new std::function<void()>(std::move(fn));
  g_main_context_invoke(
      nullptr,
      [](gpointer p) -> gboolean {
        std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(p));
        (*f)();
        return G_SOURCE_REMOVE;
      },
      f);
}

bool Shell::on_delete() { return shutdown::guard_close_attempt(app_.guard, *this) == shutdown::Verdict::hold_back; }

void Shell::on_destroyed() {
  // The pointers are cleared before the guard is asked, so that during the guard window_labels is
  // empty and emit fails instead of touching destroyed widgets.
  window_ = nullptr;
  view_ = nullptr;
  clear_listeners();
  // GTK has no exit request of its own: the last window going is one, and
  // it passes the guard like a close (with no page left, nobody can hold it).
  if (shutdown::guard_close_attempt(app_.guard, *this) == shutdown::Verdict::go_ahead) gtk_main_quit();
}

}  // namespace gtk_shell
