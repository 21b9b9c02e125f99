#pragma once
// Job settings sent by the front end with every plotting command, and the
// registration-mark settings of print-and-cut. Reading tests JSON kinds only:
// nothing is clamped here, each stage limits what it uses.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik_plot {

enum class Units { mm, inch };
enum class Dialect { generic, skycut };
enum class Rotate { none, cw90, cw180, cw270 };
enum class CutMode { artboard, knifepoint, center };
enum class EndAction { return_home, stay, advance };

enum class MarkShape { L20, L9 };
enum class MarkPlacement { objects, page };
enum class FsizeSource { mark_rect, design_box };
// The order is relied on: the first four and the last four form two groups.
enum class MarkerOrient { r0, r90, r180, r270, f0, f90, f180, f270 };
enum class MarkCorner { top_left, top_right, bottom_left, bottom_right };

// The one written form of each value ("mm" / "inch" for units).
std::string_view word(Units v);
std::string_view word(Dialect v);
std::string_view word(Rotate v);
std::string_view word(CutMode v);
std::string_view word(EndAction v);
std::string_view word(MarkShape v);
std::string_view word(MarkPlacement v);
std::string_view word(FsizeSource v);
std::string_view word(MarkerOrient v);
std::string_view word(MarkCorner v);

struct RegMarkOptions {
  bool enabled = false;
  MarkShape shape = MarkShape::L20;
  double offset = 10.0;     // mm between the marks and what they frame
  double thickness = 1.0;   // mm
  MarkCorner origin = MarkCorner::bottom_right;
  MarkPlacement placement = MarkPlacement::objects;
  bool swap_dims = false;
  FsizeSource fsize_source = FsizeSource::mark_rect;
  MarkerOrient marker_orient = MarkerOrient::f180;

  bool operator==(const RegMarkOptions&) const = default;
};

struct ToolOffset {
  std::string label;
  std::optional<std::string> color;
  std::array<double, 2> offset = {0.0, 0.0};  // x, y

  bool operator==(const ToolOffset&) const = default;
};

struct ArtboardSize {
  double width = 0.0;
  double height = 0.0;

  bool operator==(const ArtboardSize&) const = default;
};

// Fields in declaration order, which is also the element order of the array
// form. The defaults here are the defaults of every command.
struct PlotOptions {
  Units units = Units::mm;
  std::optional<std::string> profile_id;
  Dialect dialect = Dialect::generic;
  RegMarkOptions reg_marks;
  Rotate rotate = Rotate::none;
  CutMode cut_mode = CutMode::artboard;
  double blade_offset = 0.0;
  double overcut = 0.0;
  double scale = 1.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  bool flip_y = true;
  bool flip_x = false;
  double feed_rate = 1500.0;
  double travel_rate = 3000.0;
  bool use_z_axis = true;
  double pen_up_z = 5.0;
  double pen_down_z = 0.0;
  std::string pen_up_command = "M5";
  std::string pen_down_command = "M3";
  double tolerance = 0.1;
  bool optimize_order = true;
  std::optional<double> force;
  std::optional<double> speed;
  std::optional<double> draw_force;
  std::optional<double> draw_speed;
  std::optional<std::uint8_t> cut_head;
  std::optional<std::uint8_t> draw_head;
  EndAction end_action = EndAction::return_home;
  bool prompt_tool_change = false;
  std::optional<double> up_speed;
  std::uint32_t passes = 1;
  std::vector<ToolOffset> tool_offsets;
  // Never read from JSON: set only on the print-and-cut copy of the options
  // (document units), for marks placed on the printed page.
  std::optional<ArtboardSize> artboard_size;

  // `default` is a keyword, hence the plural.
  static PlotOptions defaults() { return PlotOptions{}; }

  bool operator==(const PlotOptions&) const = default;
};

}  // namespace zarvik_plot
