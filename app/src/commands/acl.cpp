#include "app/commands/acl.h"

#include <algorithm>
#include <filesystem>

namespace acl {
namespace {

// The resolved grants for the window "main": 109 keys.
constexpr std::string_view allowed_keys[] = {
    // app
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|shell_version", "plugin:app|register_listener", "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows", "plugin:app|version",
    // dialog
    "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save",
    // event
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    // fs (the two scope keys name no command)
    "plugin:fs|exists", "plugin:fs|mkdir", "plugin:fs|open", "plugin:fs|read_dir", "plugin:fs|read_file",
    "plugin:fs|read_text_file", "plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next",
    "plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive", "plugin:fs|write", "plugin:fs|write_file",
    // image
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba", "plugin:image|size",
    // menu
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new", "plugin:menu|popup",
    "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at", "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked", "plugin:menu|set_enabled",
    "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    // opener
    "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
    // path
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    // resources
    "plugin:resources|close",
    // tray
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    // webview
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window: queries and the maximize toggle only
    "plugin:window|activity_name", "plugin:window|available_monitors", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top",
    "plugin:window|is_closable", "plugin:window|is_decorated", "plugin:window|is_enabled", "plugin:window|is_focused",
    "plugin:window|is_fullscreen", "plugin:window|is_maximizable", "plugin:window|is_maximized",
    "plugin:window|is_minimizable", "plugin:window|is_minimized", "plugin:window|is_resizable",
    "plugin:window|is_visible", "plugin:window|monitor_from_point", "plugin:window|outer_position",
    "plugin:window|outer_size", "plugin:window|primary_monitor", "plugin:window|scale_factor",
    "plugin:window|scene_identifier", "plugin:window|theme", "plugin:window|title",
};

bool starts_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

bool within(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return starts_with(path, prefix);
}

}  // namespace

std::size_t allowed_key_count() { return std::size(allowed_keys); }

kv::Status check(std::string_view key, std::string_view window_label, bool local_content) {
  bool listed = std::find(std::begin(allowed_keys), std::end(allowed_keys), key) != std::end(allowed_keys);
  if (!listed || window_label != "main" || !local_content)
    return kv::fail("Command " + std::string(key) + " not allowed by ACL");
  return {};
}

kv::Status check_url(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://", "mailto:", "tel:"})
    if (starts_with(url, scheme)) return {};
  return kv::fail("Not allowed to open url " + std::string(url));
}

std::string canonical(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  if (ec) return path;
  auto c = std::filesystem::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal().string() : c.string();
}

void FsScope::allow_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.push_back(canonical(path));
}

void FsScope::allow_folder(const std::string& path) {
  std::lock_guard lock(mutex_);
  folders_.push_back(canonical(path));
}

kv::Status FsScope::check(const std::string& path) const {
  // The system ends a path at U+0000, so such a path would open another file
  // than the one checked here.
  if (path.find('\0') != std::string::npos) return kv::fail("forbidden path: " + path);
  const std::string c = canonical(path);
  std::lock_guard lock(mutex_);
  if (std::find(files_.begin(), files_.end(), c) != files_.end()) return {};
  for (const std::string& folder : folders_)
    if (within(c, folder)) return {};
  return kv::fail("forbidden path: " + path);
}

}  // namespace acl
