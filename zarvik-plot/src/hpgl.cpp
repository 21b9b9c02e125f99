/*
 * Turns a planned toolpath into HPGL text for one machine profile. emit_hpgl resolves the profile,
 * then walks the segments in order through one Emitter, which scales points to plotter units,
 * fills the profile's command templates and remembers the tool, force and speed last set, so that
 * repeats are left out. A print-and-cut job also gets a frame from marker_frame, and its points
 * are measured from that frame before they are written. Text gathers in chunks, closed at a tool
 * change and once more after the footer.
 */
#include "zarvik-plot/hpgl.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <utility>

#include "zarvik-core/base/numeric.h"

namespace hpgl {
namespace {

using toolpath::Pen;
using toolpath::Point;
using toolpath::Role;
using toolpath::Segment;
using zarvik_plot::MarkerOrient;
using zarvik_plot::Units;

using Vars = std::pair<std::string_view, std::string>;

std::string render(std::string_view tmpl, std::initializer_list<Vars> vars) {
  return profile::render_template(tmpl, std::span<const Vars>(vars.begin(), vars.size()));
}

double mm_factor(const PlotOptions& o) { return o.units == Units::inch ? 1.0 / 25.4 : 1.0; }

// Moves p so that the frame's corner is the origin, then turns or mirrors it within the W by H
// box. r90, r270, f0 and f180 swap the axes: with W 100, H 50 and a point 10, 20 from the corner,
// r90 gives {30, 10}. marks::origin_corner names the corner that lands on {0, 0}, so the two must
// change together.
Point to_frame(const MarkerFrame& f, MarkerOrient orient, Point p) {
  const double dx = p.x - f.x, dy = p.y - f.y, W = f.width, H = f.height;
  switch (orient) {
    case MarkerOrient::r0: return {dx, dy};
    case MarkerOrient::r90: return {H - dy, dx};
    case MarkerOrient::r180: return {W - dx, H - dy};
    case MarkerOrient::r270: return {dy, W - dx};
    case MarkerOrient::f0: return {dy, dx};
    case MarkerOrient::f90: return {W - dx, dy};
    case MarkerOrient::f180: return {H - dy, W - dx};
    case MarkerOrient::f270: return {dx, H - dy};
  }
  return {dx, dy};
}

struct DrawBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Bounds of the pen-down points, travel left out. fmin and fmax pass over a NaN; if no x was
// taken, the infinite start value remains and a zero box is returned.
DrawBox drawing_box(const toolpath::Toolpath& path) {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const auto& s : path.segments) {
    if (s.pen != Pen::down) continue;
    for (const Point& p : s.points) {
      x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y);
      x1 = std::fmax(x1, p.x), y1 = std::fmax(y1, p.y);
    }
  }
  if (!std::isfinite(x0)) return {};
  return {x0, y0, x1, y1};
}

// An integer in plotter units as text, without a temporary string.
struct UnitsText {
  char buf[24];
  std::size_t size = 0;
  std::string_view view() const { return {buf, size}; }
};

constexpr std::string_view kXY[] = {"x", "y"};
constexpr std::string_view kCoords[] = {"coords"};

// Refers to the profile's tokens and heads, which must outlive it. Members initialise in
// declaration order, and laid_up and laid_down read tokens and both split templates, so those must
// stay declared above them.
struct Emitter {
  Emitter(const profile::HpglTokens& t, const std::vector<profile::Head>& h)
      : tokens(t),
        heads(h),
        move_up(profile::split_template(t.move_up, kXY)),
        move_down(profile::split_template(t.move_down, t.batch_draws
                                                           ? std::span<const std::string_view>(kCoords)
                                                           : std::span<const std::string_view>(kXY))) {}
  const profile::HpglTokens& tokens;
  const std::vector<profile::Head>& heads;
  // Split once per job: the move templates are filled for every point.
  const profile::SplitTemplate move_up, move_down;
  // A move template with its separator, laid out for fill(): short literal
  // pieces and the x and y fields, each copied at a fixed size. Not usable
  // for a long literal, many pieces or another field.
  struct Laid {
    static constexpr std::size_t kPieces = 8;
    struct Piece {
      char text[sizeof(UnitsText::buf)] = {};
      std::uint8_t size = 0;
      std::int8_t field = -1;  // -1: the literal text; 0: x; 1: y
    };
    std::vector<Piece> pieces;
    bool usable = true;
    Laid(const profile::SplitTemplate& t, std::string_view separator, bool xy) {
      // In a batched draw field 0 is the coordinate list, which fill would write as x, so such a
      // template is ruled out from the start.
      usable = xy;
      auto literal = [&](std::string_view s) {
        if (s.empty()) return;
        if (s.size() > sizeof(Piece::text)) usable = false;
        Piece p;
        p.size = static_cast<std::uint8_t>(std::min(s.size(), sizeof p.text));
        std::memcpy(p.text, s.data(), p.size);
        pieces.push_back(p);
      };
      for (const auto& piece : t.pieces) {
        if (piece.field < 0) {
          literal(piece.literal);
        } else if (piece.field <= 1) {
          Piece p;
          p.field = static_cast<std::int8_t>(piece.field);
          pieces.push_back(p);
        } else {
          usable = false;  // a batched draw's list
        }
      }
      literal(separator);
      usable = usable && pieces.size() <= kPieces;
    }
  };
  const Laid laid_up{move_up, tokens.separator, true}, laid_down{move_down, tokens.separator, !tokens.batch_draws};
  std::string coords;  // one batched draw's coordinate list, reused
  std::optional<std::uint8_t> cut_head, draw_head;
  std::optional<double> up_speed, last_force, last_speed;
  std::uint8_t current_tool = 0;
  double u = 40;
  std::optional<std::pair<MarkerFrame, MarkerOrient>> frame;
  std::string text;
  std::vector<zarvik_plot::JobChunk> chunks;

