#pragma once
// The build-time application context: identity, the one window, the updater's
// settings, the window icon, the embedded front end and what the page may
// call. Nothing here is read from disk or changed at run time.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/permissions.h"
#include "app/shell/assets.h"

namespace config {

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";
  std::string title = "Korvantile";
  int width = 1280;
  int height = 832;
  int min_width = 960;
  int min_height = 640;
  std::optional<int> max_width;
  std::optional<int> max_height;
  bool center = true;
  bool resizable = true;
  bool decorated = true;
  bool drag_drop = true;
  bool zoom_hotkeys = false;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // with {{target}}, {{arch}}, {{current_version}}
  std::string pubkey;                  // minisign public key file, base64
  std::string windows_install_mode = "passive";
};

// The identifier names the data folder, and the desktop entry, file type,
// icons and udev rules installed with the program (the build reads it here).
namespace identity {
inline constexpr const char* identifier = "com.fenwoldtrix.korvantile";
inline constexpr const char* product_name = "Korvantile";
inline constexpr const char* version = "1.2.9";
}  // namespace identity

struct AppConfig {
  std::string product_name = identity::product_name;
  std::string version = identity::version;
  std::string identifier = identity::identifier;
  std::vector<WindowConfig> windows;
  std::optional<std::string> content_security_policy;  // none is configured
  std::string frontend_dist = "../dist";
  std::string dev_url = "http://localhost:1420";
  std::vector<std::string> bundle_icons;
  UpdaterConfig updater;
};

struct PackageInfo {
  std::string name = "Korvantile";
  std::array<int, 3> version{1, 2, 9};
  std::string authors = "you";
  std::string crate_name = "pelmorastix";
  std::string description = "A desktop application for vinyl cutters and pen plotters";
};

constexpr int icon_size = 32;

struct AppContext {
  AppConfig config;
  assets::Table assets;
  std::vector<unsigned char> window_icon;  // icon_size^2 RGBA pixels, rows top to bottom
  PackageInfo package;
  // The access authority: what the page may call, and the catalogue its
  // grants were resolved from.
  permissions::Catalogue catalogue;
  permissions::AccessList access;
};

AppContext generated_context(assets::Table table);

// The updater endpoint with its placeholders filled for this platform.
std::string update_endpoint(const std::string& pattern, const std::string& version);

// The operating system and processor names the updater's endpoint names.
const char* platform_target();
const char* platform_arch();

// The built-in web-font service key, set when the program is built; empty
// when the build had none. Never logged or answered to the front end.
const std::string& webfont_key();

std::vector<unsigned char> default_window_icon();

}  // namespace config
