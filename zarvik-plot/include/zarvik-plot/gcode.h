#pragma once
// G-code jobs for GRBL-style pen plotters: everything machine-specific comes
// from the options. Never fails.
#include <string>

#include "zarvik-plot/job.h"

namespace zarvik_plot {

// chunks, cancel and tools; `format` is the caller's.
GeneratedJob emit_gcode(const toolpath::Toolpath& path, const PlotOptions& options);
std::string generate_gcode_text(const toolpath::Toolpath& path, const PlotOptions& options);
void gcode_pen_up(std::string& out, const PlotOptions& options);

}  // namespace zarvik_plot
