// Machine-profile texts, and plot options read and used for jobs on a small
// project.
#include "../targets.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/project.h"
#include "zarvik-plot/options_json.h"
#include "zarvik-plot/plot.h"
#include "zarvik-plot/profile.h"

namespace fuzz {
namespace {

// Two squares, one of them stroked and filled, and an open curve.
const std::string& small_project() {
  static const std::string text = [] {
    model::Document doc;
    doc.width = 400;
    doc.height = 300;
    model::Layer layer;
    layer.id = 1;
    std::uint64_t id = 2;
    for (double x : {20.0, 200.0}) {
      model::Object o;
      o.id = id++;
      model::SubPath sp;
      for (auto [px, py] : {std::pair{x, 20.0}, {x + 50, 20.0}, {x + 50, 70.0}, {x, 70.0}})
        sp.anchors.push_back({{px, py}, std::nullopt, std::nullopt});
      sp.closed = true;
      o.geometry.value = model::VectorPath{{sp}};
      layer.objects.push_back(std::move(o));
    }
    model::Object curve;
    curve.id = id++;
    model::SubPath open;
    open.anchors.push_back({{10, 200}, std::nullopt, model::Point{60, 280}});
    open.anchors.push_back({{100, 250}, std::nullopt, std::nullopt});
    curve.geometry.value = model::VectorPath{{open}};
    layer.objects.push_back(std::move(curve));
    doc.layers.push_back(std::move(layer));
    doc.next_id = id;
    return model::Project::from_document(std::move(doc)).to_json_compact().value();
  }();
  return text;
}

}  // namespace

int machine_profile(const std::uint8_t* data, std::size_t size) {
  (void)profile::read_profile(text_of(data, size));
  return 0;
}

int plot_job(const std::uint8_t* data, std::size_t size) {
  auto options = json::from_json<zarvik_plot::PlotOptions>(text_of(data, size));
  if (!options) return 0;
  (void)plot::generate_job(small_project(), *options, std::nullopt);
  (void)plot::generate_gcode(small_project(), *options, std::nullopt);
  (void)plot::registration_marks(small_project(), options->reg_marks, options->flip_x);
  return 0;
}

}  // namespace fuzz
