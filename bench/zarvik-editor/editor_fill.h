#pragma once
// The editor benchmarks' document: a grid of filled rectangles and stroked
// ellipses, each on its own layer, optionally with a 7 MB embedded image.
#include <string>

#include "zarvik-editor/editor/editor.h"

inline void fill_editor(editor::Editor& ed, int count, bool with_image) {
  auto& doc = ed.document_mut();
  for (int i = 0; i < count; ++i) {
    model::Object o;
    double x = (i % 50) * 20.0, y = (i / 50) * 20.0;
    o.transform = {1, 0, 0, 1, x, y};
    if (i % 2 == 0) {
      o.geometry.value = model::Primitive{model::Primitive::Rect{15, 10}};
      o.style.fill = model::Fill{{200, 10, 10, 255}};
    } else {
      o.geometry.value = model::Primitive{model::Primitive::Ellipse{7, 5}};
      o.style.stroke = model::Stroke{{0, 0, 0, 255}, 1.5};
    }
    o.id = doc.next_id++;
    model::Layer::from_object(doc, std::move(o));
  }
  if (with_image) {
    model::Object img;
    img.geometry.value = model::Primitive{model::Primitive::Rect{100, 100}};
    img.image = model::ImageRef{"data:image/png;base64," + std::string(7'000'000, 'A'), 100, 100};
    img.id = doc.next_id++;
    model::Layer::from_object(doc, std::move(img));
  }
}
