/*
 * Builds a fixed catalogue of permissions and works out from a list of grants which commands a
 * window may call. build_catalogue makes one Manifest per namespace, holding single permissions,
 * named sets and a default. expand follows a reference such as "fs:default" through sets down to
 * commands and scopes, and resolve turns the results into an AccessList keyed like
 * "plugin:fs|read_file". References are plain strings resolved during expansion, and one that
 * matches nothing is dropped silently, so a misspelt name takes access away without an error.
 */
#include "app/permissions.h"

#include <set>

namespace permissions {
namespace {

using Names = std::vector<std::string_view>;

// Permission ids use hyphens while commands keep their underscores: "set_icon" is allowed by
// "allow-set-icon".
std::string kebab(std::string_view command) {
  std::string id(command);
  for (char& c : id)
    if (c == '_') c = '-';
  return id;
}

std::vector<std::string> texts(const Names& names) { return {names.begin(), names.end()}; }

// A later permission with the same identifier replaces the earlier one. dialog and fs depend on
// this to override what command_pairs made. The id is copied out first because p is moved in the
// same call.
void add(Manifest& m, Permission p) {
  std::string id = p.identifier;
  m.permissions.insert_or_assign(std::move(id), std::move(p));
}

// The scopes stay unset, which has_scopes tells apart from a scope list that is present.
Permission named(std::string id) {
  Permission p;
  p.identifier = std::move(id);
  return p;
}

// A permission made here grants no command. It only adds scope objects, and takes effect next to
// command permissions, usually through a set.
Permission with_scope(std::string id, std::vector<ScopeObject> allow) {
  Permission p = named(std::move(id));
  p.scope_allow = std::move(allow);
  return p;
}

// Members are names within the same namespace unless they contain a colon; expand_into adds the
// namespace when it follows them.
void add_set(Manifest& m, std::string id, std::vector<std::string> members) {
  m.sets.insert_or_assign(id, PermissionSet{id, std::move(members)});
}

// Despite the single id, the permission may cover several commands, as "read-all" does.
void allow_only(Manifest& m, std::string_view id, const Names& commands) {
  Permission p = named(std::string(id));
  p.commands_allow = texts(commands);
  add(m, std::move(p));
}

void deny_only(Manifest& m, std::string_view id, const Names& commands) {
  Permission p = named(std::string(id));
  p.commands_deny = texts(commands);
  add(m, std::move(p));
}

// Nearly every command has an allow and a deny permission of its own.
void command_pairs(Manifest& m, const Names& commands) {
  for (std::string_view c : commands) {
    allow_only(m, "allow-" + kebab(c), {c});
    deny_only(m, "deny-" + kebab(c), {c});
  }
}

// The default is kept apart from the sets, and "default" is matched before permissions and sets
// during expansion.
void default_of(Manifest& m, std::vector<std::string> members) {
  m.default_permission = PermissionSet{"default", std::move(members)};
}

// The default as the allow permissions of the listed commands, in order.
void default_allowing(Manifest& m, const Names& commands) {
  std::vector<std::string> members;
  for (std::string_view c : commands) members.push_back("allow-" + kebab(c));
  default_of(m, std::move(members));
}

// Suits a namespace without scopes or special cases. Each of default_commands must also be in
// commands, since the default refers to the allow permissions made from that list and a reference
// without one expands to nothing.
Manifest plain(const Names& commands, const Names& default_commands) {
  Manifest m;
  command_pairs(m, commands);
  default_allowing(m, default_commands);
  return m;
}

// Has no permissions of its own. Its members are qualified, so "core:default" fans out into the
// defaults of nine other namespaces, and their commands land in groups such as "window", not
// "core".
Manifest umbrella() {
  Manifest m;
  default_of(m, {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                 "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                 "core:tray:default"});
  return m;
}

// These lists give every entry an allow and a deny permission, which does not grant it by default.
// The defaults are named separately in build_catalogue.
const Names menu_commands = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
    "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
    "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"};

const Names tray_commands = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
    "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"};

const Names webview_commands = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize", "set_webview_background_color",
    "set_webview_focus", "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
    "webview_hide", "webview_position", "webview_show", "webview_size"};

const Names window_commands = {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor", "cursor_position",
    "destroy", "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize",
    "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
    "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize",
    "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "request_user_attention",
    "scale_factor", "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab",
    "set_cursor_icon", "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled",
    "set_focus", "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size",
    "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar",
    "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar",
    "set_theme", "set_title", "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
    "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize"};

// Only queries and the maximize toggle: nothing that moves, resizes, closes
// or creates a window.
const Names window_default = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
    "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
    "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
    "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme", "is_always_on_top",
    "activity_name", "scene_identifier", "internal_toggle_maximize"};

