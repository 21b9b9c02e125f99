#include "zarvik-plot/job.h"

#include <charconv>
#include <cmath>

#include "zarvik-plot/toolpath_write.h"

namespace zarvik_plot {

std::string format_number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[400];  // the largest double has 309 integer digits
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  std::string s(buf, r.ptr);
  // Zeros go first, then the point once, so "1500.000" stays "1500".
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s.empty() || s == "-0") return "0";
  return s;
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
