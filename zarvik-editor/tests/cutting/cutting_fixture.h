/*
 * Builds path objects in a fresh editor and reads them back by id, so that a test can state shapes
 * as path data and compare results the same way.
 */
#pragma once
// An engine with path objects made from path data, for the cutting suites.
#include <string>
#include <string_view>

#include <cmath>

#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/edit/styles.h"
#include "zarvik-editor/editor/editor.h"

namespace cutting_tests {

// The reference to the document is bound from the editor, so the editor must stay declared first.
// A copy would still refer to the first fixture's document.
struct Fixture {
  editor::Editor ed{500, 500};
  model::Document& doc = ed.document_mut();
  std::uint64_t path(std::string_view d) {
    auto id = edit::create_path(doc);
    // The parse result is used unchecked, so the data must be valid.
    edit::set_path(doc, id, *edit::read_path_data(d));
    return id;
  }
  // A path filled with `color` and no stroke.
  std::uint64_t filled(std::string_view d, std::string_view color) {
    auto id = path(d);
    edit::set_fill(doc, id, color);
    obj(id).style.stroke.reset();
    return id;
  }
  // Throws for primitives and needs an existing id; convert a rectangle or ellipse before calling
  // it.
  const model::VectorPath& vp(std::uint64_t id) { return std::get<model::VectorPath>(ed.find(id)->geometry.value); }
  std::string d(std::uint64_t id) { return path::to_svg_data(vp(id)); }
  // The area the object's world path encloses.
  double area(std::uint64_t id) { return std::fabs(curve::signed_area(object_paths::world_path(*ed.find(id)))); }
  // Gives direct write access, past the edit functions. The id must exist, and the reference
  // should be fetched again after objects are added or removed.
  model::Object& obj(std::uint64_t id) { return doc.layers[layer_index(id)].objects[object_index(id)]; }
  model::Layer& layer_of(std::uint64_t id) { return doc.layers[layer_index(id)]; }
  std::size_t layer_index(std::uint64_t id) const {
    for (std::size_t i = 0; i < doc.layers.size(); ++i)
      for (const auto& o : doc.layers[i].objects)
        if (o.id == id) return i;
    return doc.layers.size();
  }
  std::size_t object_index(std::uint64_t id) const {
    for (const auto& layer : doc.layers)
      for (std::size_t i = 0; i < layer.objects.size(); ++i)
        if (layer.objects[i].id == id) return i;
    return 0;
  }
};

}  // namespace cutting_tests
