// What the online services bring in: the web-font catalogue (the service's
// answer and its cache), the design library's manifest and an item's
// artwork as the engine inserts it.
#include "../targets.h"
#include "app/fonts/google_fonts.h"
#include "app/fonts/webfont.h"
#include "app/online/library.h"
#include "zarvik-core/json/json.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/svg_entry.h"

namespace fuzz {

int webfont_catalog(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = text_of(data, size);
  if (auto list = json::from_json<google_fonts::WebFontList>(text)) {
    // Every file address is checked before a download, every variant named.
    for (const auto& font : list->items) {
      (void)google_fonts::font_file_name(font.family);
      for (const auto& [variant, url] : font.files) {
        (void)google_fonts::parse_variant(variant);
        (void)google_fonts::check_font_url(url);
      }
    }
  }
  (void)json::from_json<google_fonts::CatalogCache>(text);
  return 0;
}

int library_manifest(const std::uint8_t* data, std::size_t size) {
  if (auto manifest = library::check_manifest_urls(text_of(data, size)))
    for (const auto& item : manifest->items) (void)library::item_cache_path("/tmp", item.id);
  return 0;
}

int library_artwork(const std::uint8_t* data, std::size_t size) {
  const std::string_view svg = text_of(data, size);
  if (!library::looks_like_svg(svg)) return 0;
  (void)library::hash_svg(svg);
  editor::Editor ed(400, 300);
  (void)imports::import_svg_fragment(ed, svg, R"({"kind":"library","title":"Fuzz","id":"fuzz"})");
  return 0;
}

}  // namespace fuzz