Manifest dialog() {
  Manifest m;
  command_pairs(m, {"ask", "confirm", "message", "open", "save"});
  // Asking and confirming are message boxes with other buttons.
  for (std::string_view box : {"ask", "confirm"}) {
    // Replaces the pairs made above, so this must come after command_pairs. "allow-ask" now lets
    // the command "message" through, and "deny-confirm" blocks "message" for every kind of box.
    allow_only(m, "allow-" + std::string(box), {"message"});
    deny_only(m, "deny-" + std::string(box), {"message"});
  }
  default_allowing(m, {"message", "save", "open"});
  return m;
}

Manifest opener() {
  Manifest m;
  command_pairs(m, {"open_path", "open_url", "reveal_item_in_dir"});
  // Carries URL patterns and no command, so on its own it opens nothing. The default joins it to
  // "allow-open-url", and leaves "open_path" out.
  add(m, with_scope("allow-default-urls",
                    {{"url", "mailto:*"}, {"url", "tel:*"}, {"url", "http://*"}, {"url", "https://*"}}));
  default_of(m, {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"});
  return m;
}

// Makes three scope permissions and six sets for each key. The "$" variables are stored as text
// and are not replaced by real paths here.
void fs_scopes(Manifest& m) {
  // Each directory key with its base-directory variable; "app" stands for
  // the five application directories.
  const std::vector<std::pair<std::string_view, Names>> keys = {
      {"appcache", {"$APPCACHE"}},   {"appconfig", {"$APPCONFIG"}}, {"appdata", {"$APPDATA"}},
      {"applocaldata", {"$APPLOCALDATA"}}, {"applog", {"$APPLOG"}}, {"audio", {"$AUDIO"}},
      {"cache", {"$CACHE"}},         {"config", {"$CONFIG"}},       {"data", {"$DATA"}},
      {"desktop", {"$DESKTOP"}},     {"document", {"$DOCUMENT"}},   {"download", {"$DOWNLOAD"}},
      {"exe", {"$EXE"}},             {"font", {"$FONT"}},           {"home", {"$HOME"}},
      {"localdata", {"$LOCALDATA"}}, {"log", {"$LOG"}},             {"picture", {"$PICTURE"}},
      {"public", {"$PUBLIC"}},       {"resource", {"$RESOURCE"}},   {"runtime", {"$RUNTIME"}},
      {"temp", {"$TEMP"}},           {"template", {"$TEMPLATE"}},   {"video", {"$VIDEO"}},
      {"app", {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}},
  };
  for (const auto& [key, dirs] : keys) {
    std::vector<ScopeObject> direct, index, recursive;
    for (std::string_view dir : dirs) {
      const std::string d(dir);
      direct.insert(direct.end(), {{"path", d}, {"path", d + "/*"}});
      index.push_back({"path", d});
      recursive.insert(recursive.end(), {{"path", d}, {"path", d + "/**"}});
    }
    const std::string scope = "scope-" + std::string(key);
    // The suffixes matter, because the sets below refer to these permissions by name.
    add(m, with_scope(scope, std::move(direct)));
    add(m, with_scope(scope + "-index", std::move(index)));
    add(m, with_scope(scope + "-recursive", std::move(recursive)));

    const std::string allow = "allow-" + std::string(key);
    // Each set pairs a group of commands with one scope. "fs:allow-log-read" thus expands to the
    // 14 commands of "read-all" plus the two paths of "scope-log". The plain meta set takes the
    // index scope, which names the directory without its entries.
    add_set(m, allow + "-read", {"read-all", scope});
    add_set(m, allow + "-read-recursive", {"read-all", scope + "-recursive"});
    add_set(m, allow + "-write", {"write-all", scope});
    add_set(m, allow + "-write-recursive", {"write-all", scope + "-recursive"});
    add_set(m, allow + "-meta", {"read-meta", scope + "-index"});
    add_set(m, allow + "-meta-recursive", {"read-meta", scope + "-recursive"});
  }
}

// Starts from one pair per command, then widens two of them, adds broader groups and finally the
// directory scopes. The group names "read-all", "write-all" and "read-meta" are used by the sets
// of fs_scopes and must match them.
Manifest fs() {
  Manifest m;
  command_pairs(m, {"copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read",
                    "read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
                    "remove", "rename", "seek", "size", "start_accessing_security_scoped_resource", "stat",
                    "stop_accessing_security_scoped_resource", "truncate", "unwatch", "watch", "write",
                    "write_file", "write_text_file"});
  // Reading by lines takes two commands, so the allow permission made above is replaced by one
  // that names both. Its deny counterpart still names just the first.
  allow_only(m, "allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"});
  // Also a replacement: allowing "write_file" brings "open" and "write" with it, while
  // "deny-write-file" still covers the one command.
  allow_only(m, "allow-write-file", {"write_file", "open", "write"});

  allow_only(m, "read-all",
             {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
              "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch"});
  // Reads listings and file details but no file contents.
  allow_only(m, "read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"});
  allow_only(m, "read-files",
             {"read_file", "read", "open", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
              "seek", "stat", "lstat", "fstat", "exists"});
  // The one group here with "size"; "read-all" does not include it.
  allow_only(m, "read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"});
  allow_only(m, "write-all",
             {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
              "write_text_file"});
  // The same as "write-all" without "mkdir", so files can be changed but no directory made.
  allow_only(m, "write-files",
             {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
              "write_text_file"});
  // The scope-app-* entries here are command names, not references: they
  // match no call and carry no scope.
  allow_only(m, "create-app-specific-dirs", {"mkdir", "scope-app-index"});
  allow_only(m, "read-app-specific-dirs-recursive",
             {"read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
              "exists", "scope-app-recursive"});

  // These names exist so that references to them resolve, but they hold neither commands nor
  // scope. Expanding "deny-default", and with it the last member of the default, therefore adds
  // nothing.
  for (std::string_view empty : {"scope", "deny-webview-data-linux", "deny-webview-data-windows"})
    add(m, named(std::string(empty)));
  fs_scopes(m);
  add_set(m, "deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"});
  default_of(m, {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"});
  return m;
}

// The group a namespace's commands are called under.
std::string_view group_of(std::string_view ns) {
  constexpr std::string_view core = "core:";
  // "core:window" becomes "window", while "fs" stays as it is. The umbrella "core" also stays,
  // since it lacks the colon.
  return ns.substr(0, core.size()) == core ? ns.substr(core.size()) : ns;
}

// An unset scope adds nothing, the same as an empty one.
void append(std::vector<ScopeObject>& to, const std::optional<std::vector<ScopeObject>>& from) {
  if (from) to.insert(to.end(), from->begin(), from->end());
}

void expand_into(const Catalogue& cat, std::string_view reference, Expansion& out, int depth) {
  // The data is constant and shallow; the bound only stops a mistaken cycle.
  if (depth > 8) return;
  // The last colon splits the reference, because a namespace can contain one itself:
  // "core:window:default" is the namespace "core:window" and the id "default". Text without a
  // colon is ignored.
  const std::size_t colon = reference.rfind(':');
  if (colon == std::string_view::npos) return;
  const std::string_view ns = reference.substr(0, colon), id = reference.substr(colon + 1);
  auto manifest = cat.find(ns);
  if (manifest == cat.end()) return;
  const Manifest& m = manifest->second;

  const PermissionSet* members = nullptr;
  // The id is looked up as the default, then as a permission, then as a set, so a permission hides
  // a set of the same name. A permission ends the walk; the other two give members to follow.
  if (id == "default") {
    if (m.default_permission) members = &*m.default_permission;
  } else if (auto p = m.permissions.find(id); p != m.permissions.end()) {
    // The group comes from the namespace where the permission was found, not from the original
    // grant. "core:default" reaches "core:window:default", then "core:window:allow-title", and
    // yields the command "title" in the group "window".
    const std::string group(group_of(ns));
    for (const std::string& c : p->second.commands_allow) out.allow.push_back({group, c});
    for (const std::string& c : p->second.commands_deny) out.deny.push_back({group, c});
    append(out.scope_allow, p->second.scope_allow);
    append(out.scope_deny, p->second.scope_deny);
    return;
  } else if (auto s = m.sets.find(id); s != m.sets.end()) {
    members = &s->second;
  }
  if (!members) return;
  // Members are followed in their listed order and repeats are kept; resolve removes them later.
  for (const std::string& member : members->permissions) {
    // A qualified member (the umbrella's) names its own namespace.
    if (member.find(':') != std::string::npos)
      expand_into(cat, member, out, depth + 1);
    else
      expand_into(cat, std::string(ns) + ":" + member, out, depth + 1);
  }
}

// True when any permission has a scope field set, whether or not it is part of the grant being
// resolved.
bool has_scopes(const Manifest& m) {
  for (const auto& [id, p] : m.permissions)
    if (p.scope_allow || p.scope_deny) return true;
  return false;
}

}  // namespace

