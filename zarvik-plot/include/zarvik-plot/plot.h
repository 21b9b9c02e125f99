#pragma once
// Where a plotting request enters: the active artboard, the selection, and
// the bodies of the plot job commands, taking decoded arguments and
// answering JSON text or one error sentence.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zarvik-core/model/project.h"
#include "zarvik-core/base/result.h"
#include "zarvik-plot/alignment.h"
#include "zarvik-plot/options.h"
#include "zarvik-plot/toolpath.h"

namespace plot {

using zarvik_plot::PlotOptions;
using Selection = std::optional<std::vector<std::uint64_t>>;

inline constexpr std::string_view kSelectionRefused =
    "Cutting only the selection is not available with registration marks placed around "
    "objects: the printed marks were measured from the whole design. Set Placement to "
    "Relative to page, or cut the whole artboard.";
inline constexpr std::string_view kNoneSelected =
    "None of the selected objects are on this artboard.";

kv::Result<model::Document> active_artboard(std::string_view project_text);
kv::Result<model::Document> select_objects(std::string_view project_text, const Selection& only);
kv::Result<std::pair<toolpath::Toolpath, PlotOptions>> plan_toolpath(
    std::string_view project_text, const std::optional<PlotOptions>& options,
    const Selection& only);

// The options a print-and-cut HPGL job plans with: the toolpath in the
// artboard's own frame, as on the printed page.
PlotOptions print_and_cut_options(const PlotOptions& options, const model::Document& artboard);

// Command bodies. Texts are answered as JSON values (a string for the job
// texts).
std::string machine_catalog();
kv::Result<std::string> plot_preview(std::string_view doc_json,
                                     const std::optional<PlotOptions>& options,
                                     const Selection& only);
// The same toolpath in its packed form (toolpath::to_packed), for drawing.
kv::Result<std::vector<std::uint8_t>> plot_preview_packed(std::string_view doc_json,
                                                          const std::optional<PlotOptions>& options,
                                                          const Selection& only);
kv::Result<std::string> generate_job(std::string_view doc_json,
                                     const std::optional<PlotOptions>& options,
                                     const Selection& only);
kv::Result<std::string> generate_hpgl(std::string_view doc_json,
                                      const std::optional<PlotOptions>& options,
                                      const Selection& only);
kv::Result<std::string> generate_gcode(std::string_view doc_json,
                                       const std::optional<PlotOptions>& options,
                                       const Selection& only);

// The marks ignore `enabled`: the geometry is answered whenever asked.
kv::Result<std::string> registration_marks(std::string_view doc_json,
                                           const zarvik_plot::RegMarkOptions& options,
                                           bool flip_x);

// The pattern as a new project, pretty-printed, answered as a JSON string.
kv::Result<std::string> alignment_pattern(alignment::AlignmentStage stage,
                                          const std::optional<PlotOptions>& options);

}  // namespace plot
