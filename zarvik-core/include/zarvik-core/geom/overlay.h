#pragma once
// The polygon overlay: non-zero (or positive) union of contour sets, outline
// offset with round, miter and bevel joins, and the clip of polylines to
// shapes. Coordinates are placed on an integer grid fitted to the input's
// extent (1e-4 units while the extent allows it), so every decision is exact
// integer arithmetic and the native build and the engine agree bit for bit.
// Plain point lists only; no document types.
#include <cstdint>
#include <vector>

namespace overlay {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A closed ring, stored without repeating its first point.
using Ring = std::vector<Point>;
using Polyline = std::vector<Point>;

// An outer ring (signed area > 0, counter-clockwise with y up) and the holes
// inside it (area < 0).
struct Shape {
  Ring outer;
  std::vector<Ring> holes;
};

enum class FillRule {
  NonZero,   // inside where the winding sum is not zero
  Positive,  // inside where the winding sum is above zero
};

enum class JoinKind { Round, Miter, Bevel };

// Signed area, 1/2 sum(x_i y_(i+1) - x_(i+1) y_i), closing edge included.
double ring_area(const Ring& ring);

// The finest grid step used; coarser steps (doubling) are taken when the
// extent would not fit 31-bit integers.
inline constexpr double grid_step = 1e-4;

// The union of rings of any orientation, self-crossing allowed: outers first
// in sweep order, each followed by its holes. Rings holding a coordinate that
// is not finite are left out.
std::vector<Shape> union_rings(const std::vector<Ring>& rings, FillRule rule = FillRule::NonZero);

// Every ring of every shape (outers and holes, as oriented) in one union.
std::vector<Shape> union_shapes(const std::vector<Shape>& shapes, FillRule rule = FillRule::NonZero);

// The area of `a` outside `b`, and the area both cover. Each operand is
// first made one non-zero union, so its own overlaps and orientation do not
// count; the result is read by the positive rule (the subtrahend reversed,
// or both operands over one reversed ring around them).
std::vector<Shape> difference(const std::vector<Shape>& a, const std::vector<Shape>& b);
std::vector<Shape> intersection(const std::vector<Shape>& a, const std::vector<Shape>& b);

// Moves the boundaries of the shapes by delta away from the filled area
// (delta > 0 grows outers and shrinks holes). `value` is the round join's
// angle step (kept within pi/100..pi/4) or the miter join's limit angle (kept
// within pi/100..0.99 pi): a corner whose interior angle is below the limit is
// cut flat. Outers must have area > 0 and holes area <= 0, as union gives.
std::vector<Shape> offset_shapes(const std::vector<Shape>& shapes, double delta, JoinKind join,
                                 double value);

// The parts of the polylines that lie inside the shapes (non-zero rule), in
// input order, each part in the direction of travel.
std::vector<Polyline> clip_polylines(const std::vector<Polyline>& lines,
                                     const std::vector<Shape>& shapes);

}  // namespace overlay
