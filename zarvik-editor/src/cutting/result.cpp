/*
 * Puts a newly made object into the document in place of its sources. What it takes from them,
 * paint or stacking position, is read while they still exist, so their removal must come
 * afterwards.
 */
#include "result.h"

#include <algorithm>

#include "../edit/document_ops.h"
#include "zarvik-editor/edit/objects.h"

namespace cutting {

std::uint64_t replace_by_result(model::Document& doc, std::string name, model::VectorPath path,
                                const model::Object& paint_from, const std::vector<std::uint64_t>& sources) {
  model::Object o = edit::new_object(doc, std::move(name), "", model::Geometry{std::move(path)});
  // Copied before the removals, because paint_from may refer to one of the sources inside doc.
  o.style.fill = paint_from.style.fill;
  o.style.stroke = paint_from.style.stroke;
  o.origin = paint_from.origin;
  for (std::uint64_t id : sources) edit::remove_object(doc, id);
  return edit::add_on_top(doc, std::move(o));
}

std::uint64_t place_below_lowest(model::Document& doc, model::Object made, const std::vector<std::uint64_t>& stack,
                                 bool keep) {
  // Read first, since made is moved from below.
  const std::uint64_t id = made.id;
  const edit::Place at = *edit::locate(doc, stack.front());
  model::Layer& layer = doc.layers[at.layer];
  // Inserting at the found index pushes the lowest object up by one, so the new one ends directly
  // beneath it.
  if (layer.is_group)
    layer.objects.insert(layer.objects.begin() + static_cast<std::ptrdiff_t>(at.index), std::move(made));
  else
    edit::insert_own_layer(doc, at.layer, std::move(made));
  if (!keep)
    for (std::uint64_t s : stack) edit::remove_object(doc, s);
  return id;
}

std::vector<std::uint64_t> existing_once(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids)
    if (edit::find_object(doc, id) && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  return out;
}

}  // namespace cutting