  void push(std::string_view command) {
    text += command;
    text += tokens.separator;
  }
  Point framed(Point p) const { return frame ? to_frame(frame->first, frame->second, p) : p; }
  std::string units(double v) const { return format_int(to_plotter_units(v, u)); }
  UnitsText units_text(double v) const {
    UnitsText t;
    t.size = static_cast<std::size_t>(
        std::to_chars(t.buf, t.buf + sizeof t.buf, to_plotter_units(v, u)).ptr - t.buf);
    return t;
  }
  // The layout is chosen by the address of tmpl, so it must be this emitter's own move_up or
  // move_down; a copy of move_up would be written as a draw.
  void fill(const profile::SplitTemplate& tmpl, Point q) {
    const UnitsText x = units_text(q.x), y = units_text(q.y);
    const Laid& laid = &tmpl == &move_up ? laid_up : laid_down;
    if (laid.usable) {
      // Every piece copied whole at a fixed size (the buffer has the room),
      // then the job's text lengthened once.
      char buf[Laid::kPieces * sizeof(UnitsText::buf) + sizeof(UnitsText::buf)];
      // Each copy writes 24 bytes but n grows only by the size in use, so the next copy covers the
      // leftover: a 2-byte literal and a 4-digit x put the third piece at 6. With at most 8
      // pieces, n stays within 192 of the 216 bytes.
      std::size_t n = 0;
      for (const Laid::Piece& piece : laid.pieces) {
        if (piece.field < 0) {
          std::memcpy(buf + n, piece.text, sizeof piece.text);
          n += piece.size;
        } else {
          const UnitsText& v = piece.field == 0 ? x : y;
          std::memcpy(buf + n, v.buf, sizeof v.buf);
          n += v.size;
        }
      }
      text.append(buf, n);
      return;
    }
    const std::string_view values[] = {x.view(), y.view()};
    profile::append_filled(text, tmpl, values);
    text += tokens.separator;
  }
  // A point already in the frame.
  void travel_raw(Point p) { fill(move_up, p); }
  void travel(Point p) { travel_raw(framed(p)); }
  void append_pair(std::string& out, Point p) const {
    const Point q = framed(p);
    out += units_text(q.x).view();
    out += tokens.coord_separator;
    out += units_text(q.y).view();
  }
  // A segment's own head wins, then the job's head for its role, then the profile's pen for that
  // role. An index past the end of heads counts as unset: with two heads, head 5 falls through to
  // the job's choice.
  std::uint8_t tool_for(const toolpath::SegmentAttrs& a) const {
    if (a.head && *a.head < heads.size()) return heads[*a.head].tool;
    const auto option = a.role == Role::Draw ? draw_head : cut_head;
    if (option && *option < heads.size()) return heads[*option].tool;
    return a.role == Role::Draw ? tokens.pen_draw : tokens.pen_cut;
  }
  // Without a tool_select template nothing is written, yet the change is recorded. Force and speed
  // are forgotten with the old tool, so the next values go out even if they are equal to the last.
  void select_tool(std::uint8_t t) {
    if (t == current_tool) return;
    if (tokens.tool_select) push(render(*tokens.tool_select, {{"n", std::to_string(t)}}));
    current_tool = t;
    last_force.reset();
    last_speed.reset();
  }
  void set_speed(double v) {
    if (last_speed && *last_speed == v) return;
    if (tokens.speed) push(render(*tokens.speed, {{"n", zarvik_plot::format_number(v)}}));
    last_speed = v;
  }
  // The tool comes first because select_tool clears last_force and last_speed; settings sent
  // before it would be forgotten.
  void draw(const toolpath::SegmentAttrs& a) {
    select_tool(tool_for(a));
    if (a.force) {
      if (!(last_force && *last_force == *a.force) && tokens.force)
        push(render(*tokens.force, {{"n", zarvik_plot::format_number(*a.force)}}));
      last_force = a.force;
    }
    if (a.speed) set_speed(*a.speed);
  }
  // Reserved ahead, so a long job is not copied over as it grows; capacity
  // that is never written costs no memory.
  std::size_t bytes_ahead(const toolpath::Toolpath& path, std::size_t from) const {
    const std::size_t per_point = std::max(tokens.move_up.size(), tokens.move_down.size()) +
                                  tokens.separator.size() + 16;
    return 256 + per_point * zarvik_plot::chunk_points(path, from);
  }
  // next is the tool that follows this text, empty for the last chunk. A moved-from string has no
  // promised content, so text is replaced; the remembered tool, force and speed carry on.
  void close_chunk(std::optional<toolpath::JobTool> next) {
    chunks.push_back({std::move(text), std::move(next)});
    text = std::string();
  }
};

}  // namespace

