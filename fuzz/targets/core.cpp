// The readers of zarvik-core: project files, SVG path data, SVG documents.
#include "../targets.h"
#include "zarvik-core/model/project.h"
#include "zarvik-core/svg/svg.h"
#include "zarvik-core/svg/svgpath.h"

namespace fuzz {

int project(const std::uint8_t* data, std::size_t size) {
  auto read = model::Project::from_json(text_of(data, size));
  if (!read) return 0;
  // Whatever was read is written so that it reads back.
  auto text = read->to_json_compact();
  if (!text || !model::Project::from_json(*text)) __builtin_trap();
  return 0;
}

int svg_path(const std::uint8_t* data, std::size_t size) {
  auto path = svgpath::parse(text_of(data, size));
  if (!path) return 0;
  if (!svgpath::parse(svgpath::write(*path))) __builtin_trap();
  return 0;
}

int svg_import(const std::uint8_t* data, std::size_t size) {
  (void)svg::import_svg(text_of(data, size));
  return 0;
}

}  // namespace fuzz
