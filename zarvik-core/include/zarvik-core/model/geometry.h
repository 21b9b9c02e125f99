#pragma once
// Shape records of an object: a parametric primitive or a free-form path, in
// the object's own coordinates (CSS pixels). Colours live here too, since
// every paint of the project is one.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace model {

struct Point {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Point&) const = default;
};

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{255, 255, 255, 255};

// Handles are absolute positions in the same space as `point`.
struct Anchor {
  Point point;
  std::optional<Point> handle_in;
  std::optional<Point> handle_out;
  bool operator==(const Anchor&) const = default;
};

struct SubPath {
  std::vector<Anchor> anchors;
  bool closed = false;
  bool operator==(const SubPath&) const = default;
};

struct VectorPath {
  std::vector<SubPath> subpaths;
  bool operator==(const VectorPath&) const = default;
};

// The variants keep the file's declaration order: a variant's index is the
// number the "kind" tag may also be given as.
namespace primitive {

struct Rect {
  double width = 0.0, height = 0.0;
  bool operator==(const Rect&) const = default;
};
struct RoundedRect {
  double width = 0.0, height = 0.0, radius = 0.0;
  bool operator==(const RoundedRect&) const = default;
};
struct Ellipse {
  double rx = 0.0, ry = 0.0;
  bool operator==(const Ellipse&) const = default;
};
struct Line {
  Point start, end;
  bool operator==(const Line&) const = default;
};
struct Polygon {
  std::uint32_t sides = 0;
  double radius = 0.0;
  bool operator==(const Polygon&) const = default;
};
struct Star {
  std::uint32_t points = 0;
  double outer = 0.0, inner = 0.0;
  bool operator==(const Star&) const = default;
};
struct Arrow {
  double length = 0.0, shaft_width = 0.0, head_length = 0.0, head_width = 0.0, head_angle = 0.0;
  bool operator==(const Arrow&) const = default;
};
}  // namespace primitive

struct Primitive {
  using Rect = primitive::Rect;
  using RoundedRect = primitive::RoundedRect;
  using Ellipse = primitive::Ellipse;
  using Line = primitive::Line;
  using Polygon = primitive::Polygon;
  using Star = primitive::Star;
  using Arrow = primitive::Arrow;

  std::variant<Rect, RoundedRect, Ellipse, Line, Polygon, Star, Arrow> value;
  bool operator==(const Primitive&) const = default;
};

struct Geometry {
  std::variant<Primitive, VectorPath> value;
  bool operator==(const Geometry&) const = default;
};

}  // namespace model