std::string format_int(std::int64_t v) { return std::to_string(v); }

std::int64_t to_plotter_units(double v, double per_unit) {
  return kv::saturate_round<std::int64_t>(v * per_unit);
}

std::string cancel_text(const profile::HpglTokens& t, zarvik_plot::EndAction end) {
  std::string out;
  if (end == zarvik_plot::EndAction::return_home && t.home) out += *t.home + t.separator;
  out += t.footer + t.separator;
  return out;
}

// The frame comes from the page, else the printed content, else what the pen draws. Page marks lie
// inside the edge, so the outset turns negative: a 210 by 297 page in mm at scale 1 with offset 10
// gives {10, 10, 190, 277}. Content from 20 to 120 by 30 to 80 with offset 5 gives {15, 25, 110,
// 60}.
MarkerFrame marker_frame(const toolpath::Toolpath& path, const PlotOptions& o,
                         const std::optional<PrintFrame>& print) {
  const double k = mm_factor(o);
  const auto& rm = o.reg_marks;
  Point p0, p1;
  double outset = rm.offset * k;
  if (rm.placement == zarvik_plot::MarkPlacement::page && o.artboard_size) {
    p0 = {0, 0};
    p1 = {o.artboard_size->width * o.scale, o.artboard_size->height * o.scale};
    outset = -outset;
  } else if (print) {
    p0 = {print->content.x0, print->content.y0};
    p1 = {print->content.x1, print->content.y1};
  } else {
    const DrawBox b = drawing_box(path);
    p0 = {b.x0, b.y0};
    p1 = {b.x1, b.y1};
  }
  return {p0.x - outset, p0.y - outset, p1.x - p0.x + 2 * outset, p1.y - p0.y + 2 * outset};
}

