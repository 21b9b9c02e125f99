#pragma once
// A generated job: its text in chunks split at tool changes, the text that
// stops it, and the tool legend. Shared by the HPGL and G-code emitters.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-plot/toolpath.h"

namespace zarvik_plot {

struct JobChunk {
  std::string text;
  std::optional<toolpath::JobTool> next_tool;  // the tool to mount after this chunk
};

struct GeneratedJob {
  std::string format;  // "hpgl" or "gcode"
  std::vector<JobChunk> chunks;
  std::string cancel;
  std::vector<toolpath::JobTool> tools;
};

// Fixed three decimals (ties to even), trailing zeros and then a trailing
// point removed, "-0" as "0"; NaN, inf and -inf for non-finite values. The
// one writer of decimal numbers in job texts.
std::string format_number(double v);
void append_number(std::string& out, double v);

// Points from segment `from` to the end of its chunk (the next tool-change
// travel, or the end): what an emitter reserves text for.
std::size_t chunk_points(const toolpath::Toolpath& path, std::size_t from);

// "tools" left out when empty, "next_tool" when absent.
std::string to_json(const GeneratedJob& job);
// The chunk texts end to end.
std::string joined_text(const std::vector<JobChunk>& chunks);

}  // namespace zarvik_plot
