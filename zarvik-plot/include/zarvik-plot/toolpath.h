#pragma once
// The planned toolpath: the whole motion of one job in the job's units, made
// from an artboard and the job options, and what the preview and both job
// emitters read. Planning itself never fails.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/project.h"
#include "zarvik-core/model/role.h"
#include "zarvik-plot/options.h"
#include "zarvik-plot/profile.h"

namespace toolpath {

using model::Role;
using zarvik_plot::PlotOptions;
using Point = curve::Point;

enum class Pen { up, down };

struct SegmentAttrs {
  Role role = Role::Cut;
  std::optional<std::uint8_t> head;  // as the object asks, not the resolved head
  std::optional<double> force;
  std::optional<double> speed;
  bool operator==(const SegmentAttrs&) const = default;
};

struct JobTool {
  std::string label;                 // "Blade" or "Pen"
  std::optional<std::string> color;  // "#rrggbb"; none for the blade
  std::optional<std::string> head;   // head label, only with two heads or more
  std::vector<std::string> objects;  // object names; empty on planned paths
  bool operator==(const JobTool&) const = default;
};

struct Segment {
  Pen pen = Pen::up;
  std::vector<Point> points;
  std::optional<SegmentAttrs> attrs;    // every pen-down segment, no travel
  std::optional<JobTool> tool_change;   // only on the travel to the park point
};

struct Toolpath {
  zarvik_plot::Units units = zarvik_plot::Units::mm;
  std::vector<Segment> segments;
  std::vector<Point> page;  // artboard corners, placed like the artwork
  std::vector<JobTool> tools;
  std::optional<double> up_speed;
};

struct PlannedPath {
  SegmentAttrs attrs;
  std::vector<Point> points;  // placed, job units, at least two
  std::uint64_t object_id = 0;
  std::string object_name;
  std::optional<JobTool> tool;
  std::uint32_t passes = 1;
};

// v clamped into the range when it has finite ends with min <= max; else v.
double clamp_to_range(double v, const std::optional<profile::ValueRange>& range);

// --- Device range -------------------------------------------------------------

// How far from the origin a job may reach in millimetres: 10 m, or the
// machine's largest media dimension when that is more.
double device_range_mm(const profile::MachineProfile* machine);
// Refuses a job with a coordinate that is not finite or lies beyond the
// device range (the blade offset and overcut included), before any text is
// written: such numbers give the machine nonsense.
kv::Status check_device_range(const Toolpath& path, const PlotOptions& options,
                              const profile::MachineProfile* machine);

// --- JSON ---------------------------------------------------------------------
// Absent keys are left out; non-finite numbers are written as null.
std::string to_json(const Toolpath& path);
std::string tool_json(const JobTool& tool);

// --- Packed form ----------------------------------------------------------------
// What a drawing of the toolpath needs, as arrays the page reads in place:
//   u32 (little-endian) n, then n bytes of JSON {"units", "page", "tools"
//   (left out when empty), "up_speed" (left out when absent), "segments": S,
//   "points": P, "changes": [[segment index, tool], ...]}, zero bytes up to a
//   multiple of 8, then P points as x, y float64 pairs, S + 1 uint32 starts
//   (segment i runs over points starts[i] .. starts[i + 1] - 1) and S uint8
//   flags (bit 0: pen down; bits 1-2: 0 cut, 1 draw, 2 ignore), all
//   little-endian. A point that is not finite is NaN. A segment's head, force
//   and speed are left out: the JSON form has them.
std::vector<std::uint8_t> to_packed(const Toolpath& path);

// --- Placement and flattening -------------------------------------------------

struct Placement {
  bool flip_x = false;
  bool flip_y = true;
  zarvik_plot::Rotate rotate = zarvik_plot::Rotate::none;
  double scale = 1.0;
  double offset_x = 0.0;
  double offset_y = 0.0;
  double width = 0.0;   // artboard, document pixels
  double height = 0.0;

  static Placement from(const PlotOptions& options, double width, double height);
};

Point place_point(const Placement& placement, Point p);
std::vector<Point> place_points(const Placement& placement, std::span<const Point> points,
                                Point shift);
// Placed polylines of at least two points each; tolerance in document pixels.
std::vector<std::vector<Point>> flatten_object(const curve::BezPath& path, double tolerance,
                                               const Placement& placement);

// What flattening needs from planning, built once per job.
struct PlanContext {
  const PlotOptions* options = nullptr;
  const profile::MachineProfile* machine = nullptr;  // null: no limits, no heads
  std::optional<double> cut_force, cut_speed, draw_force, draw_speed;
  bool heads_mode = false;
  std::vector<std::string> head_labels;
  double tolerance = 0.1;
  Placement placement;
};

void flatten_objects(const PlanContext& context, const model::Object& object,
                     std::vector<PlannedPath>& out);

// --- Building -------------------------------------------------------------------

std::optional<Point> tool_offset_for(const PlotOptions& options, const JobTool& tool);
void split_by_role(std::vector<PlannedPath> paths, std::vector<PlannedPath>& draw,
                   std::vector<PlannedPath>& other);

// Nearest-neighbour order from `start`: the nearest end first (squared
// distance, then list position, a path's first point before its last), the
// path reversed when its last point is the nearer end. `order_paths` gives
// exactly the order of the plain scan `order_paths_naive`, using a k-d tree of the path ends.
void order_paths(std::vector<PlannedPath>& paths, Point start);
void order_paths_naive(std::vector<PlannedPath>& paths, Point start);

Toolpath build_toolpath(const model::Document& doc, const PlotOptions& options);

}  // namespace toolpath