kv::Result<GeneratedJob> emit_hpgl(const toolpath::Toolpath& path, const PlotOptions& o,
                                   const std::optional<PrintFrame>& print) {
  KV_TRY(const profile::MachineProfile* machine, profile::resolve_profile(o));
  const profile::HpglTokens* tokens = profile::hpgl_tokens(*machine);
  if (!tokens) return kv::fail(machine->display_name() + " does not use HPGL.");
  const bool pnc = o.reg_marks.enabled;
  if (pnc && !machine->capabilities.print_and_cut)
    return kv::fail(machine->display_name() +
                    " has no registration camera, so it cannot run a print-and-cut job.");

  Emitter e(*tokens, machine->capabilities.heads);
  e.text.reserve(e.bytes_ahead(path, 0));
  e.cut_head = o.cut_head;
  e.draw_head = o.draw_head;
  e.up_speed = path.up_speed;
  // 1016 is 40 * 25.4: the same plotter unit, counted per inch.
  e.u = o.units == Units::inch ? 1016 : 40;
  // Taken as already selected, so a job that starts with the cutting pen sends no tool command.
  e.current_tool = tokens->pen_cut;
  if (pnc) {
    const MarkerFrame f = marker_frame(path, o, print);
    e.frame = std::pair{f, o.reg_marks.marker_orient};
    const std::string wm = e.units(f.width), hm = e.units(f.height);
    std::string wf = wm, hf = hm;
    if (o.reg_marks.fsize_source == zarvik_plot::FsizeSource::design_box) {
      const DrawBox b = drawing_box(path);
      wf = e.units(b.x1 - b.x0);
      hf = e.units(b.y1 - b.y0);
    }
    // Height goes first unless swapped: a frame 100 mm wide and 50 mm high gives TB26,2000,4000,
    // or TB26,4000,2000 with the swap.
    const bool swap = o.reg_marks.swap_dims;
    // These commands stand in for the profile's header, which a print-and-cut job does not send.
    // PA makes the coordinates absolute.
    e.push("IN;PA;");
    e.push("FSIZE" + (swap ? wf + "," + hf : hf + "," + wf) + ";");
    e.push("CMD:18,1;");
    e.push("TB26," + (swap ? wm + "," + hm : hm + "," + wm) + ";");
  } else {
    e.push(tokens->header);
  }

  const auto& segs = path.segments;
  // Filled backwards so that each travel knows the speed of the next draw. Up, down at 30, up,
  // down without a speed gives 30, 30, none, none: a draw without a speed clears the value.
  std::vector<std::optional<double>> speed_ahead(segs.size());
  std::optional<double> carried;
  for (std::size_t i = segs.size(); i-- > 0;) {
    if (segs[i].pen == Pen::down) carried = segs[i].attrs ? segs[i].attrs->speed : std::nullopt;
    speed_ahead[i] = carried;
  }

  for (std::size_t i = 0; i < segs.size(); ++i) {
    const Segment& s = segs[i];
    if (s.pen == Pen::up) {
      // The coming draw's tool is chosen before the travel, and before set_speed, whose record
      // select_tool would clear.
      if (i + 1 < segs.size() && segs[i + 1].pen == Pen::down && segs[i + 1].attrs)
        e.select_tool(e.tool_for(*segs[i + 1].attrs));
      // The travel speed is sent only if the next draw has a speed to replace it; otherwise that
      // draw would run at the travel speed.
      if (e.up_speed && speed_ahead[i]) e.set_speed(*e.up_speed);
      if (!s.points.empty()) e.travel(s.points.back());
      if (s.tool_change) {
        e.close_chunk(s.tool_change);
        e.text.reserve(e.bytes_ahead(path, i + 1));
      }
      continue;
    }
    if (s.attrs) e.draw(*s.attrs);
    if (s.points.size() < 2) continue;
    // One command carries the whole segment after its first point: (1,2), (3,4), (5,6) in mm,
    // unframed and with a comma separator, give 120,160,200,240.
    if (tokens->batch_draws) {
      e.coords.clear();
      for (std::size_t j = 1; j < s.points.size(); ++j) {
        if (j > 1) e.coords += tokens->coord_separator;
        e.append_pair(e.coords, s.points[j]);
      }
      const std::string_view values[] = {e.coords};
      profile::append_filled(e.text, e.move_down, values);
      e.text += tokens->separator;
    } else {
      for (std::size_t j = 1; j < s.points.size(); ++j) e.fill(e.move_down, e.framed(s.points[j]));
    }
  }

  switch (o.end_action) {
    case zarvik_plot::EndAction::return_home:
      if (tokens->home) e.push(*tokens->home);
      break;
    case zarvik_plot::EndAction::stay:
      if (!segs.empty() && !segs.back().points.empty()) e.travel(segs.back().points.back());
      break;
    // The far corner is taken after framing, since the frame can swap or reverse the axes, and
    // travel_raw then avoids framing it twice. Largest x 100 and y 50 in mm end at 130, 80,
    // written as 5200 and 3200. A path without points adds no move.
    case zarvik_plot::EndAction::advance: {
      double mx = -std::numeric_limits<double>::infinity(), my = mx;
      bool any = false;
      for (const auto& s : segs)
        for (const Point& p : s.points) {
          const Point q = e.framed(p);
          mx = std::fmax(mx, q.x), my = std::fmax(my, q.y);
          any = true;
        }
      const double k = mm_factor(o);
      if (any) e.travel_raw({mx + 30 * k, my + 30 * k});
      break;
    }
  }
  // The footer must be pushed before close_chunk moves the text away, or it would miss the last
  // chunk.
  e.push(tokens->footer);
  GeneratedJob job;
  job.format = "hpgl";
  job.cancel = cancel_text(*tokens, o.end_action);
  e.close_chunk(std::nullopt);
  job.chunks = std::move(e.chunks);
  job.tools = path.tools;
  return job;
}

kv::Result<std::string> generate_hpgl_text(const toolpath::Toolpath& path,
                                           const PlotOptions& options,
                                           const std::optional<PrintFrame>& print) {
  KV_TRY(GeneratedJob job, emit_hpgl(path, options, print));
  return zarvik_plot::joined_text(job.chunks);
}

}  // namespace hpgl
