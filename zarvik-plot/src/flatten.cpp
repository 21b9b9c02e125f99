// Objects into placed polylines: the path the machine follows, its hatch,
// and their place on the bed.
#include <cmath>

#include "zarvik-core/model/color.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/hatch/hatch.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-plot/toolpath.h"

namespace toolpath {
namespace {

using zarvik_plot::Rotate;

// The hatch fill of an object in document coordinates, from the
// per-thread cache the editor's drawing shares.
curve::BezPath hatch_path(const model::Object& o) {
  hatch::SharedHatch fill = hatch::hatch_cached(o);
  return path::to_bezpath(model::VectorPath{*fill});
}

// 0 becomes 1 and 25 becomes 10.
std::uint32_t clamp_passes(std::uint32_t n) { return n == 0 ? 1 : (n > 10 ? 10 : n); }

// The object's own value wins over the fallback, and whichever is used is held to the machine's
// range. With neither set the result stays absent, so no value is made up.
std::optional<double> limited(std::optional<double> own, std::optional<double> fallback,
                              const std::optional<profile::ValueRange>& range) {
  const auto v = own ? own : fallback;
  if (!v) return std::nullopt;
  return clamp_to_range(*v, range);
}

// Tries the head asked for, then the one in the options for this role, then the machine's default.
// A position beyond the label list is passed over, not refused: with two labels, asking for 5
// while the option says 1 gives the second label.
std::optional<std::string> head_label(const PlanContext& ctx, Role role,
                                      std::optional<std::uint8_t> asked) {
  if (!ctx.heads_mode) return std::nullopt;
  const std::size_t n = ctx.head_labels.size();
  if (asked && *asked < n) return ctx.head_labels[*asked];
  const auto option = role == Role::Draw ? ctx.options->draw_head : ctx.options->cut_head;
  if (option && *option < n) return ctx.head_labels[*option];
  if (ctx.machine) {
    const auto def = ctx.machine->default_head(role);
    if (def && *def < n) return ctx.head_labels[*def];
  }
  return std::nullopt;
}

// A blade gets no colour, so cut objects of different colours on the same head give equal tools.
JobTool make_tool(const PlanContext& ctx, Role role, const model::Color& pen_color,
                  std::optional<std::uint8_t> asked) {
  JobTool tool;
  if (role == Role::Draw) {
    tool.label = "Pen";
    tool.color = model::to_hex(pen_color);
  } else {
    tool.label = "Blade";
  }
  tool.head = head_label(ctx, role, asked);
  return tool;
}

model::Color outline_pen(const model::Object& o) {
  if (o.style.stroke) return o.style.stroke->color;
  if (o.style.fill) return o.style.fill->color;
  return model::Color{0, 0, 0, 255};
}

// The first form that applies wins, so an object with both dashes and an aligned stroke follows
// its dashes. The plain path is the last resort.
curve::BezPath outline_path(const model::Object& o) {
  if (auto p = object_paths::world_profile_outline(o)) return std::move(*p);
  if (auto p = object_paths::world_dashed_path(o)) return std::move(*p);
  if (auto p = object_paths::world_aligned_stroke_path(o)) return std::move(*p);
  return object_paths::world_path(o);
}

void append_paths(const PlanContext& ctx, const model::Object& o, const curve::BezPath& path,
                  const SegmentAttrs& attrs, const std::optional<JobTool>& tool,
                  std::uint32_t passes, std::vector<PlannedPath>& out) {
  // Each polyline becomes its own planned path with the same attributes. Passes are recorded here,
  // not repeated.
  for (auto& line : flatten_object(path, ctx.tolerance, ctx.placement)) {
    PlannedPath pp;
    pp.attrs = attrs;
    pp.points = std::move(line);
    pp.object_id = o.id;
    pp.object_name = o.name;
    pp.tool = tool;
    pp.passes = passes;
    out.push_back(std::move(pp));
  }
}

}  // namespace

Placement Placement::from(const PlotOptions& o, double width, double height) {
  // The order must match Placement's members; neighbouring values share a type, so a swap would
  // still compile.
  return {o.flip_x, o.flip_y, o.rotate, o.scale, o.offset_x, o.offset_y, width, height};
}

// Flips come first, then the turn, the scale and the offsets. On a page 100 wide with cw90, scale
// 0.5 and x offset 5, the point (10, 20) turns to (20, 90) and lands on (15, 45).
Point place_point(const Placement& pl, Point p) {
  const double W = pl.width, H = pl.height;
  double x = pl.flip_x ? W - p.x : p.x;
  double y = pl.flip_y ? H - p.y : p.y;
  double rx = x, ry = y;
  switch (pl.rotate) {
    case Rotate::none: break;
    case Rotate::cw90: rx = y; ry = W - x; break;
    case Rotate::cw180: rx = W - x; ry = H - y; break;
    case Rotate::cw270: rx = H - y; ry = x; break;
  }
  return {rx * pl.scale + pl.offset_x, ry * pl.scale + pl.offset_y};
}

// The shift is added after scaling, so it is in output units, not document pixels.
std::vector<Point> place_points(const Placement& pl, std::span<const Point> points, Point shift) {
  std::vector<Point> out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back(place_point(pl, p) + shift);
  return out;
}

std::vector<std::vector<Point>> flatten_object(const curve::BezPath& path, double tolerance,
                                               const Placement& pl) {
  std::vector<std::vector<Point>> done;
  std::vector<Point> current;
  std::optional<Point> start;
  const auto finish = [&] {
    // A lone point, as left by a move with nothing after it, draws nothing and is dropped. The
    // clear is needed after the move too, as a moved-from vector has no promised content.
    if (current.size() >= 2) done.push_back(std::move(current));
    current.clear();
  };
  // Far below what any machine resolves; keeps a tiny tolerance from asking
  // for millions of chords (usable tolerances, 0.01 px and up, are unchanged).
  constexpr double kFinestTolerance = 1e-3;
  // Written so that a NaN tolerance also falls back to the finest one. The tolerance applies to
  // the document's coordinates, before the scale.
  const double tol = tolerance > kFinestTolerance ? tolerance : kFinestTolerance;
  for (const curve::PathEl& el : curve::flatten(path, tol).els) {
    switch (el.kind) {
      case curve::ElKind::move_to:
        finish();
        current.push_back(place_point(pl, el.p[0]));
        start = el.p[0];
        break;
      case curve::ElKind::close:
        if (start) {
          const Point s = place_point(pl, *start);
          // The start went through the same calculation, so exact comparison is enough to avoid a
          // closing chord of no length. Lines that follow a close without a move continue from
          // this point.
          if (current.empty() || !(current.back() == s)) current.push_back(s);
        }
        break;
      default:  // flattening leaves only lines besides moves and closes
        current.push_back(place_point(pl, el.end()));
        break;
    }
  }
  finish();
  return done;
}

void flatten_objects(const PlanContext& ctx, const model::Object& o,
                     std::vector<PlannedPath>& out) {
  if (!o.visible) return;
  // An ignored object returns here, so its hatch is skipped as well.
  if (o.plot && o.plot->role == Role::Ignore) return;
  // An object without plot settings is cut.
  const Role role = o.plot ? o.plot->role : Role::Cut;
  const std::optional<double> own_force = o.plot ? o.plot->force : std::nullopt;
  const std::optional<double> own_speed = o.plot ? o.plot->speed : std::nullopt;
  const std::optional<std::uint8_t> own_head = o.plot ? o.plot->head : std::nullopt;
  const std::uint32_t passes =
      clamp_passes(o.plot && o.plot->passes ? *o.plot->passes : ctx.options->passes);
  const std::optional<profile::ValueRange> no_range;
  const auto& force_range = ctx.machine ? ctx.machine->limits.force : no_range;
  const auto& speed_range = ctx.machine ? ctx.machine->limits.speed : no_range;
  // Looked up by role because outline and hatch may differ: a cut outline with a drawn hatch takes
  // the cut force for one and the draw force for the other.
  const auto role_force = [&](Role r) { return r == Role::Draw ? ctx.draw_force : ctx.cut_force; };
  const auto role_speed = [&](Role r) { return r == Role::Draw ? ctx.draw_speed : ctx.cut_speed; };

  SegmentAttrs attrs{role, own_head, limited(own_force, role_force(role), force_range),
                     limited(own_speed, role_speed(role), speed_range)};
  std::optional<JobTool> tool;
  // Tools are attached just when the job is to stop for changes; otherwise the paths carry none.
  if (ctx.options->prompt_tool_change) tool = make_tool(ctx, role, outline_pen(o), own_head);
  append_paths(ctx, o, outline_path(o), attrs, tool, passes, out);

  if (!o.hatch || !hatch::hatch_usable(*o.hatch) || o.hatch->role == Role::Ignore) return;
  const model::HatchMeta& h = *o.hatch;
  // The object's own force and speed hold for the hatch too, but role and head come from the hatch
  // itself.
  SegmentAttrs hatch_attrs{h.role, h.head, limited(own_force, role_force(h.role), force_range),
                           limited(own_speed, role_speed(h.role), speed_range)};
  std::optional<JobTool> hatch_tool;
  if (ctx.options->prompt_tool_change) hatch_tool = make_tool(ctx, h.role, h.color, h.head);
  // Appended after the outline, so the object's outline precedes its hatch in the list.
  append_paths(ctx, o, hatch_path(o), hatch_attrs, hatch_tool, passes, out);
}

}  // namespace toolpath
