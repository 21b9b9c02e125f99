// Machine-profile texts, and plot options read and used for jobs on a small
// project.
#include "../targets.h"
#include "plot_fixtures.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/project.h"
#include "zarvik-plot/options_json.h"
#include "zarvik-plot/plot.h"
#include "zarvik-plot/profile.h"

namespace fuzz {
namespace {

// Two squares and an open curve on one artboard.
const std::string& small_project() {
  // Built on the first call and kept for the whole run, so each later input pays only for its own
  // options, and all three generators in plot_job read the same text.
  static const std::string text = [] {
    model::Object curve;
    curve.id = 4;
    model::SubPath open;
    // Only this anchor carries a handle, at (60, 280); the one at (100, 250) has none, so the
    // single handle bends the segment.
    open.anchors.push_back({{10, 200}, std::nullopt, model::Point{60, 280}});
    open.anchors.push_back({{100, 250}, std::nullopt, std::nullopt});
    curve.geometry.value = model::VectorPath{{open}};
    return plot_fixtures::project_text(plot_fixtures::doc_with(
        {plot_fixtures::square(2, 20, 20, 50), plot_fixtures::square(3, 200, 20, 50), curve}, 400, 300));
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
  // Text that doesn't decode ends here with 0, not -1, so libFuzzer may still keep it in the
  // corpus and mutate it further.
  if (!options) return 0;
  (void)plot::generate_job(small_project(), *options, std::nullopt);
  (void)plot::generate_gcode(small_project(), *options, std::nullopt);
  (void)plot::registration_marks(small_project(), options->reg_marks, options->flip_x);
  return 0;
}

}  // namespace fuzz
