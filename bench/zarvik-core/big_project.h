#pragma once
// A traced-artwork sized project for the benchmarks: by default 1M anchors
// in 1000 closed path objects, half of the anchors with a handle.
#include <cmath>
#include <string>

#include "zarvik-core/model/project.h"

inline model::Project big_project(int objects = 1000, int anchors_each = 1000) {
  model::Document doc;
  doc.width = 1000;
  doc.height = 800;
  doc.background = model::kWhite;
  doc.next_id = 1;
  for (int o = 0; o < objects; ++o) {
    model::SubPath sub;
    sub.closed = true;
    for (int a = 0; a < anchors_each; ++a) {
      double t = (o * anchors_each + a) * 0.001;
      model::Anchor anchor;
      anchor.point = {500 + 300 * std::cos(t) + o * 0.01, 400 + 300 * std::sin(t)};
      if (a % 2 == 0) anchor.handle_out = model::Point{anchor.point.x + 1.5, anchor.point.y - 0.25};
      sub.anchors.push_back(anchor);
    }
    model::Object object;
    object.id = doc.next_id++;
    object.name = "trace " + std::to_string(o);
    object.geometry.value = model::VectorPath{{std::move(sub)}};
    model::Layer::from_object(doc, std::move(object));
  }
  return model::Project::from_document(std::move(doc));
}
