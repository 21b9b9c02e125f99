#pragma once
// What the canvas paints for each object, as JSON text the page parses in
// one go: paths as SVG path data in the object's frame, paints as CSS rgba,
// and the pieces effects add (shadow, line fill, width-profiled or aligned
// stroke, 3-D faces, image key).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/render/scene.h"

namespace render_items {

// "rgba(r, g, b, a)" with a the shortest decimal of alpha / 255.
std::string css_rgba(const model::Color& c);

// The items of the active artboard in painting order, as a JSON array; in
// the 3-D view with a tilt or turn, ordered by depth and projected.
std::string render_items_json(const editor::Editor& ed);
// A list handed in parts (render_items_delta_part_json) while it is under
// way: the objects to paint as they stood when it began, the next one to
// look at, and what the list depends on besides the objects, so that a part
// asked after any change begins the list again.
struct PartedItems {
  struct Entry {
    const model::Object* object;
    double layer_opacity;
  };
  std::vector<Entry> entries;
  std::optional<scene::Camera> camera;
  std::size_t next = 0;
  std::uint64_t change_stamp = 0;
  bool show_3d = false;
  double cam_tilt = 0, cam_turn = 0;
  std::optional<std::array<double, 2>> cam_pivot;
};

// What one reader of the items was handed last: each object's text (by its
// stamp) and the painting order. Kept by the reader, one per reader.
struct DeliveredItems {
  std::unordered_map<std::uint64_t, std::uint64_t> stamps;
  std::vector<std::uint64_t> order;
  // The editor's change stamp when the flat list was handed; none after a
  // 3-D view's list. From it the next answer looks at the changed objects
  // alone when the editor can name them.
  std::optional<std::uint64_t> change_stamp;
  // The list being handed in parts, if one is.
  std::optional<PartedItems> parted;
};

// The items as `render_items_json` lists them, as what changed since
// `delivered` was filled (which it is again): one JSON array whose first
// element is {"order":[ids], or null when the painting order is the same,
// "removed":[ids that left]} and whose other elements are the items whose
// text differs or that are new. A reader that applies each answer to what
// it holds has the whole list without reading it again.
std::string render_items_delta_json(const editor::Editor& ed, DeliveredItems& delivered);

// The same answer in parts, each of at most `most` objects looked at (and
// fewer once about a megabyte of item text is written), so that the work
// of a large first list is spread over several calls. The first element is
// {"order":ids or null,"removed":ids,"done":flag}: the removed ids and the
// items are to be applied at once, the order (given only with "done":true)
// once the list is complete. A reader applying the parts up to the done
// one holds what one `render_items_delta_json` would have handed it; a part
// asked after the document or its 3-D view changed begins again (naming
// what left meanwhile), and a whole answer asked in between ends the parts.
std::string render_items_delta_part_json(const editor::Editor& ed, DeliveredItems& delivered, std::size_t most);

// One object's item without the layer's opacity, the projection and the
// shadow; none for an unknown id.
std::optional<std::string> object_render_item_json(const editor::Editor& ed, std::uint64_t id);
// The data URL of the first image whose key is `key`.
std::optional<std::string> image_href(const editor::Editor& ed, std::string_view key);

// The image key: the lower-case hex SHA-256 of the data URL text, worked
// out once per distinct text and kept (per thread) while memory allows.
std::string image_key(const std::string& href);

// How one item is written: the layer's opacity factor, whether shadow
// pieces are included, and the 3-D camera when the view projects.
struct ItemView {
  double layer_opacity = 1.0;
  bool with_shadow = false;
  const scene::Camera* camera = nullptr;
};
void write_item(std::string& out, const model::Object& object, const ItemView& view);

// The 3-D painting order's key: the depth of the world box centre raised
// by half the extrusion depth.
double depth_key(const model::Object& object, const scene::Camera& camera);

}  // namespace render_items
