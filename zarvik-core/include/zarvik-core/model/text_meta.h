/*
 * Plain values that describe how a text is set. TextMeta carries the content and type settings,
 * and holds one TextLayout and one TextDistort, each a variant whose active struct is the choice
 * made. Nothing here lays out or checks: strings and numbers are kept as given, and equality
 * compares them member by member.
 */
#pragma once
// Settings a text object was set with, so that it can be set again.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace model {

namespace text_layout {

struct Straight {
  bool operator==(const Straight&) const = default;
};
struct Arc {
  double radius = 0.0;
  double sweep_deg = 0.0;
  std::string align;
  bool flip = false;
  double offset = 0.0;
  bool operator==(const Arc&) const = default;
};
struct Path {
  std::string d;  // SVG path data, checked only when laid out
  std::string align;
  bool flip = false;
  double offset = 0.0;
  bool operator==(const Path&) const = default;
};
}  // namespace text_layout

struct TextLayout {
  using Straight = text_layout::Straight;
  using Arc = text_layout::Arc;
  using Path = text_layout::Path;

  std::variant<Straight, Arc, Path> value;
  bool operator==(const TextLayout&) const = default;
};

enum class WarpStyle {
  Arc, ArcLower, ArcUpper, Arch, Bulge, ShellLower, ShellUpper, Flag,
  Wave, Fish, Rise, Fisheye, Inflate, Squeeze, Twist,
};

namespace text_distort {

struct None {
  bool operator==(const None&) const = default;
};
struct Warp {
  WarpStyle style = WarpStyle::Arc;
  double bend = 0.0;  // percent
  double horizontal = 0.0;
  double vertical = 0.0;
  bool operator==(const Warp&) const = default;
};
struct Shape {
  std::string d;
  double margin = 0.0;  // percent
  bool operator==(const Shape&) const = default;
};
}  // namespace text_distort

struct TextDistort {
  using None = text_distort::None;
  using Warp = text_distort::Warp;
  using Shape = text_distort::Shape;

  // Starts as None. A Warp with all its amounts at zero is still a Warp and compares unequal to
  // None.
  std::variant<None, Warp, Shape> value;
  bool operator==(const TextDistort&) const = default;
};

inline std::string default_text_align() { return "left"; }

struct TextMeta {
  std::string content;
  std::string family;
  double size = 0.0;
  std::uint16_t weight = 400;
  bool italic = false;
  // At size 20, a tracking of 50 stands for 50 / 1000 x 20 = 1.
  double tracking = 0.0;  // thousandths of `size`
  std::vector<double> kerning;
  // At size 10, none stands for 12; that follows a later change of size, while a set value stays.
  std::optional<double> leading;  // none: 1.2 x size
  std::string align = default_text_align();
  TextLayout layout;
  double width = 100.0;  // percent
  double slant = 0.0;    // degrees
  TextDistort distort;
  bool operator==(const TextMeta&) const = default;
};

}  // namespace model
