#pragma once
// Where DXF entities lie: the plane a 2-D entity is drawn in (its object
// coordinate system, from its extrusion direction) seen from above, and the
// arcs of polyline segments with a bulge as cubic curves.
#include <optional>
#include <utility>
#include <vector>

#include "zarvik-editor/io/dxf.h"

namespace imports {

using DxfPoint = std::pair<double, double>;

// x' = a x + c y + e, y' = b x + d y + f
struct DxfPlace {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  DxfPoint operator()(DxfPoint p) const { return {a * p.first + c * p.second + e, b * p.first + d * p.second + f}; }
  // This placement, then `outer`.
  DxfPlace then(const DxfPlace& outer) const {
    return {outer.a * a + outer.c * b, outer.b * a + outer.d * b, outer.a * c + outer.c * d,
            outer.b * c + outer.d * d, outer.a * e + outer.c * f + outer.e, outer.b * e + outer.d * f + outer.f};
  }
  bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

struct DxfVector {
  double x = 0, y = 0, z = 1;
};

// The unit normal of an extrusion direction; +Z when it has no length or
// is not finite.
DxfVector dxf_normal(DxfVector extrusion);

// The object coordinates of the plane with this normal, at elevation `z`
// along it, seen from above (the arbitrary-axis rule, projected to x, y).
DxfPlace dxf_plane(DxfVector normal, double z);

// An ellipse of this centre, major axis end (relative to the centre) and
// minor-to-major ratio in the plane of `normal`, from parameter t0 to t1,
// at `steps` + 1 points seen from above.
std::vector<DxfPoint> dxf_ellipse_points(DxfVector centre, DxfVector major, double ratio, DxfVector normal, double t0,
                                         double t1, int steps);

struct DxfVertex {
  double x = 0, y = 0;
  double bulge = 0;  // tan of a quarter of the arc's sweep to the next vertex, counter-clockwise when positive
};

// A polyline's vertices as a shape: straight where a segment has no bulge,
// arcs (cubics of at most a quarter turn) where it has one; the closing
// segment of a closed polyline takes the bulge of its last vertex.
DxfShape dxf_polyline(std::vector<DxfVertex> vertices, bool closed, const char* entity);

}  // namespace imports
