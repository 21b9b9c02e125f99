#pragma once
// What registration marks frame: the artwork's bounds on the artboard.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/project.h"
#include "zarvik-plot/options.h"

namespace marks {

// Exact curve bounds of every visible object on a visible layer, in
// document pixels; locked state and plot roles play no part. An object
// without segments adds nothing. None when nothing is visible.
std::optional<curve::Rect> content_bounds(const model::Document& doc);

inline constexpr double kPxPerMm = 3.7795275590551185;

struct RegMark {
  zarvik_plot::MarkCorner corner = zarvik_plot::MarkCorner::top_left;
  std::array<curve::Point, 3> points{};  // the middle one is the corner of the L
};

struct MarkRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct RegMarkResult {
  std::vector<RegMark> marks;  // top_left, top_right, bottom_left, bottom_right
  MarkRect rect;
  double thickness = 0;
  curve::Point origin;
  zarvik_plot::MarkCorner origin_corner = zarvik_plot::MarkCorner::top_left;
};

// No units of its own: all lengths in the caller's.
RegMarkResult corner_marks(curve::Point p0, curve::Point p1, double arm, double outset,
                           double thickness, zarvik_plot::MarkCorner corner);
zarvik_plot::MarkCorner origin_corner(zarvik_plot::MarkerOrient orient, bool flip_x);
// Document pixels. None only for object placement without content.
std::optional<RegMarkResult> registration_marks(const std::optional<curve::Rect>& content,
                                                double page_width, double page_height,
                                                const zarvik_plot::RegMarkOptions& options,
                                                bool flip_x);
std::string to_json(const RegMarkResult& result);

}  // namespace marks
