/*
 * Builds squares, wraps them in a one-layer document and turns that into the project text the plot
 * commands take.
 */
#pragma once
// Small documents for the job tests, built in code.
#include <string>

#include "zarvik-core/model/project.h"

namespace plot_fixtures {

// Four corner anchors without handles give straight sides; the closed flag adds the last side, so
// the first corner is not repeated.
inline model::Object square(std::uint64_t id, double x, double y, double side) {
  model::Object o;
  o.id = id;
  o.name = "Square " + std::to_string(id);
  model::SubPath sp;
  for (auto [px, py] : {std::pair{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}})
    sp.anchors.push_back({{px, py}, std::nullopt, std::nullopt});
  sp.closed = true;
  o.geometry.value = model::VectorPath{{sp}};
  return o;
}

inline model::Document doc_with(std::vector<model::Object> objects, double w = 1000,
                                double h = 800) {
  model::Document d;
  d.width = w;
  d.height = h;
  model::Layer layer;
  // Objects need ids other than the layer's 100 and below next_id, 200; the tests use 1 and 2.
  layer.id = 100;
  layer.objects = std::move(objects);
  d.layers.push_back(std::move(layer));
  d.next_id = 200;
  return d;
}

inline std::string project_text(model::Document d) {
  return model::Project::from_document(std::move(d)).to_json_compact().value();
}

}  // namespace plot_fixtures
