/*
 * Builds documents in memory: page gives an empty white sheet whose ids start at 1, rect an object
 * placed by its transform, and add numbers an object and puts it into the document.
 */
#pragma once
// Small documents the writer tests share.
#include <cstdint>

#include "zarvik-core/model/project.h"

namespace io_fixture {

inline std::uint64_t add(model::Document& doc, model::Object o) {
  o.id = doc.next_id++;
  const std::uint64_t id = o.id;
  model::Layer::from_object(doc, std::move(o));
  return id;
}

inline model::Object rect(double x, double y, double w, double h) {
  model::Object o;
  o.geometry.value = model::Primitive{model::Primitive::Rect{w, h}};
  o.transform = {1, 0, 0, 1, x, y};
  return o;
}

inline model::Document page(double w, double h) {
  model::Document doc;
  doc.width = w;
  doc.height = h;
  doc.background = model::kWhite;
  doc.next_id = 1;
  return doc;
}

}  // namespace io_fixture
