/*
 * Turns a toolpath, or a single tool, into JSON text. The write functions append to a writer that
 * the caller has already positioned, so a key must be written before the value that follows it.
 * Optional fields that are unset are left out rather than written as null. The page and tools part
 * is kept apart from to_json so that the packed form's header can use it too.
 */
#include <cmath>

#include "zarvik-core/json/json.h"
#include "zarvik-plot/toolpath.h"
#include "zarvik-plot/toolpath_write.h"

namespace toolpath {

double clamp_to_range(double v, const std::optional<profile::ValueRange>& range) {
  if (!range || !std::isfinite(range->min) || !std::isfinite(range->max) ||
      range->max < range->min)
    return v;
  if (v < range->min) v = range->min;
  if (v > range->max) v = range->max;
  return v;
}

// JSON has no NaN or infinity, so those become null and the document stays parseable.
void write_number(json::Writer& w, double v) {
  if (std::isfinite(v))
    w.number(v);
  else
    w.null();
}

namespace {

// Cut leaves the switch for the final return, which also covers a value outside the enumeration.
std::string_view role_word(Role role) {
  switch (role) {
    case Role::Draw: return "draw";
    case Role::Ignore: return "ignore";
    case Role::Cut: break;
  }
  return "cut";
}

void write_attrs(json::Writer& w, const SegmentAttrs& a) {
  w.begin_object();
  w.key("role");
  w.string(role_word(a.role));
  if (a.head) {
    w.key("head");
    w.uint(*a.head);
  }
  if (a.force) {
    w.key("force");
    write_number(w, *a.force);
  }
  if (a.speed) {
    w.key("speed");
    write_number(w, *a.speed);
  }
  w.end_object();
}

}  // namespace

void write_points(json::Writer& w, std::span<const Point> points) {
  w.begin_array();
  for (const Point& p : points) {
    w.begin_array();
    write_number(w, p.x);
    write_number(w, p.y);
    w.end_array();
  }
  w.end_array();
}

// Adds keys to an object the caller has opened and must close. Without tools the key is absent,
// not an empty array.
void write_page_and_tools(json::Writer& w, const Toolpath& path) {
  w.key("page");
  write_points(w, path.page);
  if (!path.tools.empty()) {
    w.key("tools");
    write_tools(w, path.tools);
  }
  if (path.up_speed) {
    w.key("up_speed");
    write_number(w, *path.up_speed);
  }
}

void write_tool(json::Writer& w, const JobTool& tool) {
  w.begin_object();
  w.key("label");
  w.string(tool.label);
  if (tool.color) {
    w.key("color");
    w.string(*tool.color);
  }
  if (tool.head) {
    w.key("head");
    w.string(*tool.head);
  }
  if (!tool.objects.empty()) {
    w.key("objects");
    w.begin_array();
    for (const auto& name : tool.objects) w.string(name);
    w.end_array();
  }
  w.end_object();
}

void write_tools(json::Writer& w, std::span<const JobTool> tools) {
  w.begin_array();
  for (const auto& t : tools) write_tool(w, t);
  w.end_array();
}

std::string tool_json(const JobTool& tool) {
  json::Writer w(false);
  write_tool(w, tool);
  return w.take();
}

// Attributes and tool changes are written just for the segments that carry them, so a plain travel
// holds pen and points alone.
std::string to_json(const Toolpath& path) {
  json::Writer w(false);
  w.begin_object();
  w.key("units");
  w.string(zarvik_plot::word(path.units));
  w.key("segments");
  w.begin_array();
  for (const Segment& s : path.segments) {
    w.begin_object();
    w.key("pen");
    w.string(s.pen == Pen::up ? "up" : "down");
    w.key("points");
    write_points(w, s.points);
    if (s.attrs) {
      w.key("attrs");
      write_attrs(w, *s.attrs);
    }
    if (s.tool_change) {
      w.key("tool_change");
      write_tool(w, *s.tool_change);
    }
    w.end_object();
  }
  w.end_array();
  write_page_and_tools(w, path);
  w.end_object();
  return w.take();
}

}  // namespace toolpath
