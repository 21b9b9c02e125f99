/*
 * Gives the option enums their text form, such as the corner names that marks::to_json writes.
 */
#include "zarvik-plot/options.h"

namespace zarvik_plot {

// Anything but mm reads as inch; a third unit would need a switch, as would a new value in the
// other two-way functions here.
std::string_view word(Units v) { return v == Units::mm ? "mm" : "inch"; }

std::string_view word(Dialect v) { return v == Dialect::generic ? "generic" : "skycut"; }

std::string_view word(Rotate v) {
  switch (v) {
    case Rotate::none: return "none";
    case Rotate::cw90: return "cw90";
    case Rotate::cw180: return "cw180";
    case Rotate::cw270: return "cw270";
  }
  // Reached only by a value outside the enum, which then reads as no rotation.
  return "none";
}

std::string_view word(CutMode v) {
  switch (v) {
    case CutMode::artboard: return "artboard";
    case CutMode::knifepoint: return "knifepoint";
    case CutMode::center: return "center";
  }
  return "artboard";
}

std::string_view word(EndAction v) {
  switch (v) {
    case EndAction::return_home: return "return_home";
    case EndAction::stay: return "stay";
    case EndAction::advance: return "advance";
  }
  return "return_home";
}

std::string_view word(MarkShape v) { return v == MarkShape::L20 ? "L20" : "L9"; }

std::string_view word(MarkPlacement v) { return v == MarkPlacement::objects ? "objects" : "page"; }

std::string_view word(FsizeSource v) {
  return v == FsizeSource::mark_rect ? "mark_rect" : "design_box";
}

std::string_view word(MarkerOrient v) {
  static constexpr std::string_view words[] = {"r0", "r90", "r180", "r270",
                                               "f0", "f90", "f180", "f270"};
  // The enum value is the index, so the words must keep the enum's order, and v must be one of its
  // values: there is no fallback as in the switches.
  return words[static_cast<int>(v)];
}

std::string_view word(MarkCorner v) {
  static constexpr std::string_view words[] = {"top_left", "top_right", "bottom_left",
                                               "bottom_right"};
  return words[static_cast<int>(v)];
}

}  // namespace zarvik_plot
