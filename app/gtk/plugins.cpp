// The shell's own plugin commands that the page uses: event listening,
// native dialogs, file reads under the picked-file scope, the URL opener and
// a few application queries.
#include <cstdlib>

#include "app/files/files.h"
#include "gtk/shell.h"
#include "zarvik-core/json/json.h"

namespace gtk_shell {
namespace {

// Answers null both for a missing key and for a value that is not an object, so callers can read
// fields from an absent or malformed argument without testing it first.
const json::Value* member(const json::Value& v, std::string_view key) { return v.is_object() ? v.find(key) : nullptr; }

// A missing field and a field of another type both read as empty text, so callers handle "absent"
// and "empty" as one case.
std::string text_of(const json::Value& v, std::string_view key) {
  const json::Value* m = member(v, key);
  return m && m->is_string() ? m->as_string() : std::string();
}

bool flag_of(const json::Value& v, std::string_view key) {
  const json::Value* m = member(v, key);
  return m && m->is_bool() && m->as_bool();
}

// Turns plain text into a JSON string, because json_answer is given text that is already JSON,
// such as null or a quoted word.
std::string json_string(const std::string& s) {
  std::string out;
  json::append_string(out, s);
  return out;
}

// Adds one chooser filter for each entry of options.filters. The chooser takes over the new
// filter's floating reference, so nothing is released here. Without a filters array the dialog
// stays unfiltered.
void add_filters(GtkFileChooser* chooser, const json::Value& options) {
  const json::Value* filters = member(options, "filters");
  if (!filters || !filters->is_array()) return;
  for (const json::Value& f : filters->as_array()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_of(f, "name").c_str());
    if (const json::Value* exts = member(f, "extensions"); exts && exts->is_array()) {
      for (const json::Value& e : exts->as_array()) {
        if (!e.is_string()) continue;
        // GTK patterns are case-sensitive; accept both cases of each letter.
        std::string pattern = "*.";
        // "mp4" becomes "*.[mM][pP]4": each ASCII letter turns into a two-letter set and other
        // characters are copied as they are. The g_ascii calls ignore the locale, so the pattern
        // is the same on every system.
        for (char c : e.as_string()) {
          if (g_ascii_isalpha(c)) {
            pattern += '[';
            pattern += g_ascii_tolower(c);
            pattern += g_ascii_toupper(c);
            pattern += ']';
          } else if (c == '*') {
            pattern += '*';
          } else {
            pattern += c;
          }
        }
        gtk_file_filter_add_pattern(filter, pattern.c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// An existing folder is simply opened. Otherwise a save dialog gets the folder and the suggested
// name separately, since the file may not exist yet, while an open dialog selects the file itself.
void set_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (path.empty()) return;
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
  } else if (saving) {
    char* dir = g_path_get_dirname(path.c_str());
    char* base = g_path_get_basename(path.c_str());
    // "/tmp/out.svg" opens /tmp and suggests "out.svg". A bare "out.svg" has the directory name
    // ".", so only the name is set and the chooser picks the folder.
    if (g_path_is_absolute(path.c_str())) gtk_file_chooser_set_current_folder(chooser, dir);
    gtk_file_chooser_set_current_name(chooser, base);
    g_free(dir);
    g_free(base);
  } else {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

}  // namespace

// Compares the key with each known command in turn and replies once on whichever path is taken.
// The dialog branches run a nested main loop, so this must be called on the GTK thread, and other
// events are handled while a dialog is open.
void Shell::run_plugin(const std::string& key, const std::string& args_json, command::Responder reply) {
  auto parsed = json::parse(args_json.empty() ? "{}" : args_json);
  // Arguments that do not parse become a value without fields, so each command then sees its
  // fields as absent.
  const json::Value args = parsed ? std::move(parsed).value() : json::Value();
  const config::AppConfig& cfg = app_.context->config;

  if (key == "plugin:event|listen") {
    const std::string event = text_of(args, "event");
    long id;
    {
      // The id is drawn and recorded under one lock, so two subscriptions cannot share a number.
      // The page's handler id is not kept here: the bridge script stores it under the number
      // returned.
      std::lock_guard lock(listeners_mutex_);
      id = next_listener_++;
      listeners_.push_back({id, event});
    }
    return reply(command::json_answer(std::to_string(id)));
  }
  if (key == "plugin:event|unlisten") {
    const json::Value* id = member(args, "eventId");
    std::lock_guard lock(listeners_mutex_);
    // An unknown or missing id removes nothing and still gets the null answer, so unlistening
    // twice does no harm.
    if (id && id->is_number()) {
      long wanted = static_cast<long>(id->as_double());
      std::erase_if(listeners_, [&](const Listener& l) { return l.id == wanted; });
    }
    return reply(command::json_answer("null"));
  }
  if (key == "plugin:app|version") return reply(command::json_answer(json_string(cfg.version)));
  if (key == "plugin:app|name") return reply(command::json_answer(json_string(cfg.product_name)));
  if (key == "plugin:app|identifier") return reply(command::json_answer(json_string(cfg.identifier)));
  // at(0) throws when the configuration has no window, so this query relies on at least one.
  if (key == "plugin:window|title") return reply(command::json_answer(json_string(cfg.windows.at(0).title)));

  if (key == "plugin:dialog|open" || key == "plugin:dialog|save") {
    const json::Value* opts = member(args, "options");
    const json::Value options = opts ? *opts : json::Value();
    const bool saving = key == "plugin:dialog|save";
    // The directory and multiple options count only for opening; a save dialog picks a single file
    // name.
    const bool folder = !saving && flag_of(options, "directory");
    const bool multiple = !saving && flag_of(options, "multiple");
    GtkFileChooserAction action = saving ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                           : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = text_of(options, "title");
    // A native chooser is a plain object and not a widget, which is why it is released below with
    // g_object_unref. A null title leaves the choice of title to GTK.
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), window_, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, options);
    set_default_path(chooser, text_of(options, "defaultPath"), saving);
    std::vector<std::string> picked;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n; n = n->next) {
        // Each name is copied before it is freed; the list and its strings are separate
        // allocations and both belong to the caller.
        picked.emplace_back(static_cast<char*>(n->data));
        g_free(n->data);
      }
      g_slist_free(names);
    }
    g_object_unref(dialog);
    // Picked paths enter the read scope before the reply goes out, so the page can call read_file
    // as soon as it has the answer. Save targets are not added.
    if (!saving) {
      for (const std::string& p : picked) folder ? fs_scope_.allow_folder(p) : fs_scope_.allow_file(p);
    }
    // Cancelling gives null, a single choice a JSON string, and multiple an array even for one
    // file, such as ["/tmp/a.png"].
    if (picked.empty()) return reply(command::json_answer("null"));
    if (multiple) return reply(command::json_answer(json::to_json_compact(picked)));
    return reply(command::json_answer(json_string(picked.front())));
  }

