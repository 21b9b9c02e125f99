#pragma once
// Pieces of the toolpath's JSON form, shared with the job records.
#include <span>

#include "zarvik-core/json/json.h"
#include "zarvik-plot/toolpath.h"

namespace toolpath {

// A finite number, or null.
void write_number(json::Writer& w, double v);
void write_tool(json::Writer& w, const JobTool& tool);
void write_tools(json::Writer& w, std::span<const JobTool> tools);
void write_points(json::Writer& w, std::span<const Point> points);
// The members "page", "tools" (left out when empty) and "up_speed" (left
// out when absent), in this order.
void write_page_and_tools(json::Writer& w, const Toolpath& path);

}  // namespace toolpath
