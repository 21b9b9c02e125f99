#pragma once
// What the canvas paints for each object, as JSON text the page parses in
// one go: paths as SVG path data in the object's frame, paints as CSS rgba.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zarvik-core/editor.h"

namespace render_items {

// "rgba(r, g, b, a)" with a the shortest decimal of alpha / 255.
std::string css_rgba(const model::Color& c);

// The items of the active artboard in painting order, as a JSON array.
std::string render_items_json(const editor::Editor& ed);
// One object's item without the layer's opacity; none for an unknown id.
std::optional<std::string> object_render_item_json(const editor::Editor& ed, std::uint64_t id);
// The data URL of the first image whose key (SHA-256 of the URL) is `key`.
std::optional<std::string> image_href(const editor::Editor& ed, std::string_view key);

}  // namespace render_items
