#pragma once
// The SVG writer: the artboard (or a selection document) as SVG text, and
// a square region of it for the favicon set.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/model/project.h"

namespace exports {

enum class SvgUnit { None, In, Mm };

struct SvgWriteOptions {
  double dpi = 96.0;
  SvgUnit unit = SvgUnit::None;
  bool background = true;
};

std::string write_svg(const model::Document& doc, const SvgWriteOptions& options);

// toSvg: the selection document of `ids`, or the whole artboard.
std::string to_svg(const model::Document& doc, const std::vector<std::uint64_t>& ids);

// A size x size picture of the region at (x, y); listed objects only, or
// all when the list is empty.
std::string to_svg_region(const model::Document& doc, const std::vector<std::uint64_t>& ids, double x, double y,
                          double size);

}  // namespace exports