// The keys are the namespaces that references must spell out in full. Being listed here grants
// nothing: the updater's commands are known to the catalogue, yet they are allowed only if a grant
// names them.
Catalogue build_catalogue() {
  Catalogue cat;
  cat.emplace("core", umbrella());
  cat.emplace("core:app", plain({"app_hide", "app_show", "bundle_type", "default_window_icon",
                                 "fetch_data_store_identifiers", "identifier", "name", "register_listener",
                                 "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
                                 "supports_multiple_windows", "shell_version", "version"},
                                {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener",
                                 "remove_listener", "supports_multiple_windows"}));
  cat.emplace("core:event", plain({"emit", "emit_to", "listen", "unlisten"}, {"listen", "unlisten", "emit", "emit_to"}));
  cat.emplace("core:image", plain({"from_bytes", "from_path", "new", "rgba", "size"},
                                  {"new", "from_bytes", "from_path", "rgba", "size"}));
  cat.emplace("core:menu", plain(menu_commands, {"new", "append", "prepend", "insert", "remove", "remove_at", "items",
                                                 "get", "popup", "create_default", "set_as_app_menu",
                                                 "set_as_window_menu", "text", "set_text", "is_enabled",
                                                 "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
                                                 "set_as_help_menu_for_nsapp", "is_checked", "set_checked",
                                                 "set_icon"}));
  cat.emplace("core:path", plain({"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                                  "resolve_directory"},
                                 {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
                                  "is_absolute"}));
  cat.emplace("core:resources", plain({"close"}, {"close"}));
  cat.emplace("core:tray", plain(tray_commands, {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu",
                                                 "set_tooltip", "set_title", "set_visible", "set_temp_dir_path",
                                                 "set_icon_as_template", "set_icon_with_as_template",
                                                 "set_show_menu_on_left_click"}));
  cat.emplace("core:webview", plain(webview_commands, {"get_all_webviews", "webview_position", "webview_size",
                                                       "internal_toggle_devtools"}));
  cat.emplace("core:window", plain(window_commands, window_default));
  cat.emplace("dialog", dialog());
  cat.emplace("fs", fs());
  cat.emplace("opener", opener());
  cat.emplace("updater", plain({"check", "download", "download_and_install", "install"},
                               {"check", "download", "install", "download_and_install"}));
  return cat;
}

// Gives an empty result for an unknown namespace or id, so a caller cannot tell a wrong reference
// from a permission that holds nothing.
Expansion expand(const Catalogue& cat, std::string_view reference) {
  Expansion out;
  expand_into(cat, reference, out, 0);
  return out;
}

// The list is built on the first call and lives as long as the program. Beyond the defaults, the
// two extra fs grants add reading files and, through "allow-write-file", also "open" and "write".
// They bring no paths with them, since neither carries a scope.
const std::vector<std::string_view>& page_grants() {
  // Nothing of the updater: the page may not check for or install updates.
  static const std::vector<std::string_view> grants = {"core:default", "dialog:default",     "fs:default",
                                                       "fs:allow-read-file", "fs:allow-write-file", "opener:default"};
  return grants;
}

// Works through the grants one by one and adds to the lists of earlier ones. Allowed and denied
// commands are recorded side by side; a denial does not remove an allowance here, so whoever reads
// the list has to weigh the two.
AccessList resolve(const Catalogue& cat, const std::vector<std::string_view>& grants, std::string_view window) {
  AccessList list;
  AllowedCommand entry;
  // The same entry is copied under each command, so every grant in this call is tied to this one
  // window.
  entry.windows = {std::string(window)};
  for (std::string_view grant : grants) {
    const Expansion e = expand(cat, grant);
    // One entry per grant and key, however often the grant names it.
    std::set<std::string, std::less<>> allowed, denied;
    // The sets drop repeats and sort the keys, so the order in which a default lists its commands
    // is lost at this point.
    for (const GrantedCommand& c : e.allow) allowed.insert("plugin:" + c.group + "|" + c.name);
    for (const GrantedCommand& c : e.deny) denied.insert("plugin:" + c.group + "|" + c.name);
    // Entries pile up across grants. With the page's grants "plugin:fs|read_file" gets two, one
    // from "fs:default" and one from "fs:allow-read-file".
    for (const std::string& key : allowed) list.allowed[key].push_back(entry);
    for (const std::string& key : denied) list.denied[key].push_back(entry);

    const std::string_view ns = grant.substr(0, grant.rfind(':'));
    // The namespace decides, not the grant: "fs:default" adds no scope object but still creates an
    // empty entry for "fs", while "dialog", which has no scopes at all, gets none. Grants of one
    // namespace share an entry, so a path that comes with one of them is recorded for the whole
    // group and not for that grant's commands alone.
    if (auto m = cat.find(ns); m != cat.end() && has_scopes(m->second)) {
      GlobalScope& scope = list.global_scopes[std::string(group_of(ns))];
      scope.allow.insert(scope.allow.end(), e.scope_allow.begin(), e.scope_allow.end());
      scope.deny.insert(scope.deny.end(), e.scope_deny.begin(), e.scope_deny.end());
    }
  }
  return list;
}

}  // namespace permissions
