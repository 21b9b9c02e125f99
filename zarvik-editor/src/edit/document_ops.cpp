#include "document_ops.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace edit {

std::optional<Place> locate(const model::Document& doc, std::uint64_t id) {
  for (std::size_t l = 0; l < doc.layers.size(); ++l) {
    const auto& objects = doc.layers[l].objects;
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (objects[i].id == id) return Place{l, i};
  }
  return std::nullopt;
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
