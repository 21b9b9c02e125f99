#pragma once
// Paint of an object: fill, stroke and the variable stroke width profile.
#include <cstdint>
#include <optional>
#include <vector>

#include "zarvik-core/model/geometry.h"

namespace model {

enum class StrokeCap { Butt, Round, Square };
enum class StrokeJoin { Miter, Round, Bevel };
enum class StrokeAlign { Center, Inside, Outside };

struct Fill {
  Color color;
  bool operator==(const Fill&) const = default;
};

struct Stroke {
  Color color;
  double width = 0.0;
  StrokeCap cap = StrokeCap::Butt;
  StrokeJoin join = StrokeJoin::Miter;
  std::vector<double> dash;  // empty: a solid line
  StrokeAlign align = StrokeAlign::Center;
  bool operator==(const Stroke&) const = default;
};

struct Style {
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
  bool operator==(const Style&) const = default;
};

struct WidthStop {
  std::uint64_t subpath = 0;
  double t = 0.0;
  double width = 0.0;  // full width, half on each side
  bool operator==(const WidthStop&) const = default;
};

struct StrokeProfile {
  std::vector<WidthStop> stops;
  bool operator==(const StrokeProfile&) const = default;
};

}  // namespace model
