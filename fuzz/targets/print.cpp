// The arguments of the print commands, decoded as their commands decode
// them and used in what printing computes without a printer: the page
// layout on a paper, the registration marks of the project and their bars
// on a small raster.
#include <map>

#include "../targets.h"
#include "app/commands/args.h"
#include "app/print/print.h"
#include "app/print/print_json.h"
#include "zarvik-plot/options_json.h"

namespace fuzz {

int print_args(const std::uint8_t* data, std::size_t size) {
  command::Payload payload;
  payload.json = std::string(text_of(data, size));
  args::Decoder d("fuzz", payload);
  const auto orientation = d.optional<print::Orientation>("orientation");
  const auto scaling = d.optional<print::PrintScaling>("scaling");
  const auto width = d.required<double>("artWidthMm");
  const auto height = d.required<double>("artHeightMm");
  const auto content = d.optional<print::RectMm>("content");
  (void)d.byte_list("png");
  (void)d.optional<std::uint32_t>("copies");
  (void)d.optional<std::map<std::string, std::string>>("options");
  const auto doc_json = d.optional<std::string>("docJson");
  const auto marks = d.optional<zarvik_plot::RegMarkOptions>("regMarks");
  const auto render_scale = d.optional<double>("renderScale");
  if (orientation && scaling && width && height && content) {
    const print::Paper a4 = print::paper_from_margins("A4", 210, 297, 5, 5, 5, 5);
    (void)print::layout_page(a4, orientation->value_or(print::Orientation{}), scaling->value_or(print::PrintScaling{}),
                             *width, *height, *content);
  }
  if (doc_json && *doc_json && marks && *marks && render_scale) {
    auto geometry = print::mark_geometry(**doc_json, **marks);
    if (geometry) {
      std::vector<std::uint8_t> raster(64 * 64 * 4, 255);
      print::paint_mark_legs(raster, 64, 64, geometry->legs, render_scale->value_or(1.0), geometry->thickness_px / 2);
    }
  }
  return 0;
}

}  // namespace fuzz
