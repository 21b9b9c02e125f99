#pragma once
// The project shapes the reading figures are taken on: path-heavy (few
// objects, many anchors, written pretty as saved) and object-heavy (many
// small objects, written compact).
#include <cmath>
#include <string>

#include "big_project.h"
#include "zarvik-core/model/project.h"

inline std::string path_heavy_text(int objects, int anchors_each) {
  return big_project(objects, anchors_each).to_json_pretty().value();
}

inline std::string object_heavy_text(int count) {
  model::Document doc;
  doc.width = 2400;
  doc.height = 2400;
  doc.background = model::kWhite;
  doc.next_id = 1;
  for (int i = 0; i < count; ++i) {
    model::Object object;
    object.id = doc.next_id++;
    object.name = "part " + std::to_string(i);
    object.transform = {1, 0, 0, 1, (i % 150) * 16.0, (i / 150) * 16.0};
    object.geometry.value = model::Primitive{model::Primitive::Rect{12, 9}};
    object.style.fill = model::Fill{{static_cast<std::uint8_t>(i % 255), 80, 160, 255}};
    if (i % 3 == 0) object.style.stroke = model::Stroke{{0, 0, 0, 255}, 0.5};
    model::Layer::from_object(doc, std::move(object));
  }
  return model::Project::from_document(std::move(doc)).to_json_compact().value();
}
