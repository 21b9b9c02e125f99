#pragma once
// An engine with path objects made from path data, for the cutting suites.
#include <string>
#include <string_view>

#include "zarvik-core/geom/path.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/editor/editor.h"

namespace cutting_tests {

struct Fixture {
  editor::Editor ed{500, 500};
  model::Document& doc = ed.document_mut();
  std::uint64_t path(std::string_view d) {
    auto id = edit::create_path(doc);
    edit::set_path(doc, id, *edit::read_path_data(d));
    return id;
  }
  const model::VectorPath& vp(std::uint64_t id) { return std::get<model::VectorPath>(ed.find(id)->geometry.value); }
  std::string d(std::uint64_t id) { return path::to_svg_data(vp(id)); }
};

}  // namespace cutting_tests
