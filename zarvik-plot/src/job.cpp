/*
 * Holds what the job writers share: number text, the point count of the coming chunk, and the two
 * ways to hand over a finished job, as joined text or as JSON.
 */
#include "zarvik-plot/job.h"

#include <charconv>
#include <cmath>

#include "zarvik-plot/toolpath_write.h"

namespace zarvik_plot {

// Writes at most three decimals. -0.0004 is printed as "-0.000", trimmed to "-0" and comes out as
// "0", so no negative zero reaches a job.
void append_number(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "inf" : "-inf";
    return;
  }
  char buf[400];  // the largest double has 309 integer digits
  const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3).ptr;
  // Zeros go first, then the point once, so "1500.000" stays "1500".
  while (end > buf && end[-1] == '0') --end;
  if (end > buf && end[-1] == '.') --end;
  const std::string_view s(buf, static_cast<std::size_t>(end - buf));
  out += s.empty() || s == "-0" ? std::string_view("0") : s;
}

std::string format_number(double v) {
  std::string s;
  append_number(s, v);
  return s;
}

// Counts up to and including the segment that carries a tool change, because emit_hpgl closes its
// chunk after that segment; its result sizes the text buffer.
std::size_t chunk_points(const toolpath::Toolpath& path, std::size_t from) {
  std::size_t n = 0;
  for (std::size_t i = from; i < path.segments.size(); ++i) {
    n += path.segments[i].points.size();
    if (path.segments[i].tool_change) break;
  }
  return n;
}

std::string joined_text(const std::vector<JobChunk>& chunks) {
  std::size_t size = 0;
  for (const auto& c : chunks) size += c.text.size();
  std::string out;
  out.reserve(size);
  for (const auto& c : chunks) out += c.text;
  return out;
}

std::string to_json(const GeneratedJob& job) {
  json::Writer w(false);
  w.begin_object();
  w.key("format");
  w.string(job.format);
  w.key("chunks");
  w.begin_array();
  for (const auto& c : job.chunks) {
    w.begin_object();
    w.key("text");
    w.string(c.text);
    // The key is left out, not written as null, when no tool follows.
    if (c.next_tool) {
      w.key("next_tool");
      toolpath::write_tool(w, *c.next_tool);
    }
    w.end_object();
  }
  w.end_array();
  w.key("cancel");
  w.string(job.cancel);
  if (!job.tools.empty()) {
    w.key("tools");
    toolpath::write_tools(w, job.tools);
  }
  w.end_object();
  return w.take();
}

}  // namespace zarvik_plot
