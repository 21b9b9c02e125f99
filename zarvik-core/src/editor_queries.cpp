// The read-only questions the front end asks of the live document.
#include <cmath>
#include <map>

#include "zarvik-core/editor.h"
#include "zarvik-core/object_paths.h"

namespace editor {
namespace {

// Boxes that merely touch count as overlapping. The query corners must be ordered, x0 <= x1 and y0
// <= y1.
bool overlaps_box(const curve::Rect& b, double x0, double y0, double x1, double y1) {
  return b.x0 <= x1 && b.x1 >= x0 && b.y0 <= y1 && b.y1 >= y0;
}

// The distance from p to the nearest point of the outline.
double outline_distance(const curve::BezPath& path, curve::Point p) {
  // A path without segments keeps this infinite distance, so it is never within a finite band.
  double best = INFINITY;
  curve::for_each_segment(path, [&](const curve::PathSeg& seg) {
    auto n = curve::nearest(seg, p);
    best = std::min(best, std::sqrt(n.distance_sq));
  });
  return best;
}

}  // namespace

// Scans layers in document order and returns the first match, or null. The pointer refers into
// doc_, so it must not be kept across changes to the layers or objects.
const model::Object* Editor::find(std::uint64_t id) const {
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects)
      if (o.id == id) return &o;
  return nullptr;
}

// Walks the same way as find, so it is non-null exactly when find is.
const model::Layer* Editor::layer_of(std::uint64_t id) const {
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects)
      if (o.id == id) return &layer;
  return nullptr;
}

std::vector<std::uint64_t> Editor::layer_object_ids(std::uint64_t layer_id) const {
  std::vector<std::uint64_t> out;
  for (const auto& layer : doc_.layers) {
    if (layer.id != layer_id) continue;
    for (const auto& o : layer.objects) out.push_back(o.id);
    // Stops at the first layer with this id; an unknown id gives an empty list.
    break;
  }
  return out;
}

std::optional<std::uint64_t> Editor::group_layer_of(std::uint64_t id) const {
  const auto* layer = layer_of(id);
  if (layer && layer->is_group) return layer->id;
  return std::nullopt;
}

// Empty both for an unknown id and for an object whose path has no bounding box.
std::optional<curve::Rect> Editor::object_bounds(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o) return std::nullopt;
  return curve::bounding_box(object_paths::world_path(*o));
}

// An empty id list means the whole document, hidden and locked objects included. Unknown ids and
// objects without a box are skipped, and the result is empty if nothing contributed.
std::optional<curve::Rect> Editor::selection_bounds(const std::vector<std::uint64_t>& ids) const {
  std::optional<curve::Rect> out;
  auto add = [&](const model::Object& o) {
    auto box = curve::bounding_box(object_paths::world_path(o));
    if (!box) return;
    if (!out) {
      out = box;
    } else {
      out->x0 = std::min(out->x0, box->x0);
      out->y0 = std::min(out->y0, box->y0);
      out->x1 = std::max(out->x1, box->x1);
      out->y1 = std::max(out->y1, box->y1);
    }
  };
  if (ids.empty()) {
    for (const auto& layer : doc_.layers)
      for (const auto& o : layer.objects) add(o);
  } else {
    for (auto id : ids)
      if (const auto* o = find(id)) add(*o);
  }
  return out;
}

std::vector<double> Editor::object_centers() const {
  std::vector<double> out;
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects) {
      auto box = curve::bounding_box(object_paths::world_path(o));
      if (!box) continue;
      // Five numbers per object: id, centre x, centre y, width, height. A box from (10, 20) to
      // (30, 60) adds id, 20, 40, 20, 40. Ids pass through double, which is exact up to 2^53.
      // Skipped objects leave no gap, so match entries by id and not by position.
      out.insert(out.end(), {static_cast<double>(o.id), (box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2,
                             box->x1 - box->x0, box->y1 - box->y0});
    }
  return out;
}

std::optional<model::Transform> Editor::object_transform(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o) return std::nullopt;
  return o->transform;
}

// An unknown id reads as fully opaque.
double Editor::object_opacity(std::uint64_t id) const {
  const auto* o = find(id);
  return o ? o->opacity : 1.0;
}

bool Editor::is_image(std::uint64_t id) const {
  const auto* o = find(id);
  return o && o->image.has_value();
}