  if (key == "plugin:dialog|message") {
    const std::string message = text_of(args, "message"), title = text_of(args, "title");
    // The text is passed through "%s", so a percent sign in the page's message is not taken as a
    // format.
    GtkWidget* dialog = gtk_message_dialog_new(window_, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                               message.c_str());
    if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return reply(command::json_answer("\"Ok\""));
  }

  if (key == "plugin:fs|read_file") {
    // The path is checked against the scope that the open dialogs above add to.
    auto bytes = acl::read_file(fs_scope_, text_of(args, "path"));
    if (!bytes) return reply(command::error_answer(bytes.message()));
    return reply(command::bytes_answer(std::move(bytes).value()));
  }

  if (key == "plugin:opener|open_url") {
    // Only the URL is honoured: the optional program to open it with is
    // ignored, and nothing ever goes through a shell.
    const std::string url = text_of(args, "url");
    // The address must pass the configured access rules before the desktop's handler is launched.
    auto allowed = acl::check_url(app_.context->access, url);
    if (!allowed) return reply(command::error_answer(allowed.message()));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
      std::string message = error ? error->message : "the URL could not be opened";
      g_clear_error(&error);
      return reply(command::error_answer(message));
    }
    return reply(command::json_answer("null"));
  }

  reply(command::error_answer("Command " + key + " is not available in this shell"));
}

}  // namespace gtk_shell
