#pragma once
// HPGL jobs written with the machine's own command templates, split into
// chunks at tool changes; print-and-cut jobs open with the marker preamble
// and write every point in the frame of the printed marks.
#include <cstdint>
#include <optional>
#include <string>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/base/result.h"
#include "zarvik-plot/job.h"

namespace hpgl {

using zarvik_plot::GeneratedJob;
using zarvik_plot::PlotOptions;

// The box the printed marks were placed around, in job units (already
// placed). A print-and-cut job frames it; without it the job frames its own
// drawing box.
struct PrintFrame {
  curve::Rect content;
};

// The marker frame in job units.
struct MarkerFrame {
  double x = 0, y = 0, width = 0, height = 0;
};

std::string format_int(std::int64_t v);
// Nearest integer, halves away from zero, saturated; NaN gives 0.
std::int64_t to_plotter_units(double v, double per_unit);
std::string cancel_text(const profile::HpglTokens& tokens, zarvik_plot::EndAction end);

MarkerFrame marker_frame(const toolpath::Toolpath& path, const PlotOptions& options,
                         const std::optional<PrintFrame>& print);

// chunks, cancel and tools, or the machine's error sentence.
kv::Result<GeneratedJob> emit_hpgl(const toolpath::Toolpath& path, const PlotOptions& options,
                                   const std::optional<PrintFrame>& print = std::nullopt);
kv::Result<std::string> generate_hpgl_text(const toolpath::Toolpath& path,
                                           const PlotOptions& options,
                                           const std::optional<PrintFrame>& print = std::nullopt);

}  // namespace hpgl