bool Editor::is_cropped_image(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o || !o->image) return false;
  // An image counts as uncropped only while its geometry is a rectangle of the image's own size,
  // within 1e-9. An arbitrary path or another primitive is therefore a crop.
  if (std::holds_alternative<model::VectorPath>(o->geometry.value)) return true;
  const auto& prim = std::get<model::Primitive>(o->geometry.value);
  const auto* rect = std::get_if<model::Primitive::Rect>(&prim.value);
  if (!rect) return true;
  return std::abs(rect->width - o->image->width) >= 1e-9 || std::abs(rect->height - o->image->height) >= 1e-9;
}

bool Editor::is_locked(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o) return false;
  // layer_of needs no null check because find has just located the same id.
  return o->locked || layer_of(id)->locked;
}

std::vector<ColorUse> Editor::document_colors() const {
  std::vector<ColorUse> out;
  std::map<std::string, std::size_t> index;
  // Finds or creates the entry for a colour, keyed by its text, so entries appear in order of
  // first use. The reference points into out and is good only until the next push_back; the
  // callers below increment it at once.
  auto slot = [&](const model::Color& c) -> ColorUse& {
    auto text = color_text(c);
    auto [it, fresh] = index.emplace(text, out.size());
    if (fresh) out.push_back({text, 0, 0});
    return out[it->second];
  };
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects) {
      // An object filled and stroked in one colour adds 1 to each count of the same entry.
      if (o.style.fill) ++slot(o.style.fill->color).fill;
      if (o.style.stroke) ++slot(o.style.stroke->color).stroke;
    }
  return out;
}

std::vector<std::uint64_t> Editor::objects_with_color(std::string_view text) const {
  std::vector<std::uint64_t> out;
  // Text that does not parse matches nothing. The comparison uses the parsed colour, whereas
  // document_colors groups by text.
  auto c = parse_color(text);
  if (!c) return out;
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects) {
      bool fill = o.style.fill && o.style.fill->color == *c;
      bool stroke = o.style.stroke && o.style.stroke->color == *c;
      // One push for both uses keeps an id from appearing twice.
      if (fill || stroke) out.push_back(o.id);
    }
  return out;
}

std::vector<std::uint64_t> Editor::objects_in_rect(double x0, double y0, double x1, double y1, bool whole) const {
  std::vector<std::uint64_t> out;
  for (const auto& layer : doc_.layers) {
    if (!layer.visible || layer.locked) continue;
    for (const auto& o : layer.objects) {
      if (!o.visible || o.locked) continue;
      auto box = curve::bounding_box(object_paths::world_path(o));
      if (!box) continue;
      // With whole set, the box must lie inside the query, shared edges allowed; otherwise
      // touching is enough.
      bool hit = whole ? (x0 <= box->x0 && box->x1 <= x1 && y0 <= box->y0 && box->y1 <= y1)
                       : overlaps_box(*box, x0, y0, x1, y1);
      if (hit) out.push_back(o.id);
    }
  }
  return out;
}

// Walks layers and objects from last to first, so where objects overlap the later one in document
// order wins. Hidden or locked layers and objects are passed over.
std::optional<std::uint64_t> Editor::hit_test(double x, double y, double tolerance) const {
  curve::Point p{x, y};
  for (auto layer = doc_.layers.rbegin(); layer != doc_.layers.rend(); ++layer) {
    if (!layer->visible || layer->locked) continue;
    for (auto o = layer->objects.rbegin(); o != layer->objects.rend(); ++o) {
      if (!o->visible || o->locked) continue;
      auto path = object_paths::world_path(*o);
      auto box = curve::bounding_box(path);
      if (!box) continue;
      // Half the stroke lies on each side of the outline: tolerance 2 with stroke width 6 gives a
      // band of 5.
      double band = tolerance + (o->style.stroke ? o->style.stroke->width / 2 : 0.0);
      // Neither inside nor within the band when outside the widened box.
      if (!(x >= box->x0 - band && x <= box->x1 + band && y >= box->y0 - band && y <= box->y1 + band)) continue;
      if (curve::segments(path).empty()) continue;
      // An object with neither fill nor image can be hit only near its outline, by the test that
      // follows.
      if ((o->style.fill || o->image) && curve::winding(path, p) != 0) return o->id;
      if (outline_distance(path, p) <= band) return o->id;
    }
  }
  return std::nullopt;
}

std::uint32_t Editor::node_count(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o) return 0;
  std::uint32_t n = 0;
  // Geometry is first turned into a vector path, so a primitive reports the anchors of that path.
  for (const auto& sub : object_paths::geometry_vector_path(o->geometry).subpaths)
    n += static_cast<std::uint32_t>(sub.anchors.size());
  return n;
}

}  // namespace editor
