/*
 * Assembles the context the application starts with: window, bundle icons, updater settings,
 * assets, painted icon and resolved permissions. Update host, updater key and web font key are
 * fixed at build time through macros. The endpoint stored by generated_context still holds its
 * placeholders, and update_endpoint fills them in for a given version.
 */
#include "app/shell/config.h"

#include <algorithm>
#include <cmath>

#ifndef KV_UPDATE_HOST
#define KV_UPDATE_HOST "updates.korvantile.invalid"
#endif
#ifndef KV_UPDATER_PUBKEY
#define KV_UPDATER_PUBKEY ""
#endif

namespace config {
namespace {

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the pattern can't
  // loop. An empty pattern would never finish.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

const char* platform_target() { return "linux"; }

const char* platform_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#else
  return "unknown";
#endif
}

std::string update_endpoint(const std::string& pattern, const std::string& version) {
  std::string url = pattern;
  replace_all(url, "{{target}}", platform_target());
  replace_all(url, "{{arch}}", platform_arch());
  replace_all(url, "{{current_version}}", version);
  return url;
}

// A white tile with rounded corners, a ring of dark-blue dots and an orange
// "K" in the middle, drawn once at start-up.
std::vector<unsigned char> default_window_icon() {
  const int n = icon_size;
  std::vector<unsigned char> px(n * n * 4, 0);
  auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    unsigned char* p = &px[(y * n + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  const double c = (n - 1) / 2.0;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // dx and dy measure how far a pixel lies outside an inner square set 5 in from the edges. A
      // corner pixel gives 25 + 25 = 50, above 30.25, and stays transparent; mid-edge gives 25 and
      // is painted.
      double dx = std::max(std::abs(x - c) - (c - 5), 0.0), dy = std::max(std::abs(y - c) - (c - 5), 0.0);
      if (dx * dx + dy * dy <= 5.5 * 5.5) put(x, y, 255, 255, 255);
    }
  }
  for (int i = 0; i < 16; ++i) {
    double a = i * 2 * M_PI / 16;
    int x = static_cast<int>(std::lround(c + 12 * std::cos(a))), y = static_cast<int>(std::lround(c + 12 * std::sin(a)));
    put(x, y, 0x35, 0x32, 0x75);
  }
  // Drawn last so that it covers the tile. The stem fills columns 11 and 12, and the arms spread
  // from row 15: row 9 has d = 6 and paints columns 19 and 20.
  for (int y = 9; y <= 22; ++y) {
    put(11, y, 0xe6, 0x84, 0x00);
    put(12, y, 0xe6, 0x84, 0x00);
    int d = std::abs(y - 15);
    if (d <= 7) {
      put(13 + d, y, 0xe6, 0x84, 0x00);
      put(std::min(14 + d, n - 1), y, 0xe6, 0x84, 0x00);
    }
  }
  return px;
}

const std::string& webfont_key() {
#ifdef KV_WEBFONT_KEY
  static const std::string key = KV_WEBFONT_KEY;
#else
  static const std::string key;
#endif
  return key;
}

AppContext generated_context(assets::Table table) {
  AppContext ctx;
  ctx.config.windows.push_back(WindowConfig{});
  ctx.config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                             "icons/icon.ico"};
  ctx.config.updater.endpoints = {std::string("https://") + KV_UPDATE_HOST +
                                  "/api/update/{{target}}/{{arch}}/{{current_version}}"};
  ctx.config.updater.pubkey = KV_UPDATER_PUBKEY;
  ctx.assets = table;
  ctx.window_icon = default_window_icon();
  ctx.catalogue = permissions::build_catalogue();
  // Needs the catalogue built and the window added above, because it reads both.
  ctx.access = permissions::resolve(ctx.catalogue, permissions::page_grants(), ctx.config.windows.front().label);
  return ctx;
}

}  // namespace config
