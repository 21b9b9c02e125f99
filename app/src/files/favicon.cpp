/*
 * Writes a website's icon set into an existing folder: the .ico, the PNG sizes at hand, the SVG,
 * the web manifest and a snippet of head links. write_favicon_set checks the folder and builds the
 * .ico in memory before it writes anything, so bad input leaves the folder untouched. Each file
 * then goes through write_output_file, which collects the names handed back to the caller.
 */
#include "app/files/favicon.h"

#include <cerrno>
#include <cstdio>

#include "app/files/files.h"
#include "app/shell/syserr.h"

namespace favicon {
namespace {

// The pointer leads into the caller's vector, so it is valid only while that vector stays
// unchanged. With duplicate sizes the first one wins.
const IconPng* first_of_size(const std::vector<IconPng>& icons, std::uint32_t size) {
  for (const IconPng& icon : icons)
    if (icon.size == size) return &icon;
  return nullptr;
}

// Stores the low 16 bits, low byte first as the ICO format requires: 0x1234 becomes 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// Replaces dir/name with the bytes and records the name. The file is written
// beside its place and moved there, so a symlink already in the folder is
// replaced rather than followed out of it.
kv::Status write_output_file(const std::string& dir, const std::string& name, const void* data, std::size_t size,
                             std::vector<std::string>& written) {
  const std::string path = (!dir.empty() && dir.back() == '/') ? dir + name : dir + "/" + name;
  int err = files::replace_file(path, std::span(static_cast<const std::uint8_t*>(data), size));
  if (err) return kv::fail("Could not write " + path + ": " + syserr::os_error(err));
  // Recorded only after the replacement succeeded, so the list never names a file that failed.
  written.push_back(name);
  return {};
}

}  // namespace

// Packs PNG images unchanged into an ICO: a 6-byte header, a 16-byte directory entry for each
// image, then the image data in the same order. Returns an empty vector if none of the three sizes
// is present.
std::vector<std::uint8_t> build_ico(const std::vector<IconPng>& icons) {
  std::vector<const IconPng*> entries;
  for (std::uint32_t size : {16u, 32u, 48u})
    if (const IconPng* icon = first_of_size(icons, size)) entries.push_back(icon);
  if (entries.empty()) return {};
  std::vector<std::uint8_t> out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  // Image data starts right after the directory. With three entries that is 6 + 48 = 54, and if
  // the first PNG has 500 bytes, the second starts at 554.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (const IconPng* icon : entries) {
    // Width and height are single bytes in the format, which the sizes chosen above fit.
    out.push_back(static_cast<std::uint8_t>(icon->size));
    out.push_back(static_cast<std::uint8_t>(icon->size));
    out.push_back(0);
    out.push_back(0);
    // One colour plane and 32 bits per pixel.
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<std::uint32_t>(icon->bytes.size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(icon->bytes.size());
  }
  for (const IconPng* icon : entries) out.insert(out.end(), icon->bytes.begin(), icon->bytes.end());
  return out;
}

std::string json_escape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string web_manifest(const FaviconMeta& meta) {
  // Both values are escaped first, so a quote or backslash in them can't end the JSON string
  // early.
  const std::string name = json_escape(meta.name), bg = json_escape(meta.background);
  return "{\n"
         "  \"name\": \"" + name + "\",\n"
         "  \"short_name\": \"" + name + "\",\n"
         "  \"icons\": [\n"
         "    { \"src\": \"/icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\" },\n"
         "    { \"src\": \"/icon-512.png\", \"sizes\": \"512x512\", \"type\": \"image/png\" }\n"
         "  ],\n"
         "  \"theme_color\": \"" + bg + "\",\n"
         "  \"background_color\": \"" + bg + "\",\n"
         "  \"display\": \"standalone\"\n"
         "}\n";
}

// The links start at the site's root, so the files have to be served from there, not from a
// subfolder.
std::string head_links() {
  return "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"any\">\n"
         "<link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\">\n"
         "<link rel=\"apple-touch-icon\" href=\"/apple-touch-icon.png\">\n"
         "<link rel=\"manifest\" href=\"/site.webmanifest\">\n";
}

kv::Result<std::vector<std::string>> write_favicon_set(const std::string& dir, const std::vector<IconPng>& icons,
                                                       const std::string& svg, const FaviconMeta& meta) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kv::fail(dir + " is not a folder");
  const std::vector<std::uint8_t> ico = build_ico(icons);
  // Needs a 16, 32 or 48 pixel icon; larger ones alone don't suffice.
  if (ico.empty()) return kv::fail("No icon sizes were rendered for the .ico");

  std::vector<std::string> written;
  KV_CHECK(write_output_file(dir, "favicon.ico", ico.data(), ico.size(), written));
  const std::pair<std::uint32_t, const char*> pngs[] = {{16, "favicon-16x16.png"},
                                                         {32, "favicon-32x32.png"},
                                                         {180, "apple-touch-icon.png"},
                                                         {192, "icon-192.png"},
                                                         {512, "icon-512.png"}};
  for (const auto& [size, name] : pngs) {
    // A size that wasn't supplied is left out without an error, so the returned list may be
    // shorter than the full set.
    if (const IconPng* icon = first_of_size(icons, size))
      KV_CHECK(write_output_file(dir, name, icon->bytes.data(), icon->bytes.size(), written));
  }
  KV_CHECK(write_output_file(dir, "favicon.svg", svg.data(), svg.size(), written));
  const std::string manifest = web_manifest(meta);
  KV_CHECK(write_output_file(dir, "site.webmanifest", manifest.data(), manifest.size(), written));
  const std::string head = head_links();
  KV_CHECK(write_output_file(dir, "head.html", head.data(), head.size(), written));
  return written;
}

}  // namespace favicon
