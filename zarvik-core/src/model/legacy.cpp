/*
 * Rebuilds a document's layers so that each holds exactly one object or is a non-empty group.
 * Empty layers are dropped, and the objects of other layers move into layers of their own, in the
 * same order.
 */
#include "zarvik-core/model/legacy.h"

#include <limits>

namespace model {
namespace {

bool is_regular(const Layer& layer) {
  return layer.objects.size() == 1 || (layer.is_group && !layer.objects.empty());
}

}  // namespace

// Counts the ids needed before changing anything, so a failure leaves the document as it was.
kv::Status make_layers_regular(Document& doc) {
  std::uint64_t new_layers = 0;
  bool all_regular = true;
  for (const auto& layer : doc.layers) {
    if (!is_regular(layer)) all_regular = false;
    if (!layer.is_group && layer.objects.size() >= 2) new_layers += layer.objects.size();
  }
  if (all_regular) return {};
  // Ids must never wrap around to ones already handed out.
  if (new_layers > std::numeric_limits<std::uint64_t>::max() - doc.next_id)
    return kv::fail("next_id " + std::to_string(doc.next_id) + " leaves too few identifiers for " +
                    std::to_string(new_layers) + " new layers");

  std::vector<Layer> rebuilt;
  rebuilt.reserve(doc.layers.size() + new_layers);
  for (auto& layer : doc.layers) {
    if (layer.objects.empty()) continue;
    if (is_regular(layer)) {
      rebuilt.push_back(std::move(layer));
      continue;
    }
    // Each new layer takes its name from the object, but visibility and lock from the old layer,
    // so hidden objects stay hidden.
    for (auto& object : layer.objects) {
      Layer split;
      split.id = doc.next_id++;
      split.name = object.name;
      split.visible = layer.visible;
      split.locked = layer.locked;
      split.objects.push_back(std::move(object));
      rebuilt.push_back(std::move(split));
    }
  }
  doc.layers = std::move(rebuilt);
  return {};
}

}  // namespace model
