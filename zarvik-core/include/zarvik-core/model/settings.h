#pragma once
// View, document and registration-mark settings of a project. Choices stay
// strings so that a value outside its set can be read and then corrected.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>


namespace model {

// A point kept as a bare [x, y] array, never as an object.
using Pair = std::array<double, 2>;

namespace guide {

struct Horizontal {
  double pos = 0.0;
  bool operator==(const Horizontal&) const = default;
};
struct Vertical {
  double pos = 0.0;
  bool operator==(const Vertical&) const = default;
};
struct Line {
  Pair a{}, b{};
  bool operator==(const Line&) const = default;
};
}  // namespace guide

struct Guide {
  using Horizontal = guide::Horizontal;
  using Vertical = guide::Vertical;
  using Line = guide::Line;

  std::variant<Horizontal, Vertical, Line> value;
  bool operator==(const Guide&) const = default;
};

inline std::string default_grid_style() { return "lines"; }
inline std::string default_unit() { return "in"; }
inline std::string default_mark_shape() { return "l20"; }
inline std::string default_mark_origin() { return "bottom_right"; }
inline std::string default_mark_placement() { return "objects"; }
inline std::string default_fsize_source() { return "mark_rect"; }
inline std::string default_marker_orient() { return "f180"; }

struct ViewSettings {
  bool show_grid = false;
  bool snap_to_grid = false;
  bool snap_to_guides = false;
  bool snap_to_centers = true;
  bool show_3d = false;
  double cam_tilt = 0.0;  // degrees
  double cam_turn = 0.0;
  std::optional<Pair> cam_pivot;
  std::string grid_style = default_grid_style();
  double grid_factor = 1.0;
  std::vector<Guide> guides;
  bool operator==(const ViewSettings&) const = default;

  static ViewSettings defaults() { return {}; }
  void normalize();
};

struct RegMarkSettings {
  bool enabled = false;
  std::string shape = default_mark_shape();
  double offset = 10.0;    // mm
  double thickness = 1.0;  // mm
  std::string origin = default_mark_origin();
  std::string placement = default_mark_placement();
  bool swap_dims = false;
  std::string fsize_source = default_fsize_source();
  std::string marker_orient = default_marker_orient();
  bool operator==(const RegMarkSettings&) const = default;

  static RegMarkSettings defaults() { return {}; }
  void normalize();
};

struct DocSettings {
  std::string unit = default_unit();
  RegMarkSettings reg_marks;
  bool show_margins = true;
  bool operator==(const DocSettings&) const = default;

  static DocSettings defaults() { return {}; }
  // Ends with the marks' own corrections.
  void normalize();
};

}  // namespace model
