// The toolpath builder: machine, defaults, origin, grouping, tool changes,
// order, knife compensation and passes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "zarvik-plot/blade.h"
#include "zarvik-plot/toolpath.h"

namespace toolpath {
namespace {

// Millimetres times this give inches: 30 mm becomes about 1.18 in.
constexpr double kInch = 1.0 / 25.4;

// Paths drawn with one tool, in the order they will be run. An empty tool means that no tool
// change, tool offset or tool list entry comes from the group.
struct ToolGroup {
  std::optional<JobTool> tool;
  std::vector<PlannedPath> paths;
};

// The tool last put on a head. The head is the key, and an unset head counts as a key of its own.
struct Mounted {
  std::optional<std::string> head;
  JobTool tool;
};

// The objects list is left out on purpose: it is filled in per group later and plays no part in
// which tool is meant.
bool same_tool(const JobTool& a, const JobTool& b) {
  return a.label == b.label && a.color == b.color && a.head == b.head;
}

double positive_or_zero(double v) { return v > 0 ? v : 0.0; }

// Closed means that the ends lie less than 0.001 units apart, as the squared distance is compared
// with 1e-6. Fewer than three points count as open.
bool is_closed(const std::vector<Point>& pts) {
  if (pts.size() < 3) return false;
  const Point d = pts.back() - pts.front();
  return d.x * d.x + d.y * d.y < 1e-6;
}

}  // namespace

// The first match wins. An entry without a colour fits any colour of its label, so placed ahead of
// a coloured entry with the same label it hides that one.
std::optional<Point> tool_offset_for(const PlotOptions& options, const JobTool& tool) {
  for (const auto& entry : options.tool_offsets) {
    if (entry.label != tool.label) continue;
    if (entry.color && entry.color != tool.color) continue;
    return Point{entry.offset[0], entry.offset[1]};
  }
  return std::nullopt;
}

// Both outputs keep the input order. Ignore paths go to other along with the cuts.
void split_by_role(std::vector<PlannedPath> paths, std::vector<PlannedPath>& draw,
                   std::vector<PlannedPath>& other) {
  for (auto& p : paths) (p.attrs.role == Role::Draw ? draw : other).push_back(std::move(p));
}

// The order of steps matters: the origin shift measures the placed points, tool offsets need the
// groups, the park point needs the offset points, and knife compensation comes last so that
// ordering works on the plain outlines.
Toolpath build_toolpath(const model::Document& doc, const PlotOptions& options) {
  PlanContext ctx;
  ctx.options = &options;
  // An unknown machine does not stop the build: the machine stays unset, which leaves heads mode
  // off and the travel speed unclamped.
  if (auto machine = profile::resolve_profile(options); machine.ok()) ctx.machine = *machine;
  if (ctx.machine && ctx.machine->capabilities.heads.size() >= 2) {
    ctx.heads_mode = true;
    ctx.head_labels = profile::head_labels(ctx.machine->capabilities.heads);
  }
  ctx.cut_force = options.force;
  ctx.cut_speed = options.speed;
  // With one head, drawing falls back to the cutting force and speed. With several heads it stays
  // unset, so that a pen does not take over the blade's values.
  ctx.draw_force = options.draw_force ? options.draw_force
                                      : (ctx.heads_mode ? std::nullopt : options.force);
  ctx.draw_speed = options.draw_speed ? options.draw_speed
                                      : (ctx.heads_mode ? std::nullopt : options.speed);
  ctx.tolerance =
      std::isfinite(options.tolerance) && options.tolerance > 0 ? options.tolerance : 0.1;
  ctx.placement = Placement::from(options, doc.width, doc.height);

  std::vector<PlannedPath> planned;
  // At least one path an object, usually exactly one.
  std::size_t object_count = 0;
  for (const auto& layer : doc.layers)
    if (layer.visible) object_count += layer.objects.size();
  planned.reserve(object_count);
  // Prompted jobs walk layers and objects backwards. Groups below form in order of first
  // appearance, so this walk also decides which tool comes first.
  if (options.prompt_tool_change) {
    for (auto layer = doc.layers.rbegin(); layer != doc.layers.rend(); ++layer) {
      if (!layer->visible) continue;
      for (auto o = layer->objects.rbegin(); o != layer->objects.rend(); ++o)
        flatten_objects(ctx, *o, planned);
    }
  } else {
    for (const auto& layer : doc.layers) {
      if (!layer.visible) continue;
      for (const auto& o : layer.objects) flatten_objects(ctx, o, planned);
    }
  }

  Point shift{0, 0};
  if (options.cut_mode != zarvik_plot::CutMode::artboard && !planned.empty()) {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const auto& p : planned)
      for (const Point& q : p.points) {
        // fmin/fmax pass a NaN over
        x0 = std::fmin(x0, q.x), y0 = std::fmin(y0, q.y);
        x1 = std::fmax(x1, q.x), y1 = std::fmax(y1, q.y);
      }
    // Bounds of 10..50 by 20..40 give a shift of (-10, -20) for knifepoint and (-30, -30) for the
    // centre.
    shift = options.cut_mode == zarvik_plot::CutMode::knifepoint
                ? Point{-x0, -y0}
                : Point{-(x0 + x1) / 2, -(y0 + y1) / 2};
    for (auto& p : planned)
      for (Point& q : p.points) q += shift;
  }

  // Blade offset, overcut, tool offsets and the park margin are given in millimetres and scaled by
  // k to the job's units.
  const double k = options.units == zarvik_plot::Units::inch ? kInch : 1.0;
  const double b = positive_or_zero(options.blade_offset * k);
  const double c = positive_or_zero(options.overcut * k);
  const bool compensate = b > blade::kActive || c > blade::kActive;

