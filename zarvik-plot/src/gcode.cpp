/*
 * Writes a toolpath as G-code text, one segment at a time. A pen-up segment lifts the tool and
 * travels; the others lower it and draw from where that travel ended. A tool change closes the
 * current chunk of text and starts another. The feed last sent is remembered across segments and
 * chunks, so the chunks have to be run in order.
 */
#include "zarvik-plot/gcode.h"

namespace zarvik_plot {
namespace {

using toolpath::Pen;
using toolpath::Role;

void line(std::string& out, std::string_view a) {
  out += a;
  out += '\n';
}

// head, x, " Y", y, then the tail or the line's end, straight into the job
// text: one line per point, so no temporaries.
void move(std::string& out, std::string_view head, toolpath::Point p,
          std::string_view tail = {}) {
  out += head;
  append_number(out, p.x);
  out += " Y";
  append_number(out, p.y);
  // A tail takes the place of the line break, so a caller that passes one must end the line
  // itself.
  if (tail.empty())
    out += '\n';
  else
    out += tail;
}

}  // namespace

void gcode_pen_up(std::string& out, const PlotOptions& o) {
  if (o.use_z_axis) {
    out += "G0 Z";
    append_number(out, o.pen_up_z);
    out += " ; pen up\n";
  } else {
    out += o.pen_up_command;
    out += " ; pen up\n";
  }
}

GeneratedJob emit_gcode(const toolpath::Toolpath& path, const PlotOptions& o) {
  GeneratedJob job;
  // Reserved ahead (a line per point), so a long job is not copied over as
  // it grows; capacity that is never written costs no memory.
  constexpr std::size_t kLineBytes = 28;
  std::string text;
  text.reserve(256 + kLineBytes * chunk_points(path, 0));
  line(text, "; Korvantile G-code");
  line(text, o.units == Units::mm ? "G21 ; units (mm)" : "G20 ; units (inch)");
  line(text, "G90 ; absolute positioning");
  gcode_pen_up(text, o);
  double modal_feed = 0;
  bool fed = false;
  for (std::size_t at = 0; at < path.segments.size(); ++at) {
    const toolpath::Segment& s = path.segments[at];
    if (s.pen == Pen::up) {
      gcode_pen_up(text, o);
      // The lift has to come first, or the tool would drag across the material. Intermediate
      // points are not visited.
      if (!s.points.empty()) move(text, "G0 X", s.points.back());
      if (s.tool_change) {
        std::string name = s.tool_change->label;
        if (s.tool_change->color) name += " " + *s.tool_change->color;
        line(text, "; tool change: " + name);
        job.chunks.push_back({std::move(text), s.tool_change});
        // A moved-from string has no promised content, so a new one is started.
        text = std::string();
        text.reserve(256 + kLineBytes * chunk_points(path, at + 1));
      }
      continue;
    }
    const Role role = s.attrs ? s.attrs->role : Role::Cut;
    const double* force = s.attrs && s.attrs->force ? &*s.attrs->force : nullptr;
    const double feed = s.attrs && s.attrs->speed ? *s.attrs->speed : o.feed_rate;
    line(text, role == Role::Draw ? "; draw" : "; cut");
    if (o.use_z_axis) {
      if (force) line(text, "; force " + format_number(*force));
      line(text, "G1 Z" + format_number(o.pen_down_z) + " F" + format_number(feed) +
                     " ; pen down");
      // The F on the lowering move already sets the feed, so the drawing lines after it leave it
      // out.
      modal_feed = feed;
      fed = true;
    } else if (force) {
      line(text, o.pen_down_command + " S" + format_number(*force) + " ; pen down");
    } else {
      line(text, o.pen_down_command + " ; pen down");
    }
    // Point 0 is skipped because the tool is expected to be there already.
    for (std::size_t i = 1; i < s.points.size(); ++i) {
      if (fed && modal_feed == feed) {
        move(text, "G1 X", s.points[i]);
        continue;
      }
      // Pen commands carry no feed, so the first drawing line does: with feed 800 and four points,
      // the first of three lines ends in F800 and the others have none.
      move(text, "G1 X", s.points[i], " F");
      append_number(text, feed);
      text += '\n';
      modal_feed = feed;
      fed = true;
    }
  }
  gcode_pen_up(text, o);
  line(text, "M2 ; program end");
  job.chunks.push_back({std::move(text), std::nullopt});
  // Complete by itself, so a stopped job still lifts the tool before ending.
  gcode_pen_up(job.cancel, o);
  line(job.cancel, "M2 ; program end");
  job.tools = path.tools;
  return job;
}

std::string generate_gcode_text(const toolpath::Toolpath& path, const PlotOptions& options) {
  return joined_text(emit_gcode(path, options).chunks);
}

}  // namespace zarvik_plot
