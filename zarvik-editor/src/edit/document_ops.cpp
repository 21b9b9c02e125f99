#include "document_ops.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace edit {

namespace {

// Where the objects of the document last asked about were found. The page
// asks about every object of a large selection in turn (its bounds, its
// lock, its move), and a walk of the whole stack for each of them is
// quadratic. A place is only a hint: it is trusted only while the object
// there still has the id, so any edit, undo or other document at the same
// address merely sends the lookup back to the walk.
struct PlaceIndex {
  const model::Document* doc = nullptr;
  std::unordered_map<std::uint64_t, Place> places;
  // Objects walked past since the index was last built: once that is more
  // than building it costs, it is built again.
  std::size_t walked = 0;
  std::size_t built = 0;
};

// Walks shorter than this never build the index (a small document needs none).
constexpr std::size_t kShortWalk = 64;

thread_local PlaceIndex place_index;

bool holds(const model::Document& doc, const Place& at, std::uint64_t id) {
  return at.layer < doc.layers.size() && at.index < doc.layers[at.layer].objects.size() &&
         doc.layers[at.layer].objects[at.index].id == id;
}

std::optional<Place> in_layer(const model::Document& doc, std::size_t l, std::uint64_t id, std::size_t& walked) {
  const auto& objects = doc.layers[l].objects;
  walked += objects.size() + 1;
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (objects[i].id == id) return Place{l, i};
  return std::nullopt;
}

// The walk, outwards from `from`: layers below it first (removals under an
// object move it down), then the ones above.
std::optional<Place> walk(const model::Document& doc, std::uint64_t id, std::size_t from, std::size_t& walked) {
  std::size_t n = doc.layers.size();
  if (n == 0) return std::nullopt;
  from = std::min(from, n - 1);
  for (std::size_t l = from + 1; l-- > 0;)
    if (auto at = in_layer(doc, l, id, walked)) return at;
  for (std::size_t l = from + 1; l < n; ++l)
    if (auto at = in_layer(doc, l, id, walked)) return at;
  return std::nullopt;
}

void build(PlaceIndex& ix, const model::Document& doc) {
  ix.places.clear();
  for (std::size_t l = 0; l < doc.layers.size(); ++l)
    for (std::size_t i = 0; i < doc.layers[l].objects.size(); ++i) ix.places[doc.layers[l].objects[i].id] = {l, i};
  ix.built = ix.places.size();
  ix.walked = 0;
}

}  // namespace

std::optional<Place> locate(const model::Document& doc, std::uint64_t id) {
  auto& ix = place_index;
  if (ix.doc != &doc) {
    ix = PlaceIndex{};
    ix.doc = &doc;
  }
  std::size_t from = 0;
  if (auto it = ix.places.find(id); it != ix.places.end()) {
    if (holds(doc, it->second, id)) return it->second;
    from = it->second.layer;
  }
  std::size_t walked = 0;
  auto at = walk(doc, id, from, walked);
  ix.walked += walked;
  if (walked > kShortWalk && ix.walked > ix.built) {
    build(ix, doc);
  } else if (at) {
    ix.places[id] = *at;
  }
  return at;
}

model::Object* find_mut(model::Document& doc, std::uint64_t id) {
  auto at = locate(doc, id);
  return at ? &doc.layers[at->layer].objects[at->index] : nullptr;
}

const model::Object* find_object(const model::Document& doc, std::uint64_t id) {
  auto at = locate(doc, id);
  return at ? &doc.layers[at->layer].objects[at->index] : nullptr;
}

bool locked_in_place(const model::Document& doc, const Place& at) {
  const auto& layer = doc.layers[at.layer];
  return layer.locked || layer.objects[at.index].locked;
}

std::uint64_t take_id(model::Document& doc) {
  std::uint64_t id = doc.next_id;
  if (doc.next_id != std::numeric_limits<std::uint64_t>::max()) ++doc.next_id;
  return id;
}

model::Stroke default_stroke(model::Color color) {
  model::Stroke s;
  s.color = color;
  s.width = kDefaultStrokeWidth;
  return s;
}

model::Object new_object(model::Document& doc, std::string name, std::string_view tool, model::Geometry geometry,
                         model::Transform transform) {
  model::Object o;
  o.id = take_id(doc);
  o.name = std::move(name);
  o.transform = transform;
  o.geometry = std::move(geometry);
  o.style.fill = model::Fill{kDefaultFill};
  o.style.stroke = default_stroke();
  o.origin = model::Origin{model::Origin::Drawn{std::string(tool)}};
  return o;
}

std::uint64_t add_on_top(model::Document& doc, model::Object object) {
  std::uint64_t id = object.id;
  model::Layer::from_object(doc, std::move(object));
  return id;
}

void insert_own_layer(model::Document& doc, std::size_t at, model::Object object) {
  model::Layer layer;
  layer.id = take_id(doc);
  layer.name = object.name;
  layer.objects.push_back(std::move(object));
  at = std::min(at, doc.layers.size());
  doc.layers.insert(doc.layers.begin() + static_cast<std::ptrdiff_t>(at), std::move(layer));
}

model::Object take_out(model::Document& doc, const Place& at) {
  auto& objects = doc.layers[at.layer].objects;
  model::Object o = std::move(objects[at.index]);
  objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(at.index));
  return o;
}

void drop_if_empty(model::Document& doc, std::vector<std::size_t> layers) {
  std::sort(layers.begin(), layers.end());
  layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
  for (auto it = layers.rbegin(); it != layers.rend(); ++it)
    if (*it < doc.layers.size() && doc.layers[*it].objects.empty())
      doc.layers.erase(doc.layers.begin() + static_cast<std::ptrdiff_t>(*it));
}

std::vector<std::uint64_t> existing_in_stack_order(const model::Document& doc,
                                                   const std::vector<std::uint64_t>& ids) {
  std::unordered_set<std::uint64_t> wanted(ids.begin(), ids.end());
  std::vector<std::uint64_t> out;
  for (const auto& layer : doc.layers)
    for (const auto& o : layer.objects)
      if (wanted.erase(o.id)) out.push_back(o.id);
  return out;
}

curve::Point shadow_offset(const model::ShadowKind& kind) {
  return std::visit(
      [](const auto& k) -> curve::Point {
        if constexpr (requires { k.dx; }) return {k.dx, k.dy};
        else return {0, 0};
      },
      kind.value);
}

void translate(model::Object& o, double dx, double dy) {
  o.transform[4] += dx;
  o.transform[5] += dy;
}

}  // namespace edit
