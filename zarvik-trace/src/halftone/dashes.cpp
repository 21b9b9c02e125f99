/*
 * Draws one straight dash centred on each given point, longer where the field is darker and turned
 * by flow::field_angle. An error from the point placement is passed on unchanged.
 */
#include "zarvik-trace/halftone/dashes.h"

#include <algorithm>
#include <cmath>

#include "zarvik-trace/flow/direction.h"

namespace halftone {

StrokePath dash_strokes(const PatternInput& in, std::span<const voronoi::Point> points) {
  const double full = std::max(in.opts.dash * in.work_scale, 0.5);
  const double base = in.opts.angle * 0.017453292519943295;
  const flow::DirectionField dirs = flow::direction_field(in.field);
  StrokePath out;
  for (const voronoi::Point& p : points) {
    // Darkness 0.5 gives 0.65 of the full length, so with `full` at 10 the half-length h is 3.25.
    // The 0.3 floor keeps dashes visible in blank areas.
    const double f = 0.3 + 0.7 * darkness_at(in.field, p.x, p.y);
    const double theta = flow::field_angle(dirs, p.x, p.y, base, in.opts.edge_power);
    const double h = f * full * 0.5;
    const double c = std::cos(theta), s = std::sin(theta);
    out.move_to({p.x - h * c, p.y - h * s});
    out.line_to({p.x + h * c, p.y + h * s});
  }
  return out;
}

kv::Result<StrokePath> dashes(const PatternInput& in, const kv::Result<std::vector<voronoi::Point>>& placed) {
  if (!placed) return placed.error();
  return dash_strokes(in, *placed);
}

}  // namespace halftone