  std::vector<ToolGroup> groups;
  // Drawing goes ahead of cutting, and the stable partition keeps the order inside both halves. In
  // a prompted job this puts the drawing tools' groups first.
  if (ctx.heads_mode) {
    std::stable_partition(planned.begin(), planned.end(),
                          [](const PlannedPath& p) { return p.attrs.role == Role::Draw; });
  }
  // Without prompts the heads do the separating, so these groups carry no tool even where the
  // paths name one.
  if (ctx.heads_mode && !options.prompt_tool_change) {
    std::vector<PlannedPath> draw, other;
    split_by_role(std::move(planned), draw, other);
    if (!draw.empty()) groups.push_back({std::nullopt, std::move(draw)});
    if (!other.empty()) groups.push_back({std::nullopt, std::move(other)});
  } else if (!planned.empty() &&
             std::all_of(planned.begin(), planned.end(), [&](const PlannedPath& p) {
               return planned.front().tool ? (p.tool && same_tool(*p.tool, *planned.front().tool)) : !p.tool;
             })) {
    // One tool for the whole job, the usual case: the paths stay where they are.
    std::optional<JobTool> tool = planned.front().tool;
    // The tool was copied out first because this move empties planned.
    groups.push_back({std::move(tool), std::move(planned)});
  } else {
    // Tools A, B, A give two groups, A then B: a returning tool joins its earlier group, which
    // saves a change.
    for (auto& p : planned) {
      auto g = std::find_if(groups.begin(), groups.end(), [&](const ToolGroup& g) {
        return p.tool ? (g.tool && same_tool(*g.tool, *p.tool)) : !g.tool;
      });
      if (g == groups.end()) {
        groups.push_back({p.tool, {}});
        g = groups.end() - 1;
      }
      g->paths.push_back(std::move(p));
    }
  }

  for (auto& g : groups) {
    if (!g.tool) continue;
    const auto off = tool_offset_for(options, *g.tool);
    if (!off) continue;
    // The offset is subtracted: (2, 0) mm moves the group's points 2 mm towards smaller x.
    const Point d{off->x * k, off->y * k};
    if (d.x == 0 && d.y == 0) continue;
    for (auto& p : g.paths)
      for (Point& q : p.points) q -= d;
  }

  double px = -std::numeric_limits<double>::infinity(), py = px;
  for (const auto& g : groups)
    for (const auto& p : g.paths)
      for (const Point& q : p.points) px = std::fmax(px, q.x), py = std::fmax(py, q.y);
  // Tool changes happen 30 mm beyond the largest x and y of the job, clear of the plotted area.
  // With nothing planned the value is infinite, but no group is left to use it.
  const Point park{px + 30 * k, py + 30 * k};

  Toolpath out;
  out.units = options.units;
  // Two segments a pass, a travel with each tool change: reserved, as a
  // Segment is costly to move.
  std::size_t segment_count = 0;
  for (const auto& g : groups) {
    segment_count += g.tool ? 1 : 0;
    for (const auto& p : g.paths) segment_count += 2 * std::size_t{p.passes};
  }
  out.segments.reserve(segment_count);
  std::vector<Mounted> mounted;
  Point cursor{0, 0};
  for (auto& g : groups) {
    if (g.tool) {
      // One object can yield several paths, so names are listed once per object id. Two objects
      // that share a name are both listed.
      JobTool entry = *g.tool;
      std::vector<std::uint64_t> seen;
      for (const auto& p : g.paths) {
        if (std::find(seen.begin(), seen.end(), p.object_id) != seen.end()) continue;
        seen.push_back(p.object_id);
        entry.objects.push_back(p.object_name);
      }
      auto m = std::find_if(mounted.begin(), mounted.end(),
                            [&](const Mounted& m) { return m.head == entry.head; });
      // The first tool on a head is taken as mounted at the start. A later tool on that head adds
      // a pen-up move to the park point carrying the change, so tools A and B on one head give one
      // change, on two heads none.
      if (m != mounted.end()) {
        out.segments.push_back({Pen::up, {cursor, park}, std::nullopt, entry});
        m->tool = entry;
        cursor = park;
      } else {
        mounted.push_back({entry.head, entry});
      }
      out.tools.push_back(std::move(entry));
    }
    // Ordering stays inside the group, starting from where the tool now is, so it cannot add tool
    // changes.
    if (options.optimize_order) order_paths(g.paths, cursor);
    for (auto& p : g.paths) {
      // Drawn paths skip compensation, as a pen has no trailing blade. Without compensation the
      // points are moved out, so p.points must not be read after this.
      std::vector<Point> run = p.attrs.role != Role::Draw && compensate
                                   ? blade::compensate_blade(p.points, is_closed(p.points), b, c)
                                   : std::move(p.points);
      // Two passes give up, down, up, down. Reading front and back relies on the run having at
      // least one point.
      for (std::uint32_t pass = 0; pass < p.passes; ++pass) {
        out.segments.push_back({Pen::up, {cursor, run.front()}, std::nullopt, std::nullopt});
        cursor = run.back();
        out.segments.push_back({Pen::down, run, p.attrs, std::nullopt});
      }
    }
  }

  // The page outline gets the same placement and shift as the paths, so both stay aligned. Tool
  // offsets are not applied to it.
  const Point corners[] = {{0, 0}, {doc.width, 0}, {doc.width, doc.height}, {0, doc.height}};
  out.page = place_points(ctx.placement, corners, shift);
  if (options.up_speed) {
    const std::optional<profile::ValueRange> none;
    out.up_speed = clamp_to_range(*options.up_speed, ctx.machine ? ctx.machine->limits.speed : none);
  }
  return out;
}

}  // namespace toolpath
