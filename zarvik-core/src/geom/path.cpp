/*
 * Converts paths between anchors with optional handles and flat lists of curve elements, and
 * writes them as SVG path data. Going out, a closed subpath gets a drawn way back before its
 * close; coming in, that way back is folded into the first anchor again. Text is made from the
 * element form one subpath at a time, and a curve path given for writing passes through anchors
 * first, so its closing points are merged the same way.
 */
#include "zarvik-core/geom/path.h"

#include <algorithm>
#include <optional>
#include <span>

#include "zarvik-core/svg/svgpath.h"

namespace path {

using curve::BezPath;
using model::Anchor;
using model::SubPath;
using model::VectorPath;

namespace {

void append_segment(BezPath& out, const Anchor& a, const Anchor& b) {
  // One handle is enough to make the segment a cubic; the missing one falls back to its own
  // anchor's point.
  if (a.handle_out || b.handle_in) {
    out.curve_to(to_curve(a.handle_out.value_or(a.point)), to_curve(b.handle_in.value_or(b.point)),
                 to_curve(b.point));
  } else {
    out.line_to(to_curve(b.point));
  }
}

void append_subpath(BezPath& out, const SubPath& sub) {
  const auto& anchors = sub.anchors;
  // Leaving before the move also skips the close, so a closed subpath without anchors adds no
  // elements.
  if (anchors.empty()) return;
  out.move_to(to_curve(anchors.front().point));
  for (std::size_t i = 1; i < anchors.size(); ++i) append_segment(out, anchors[i - 1], anchors[i]);
  if (sub.closed) {
    // Drawn even when the ends coincide, so the way back can merge it.
    if (anchors.size() >= 2) append_segment(out, anchors.back(), anchors.front());
    out.close_path();
  }
}

}  // namespace

BezPath to_bezpath(const VectorPath& path) {
  BezPath out;
  std::size_t elements = 0;
  // Room for the largest case: a closed subpath of 4 anchors gives a move, 3 segments, the closing
  // segment and a close, 6 elements.
  for (const SubPath& sub : path.subpaths) elements += sub.anchors.size() + 2;
  out.els.reserve(elements);
  for (const SubPath& sub : path.subpaths) append_subpath(out, sub);
  return out;
}

void merge_closing_anchor(SubPath& sub) {
  auto& anchors = sub.anchors;
  if (anchors.size() < 2) return;
  // Written so that a NaN distance never merges.
  if (!(curve::distance(to_curve(anchors.back().point), to_curve(anchors.front().point)) <= kMergeDistance)) return;
  // The last anchor's incoming handle shapes the segment that ends at the start, so the front
  // takes it over before the pop. A closed square arrives with 5 anchors, the fifth on the first,
  // and leaves with 4.
  anchors.front().handle_in = anchors.back().handle_in;
  anchors.pop_back();
}

namespace {

// Elements need an open subpath: those before the first move, or between a close and the next
// move, are dropped.
VectorPath model_path_of(std::span<const curve::PathEl> els) {
  constexpr double two_thirds = 0.6666666666666666;
  VectorPath out;
  out.subpaths.reserve(static_cast<std::size_t>(
      std::count_if(els.begin(), els.end(), [](const curve::PathEl& el) { return el.kind == curve::ElKind::move_to; })));
  std::optional<SubPath> current;
  for (std::size_t at = 0; at < els.size(); ++at) {
    const curve::PathEl& el = els[at];
    switch (el.kind) {
      case curve::ElKind::move_to: {
        if (current) out.subpaths.push_back(std::move(*current));
        current = SubPath{{}, false};
        std::size_t anchors = 1;  // at most one per element up to the next move
        while (at + anchors < els.size() && els[at + anchors].kind != curve::ElKind::move_to) ++anchors;
        current->anchors.reserve(anchors);
        current->anchors.push_back(Anchor{to_model(el.p[0]), {}, {}});
        break;
      }
      case curve::ElKind::line_to:
        if (!current) break;
        current->anchors.push_back(Anchor{to_model(el.p[0]), {}, {}});
        break;
      case curve::ElKind::quad_to: {
        if (!current || current->anchors.empty()) break;
        Anchor& last = current->anchors.back();
        curve::Point p0 = to_curve(last.point), c = el.p[0], p = el.p[1];
        // Raises the quadratic to a cubic: each handle lies two thirds of the way from its end to
        // the control point. With ends 0 and 6 and control 3, the handles land at 2 and 4.
        last.handle_out = to_model(p0 + (c - p0) * two_thirds);
        current->anchors.push_back(Anchor{to_model(p), to_model(p + (c - p) * two_thirds), {}});
        break;
      }
      case curve::ElKind::curve_to:
        if (!current) break;
        if (!current->anchors.empty()) current->anchors.back().handle_out = to_model(el.p[0]);
        current->anchors.push_back(Anchor{to_model(el.p[2]), to_model(el.p[1]), {}});
        break;
      case curve::ElKind::close:
        if (!current) break;
        merge_closing_anchor(*current);
        current->closed = true;
        out.subpaths.push_back(std::move(*current));
        // A moved-from optional still holds a value, so without the reset the same subpath would
        // be pushed a second time.
        current.reset();
        break;
    }
  }
  if (current) out.subpaths.push_back(std::move(*current));
  return out;
}

}  // namespace

VectorPath from_bezpath(const BezPath& bez) { return model_path_of(bez.els); }

std::string to_svg_data(const VectorPath& path) {
  std::string out;
  append_svg_data(out, path);
  return out;
}

namespace {

// `places` below zero: the shortest digits that read back.
void append_piece(std::string& out, const BezPath& piece, int places) {
  if (places < 0)
    svgpath::append(out, piece);
  else
    svgpath::append_fixed(out, piece, places);
}

// `piece` is scratch room, kept by callers that write many paths.
void append_data(std::string& out, const VectorPath& path, int places, BezPath& piece) {
  // Subpath by subpath through one small curve path, never the whole path
  // at once; the text is the same as the whole curve path's.
  const std::size_t start = out.size();
  for (const SubPath& sub : path.subpaths) {
    piece.els.clear();
    append_subpath(piece, sub);
    if (piece.els.empty()) continue;
    // Compared with the length on entry, not with zero, so text already in the string gets no
    // space after it.
    if (out.size() != start) out += ' ';
    append_piece(out, piece, places);
  }
}

std::string data_of(const BezPath& bez, int places) {
  // Nothing carries over a move-to in the way back, so the path is taken
  // one subpath at a time, never whole in the document's form.
  std::string out;
  std::size_t points = 0;
  for (const curve::PathEl& el : bez.els) points += static_cast<std::size_t>(el.point_count());
  out.reserve(bez.els.size() * 4 + points * (places < 0 ? 24 : 12));
  const std::span<const curve::PathEl> els = bez.els;
  BezPath piece;
  for (std::size_t begin = 0; begin < els.size();) {
    std::size_t end = begin + 1;
    while (end < els.size() && els[end].kind != curve::ElKind::move_to) ++end;
    const VectorPath sub_path = model_path_of(els.subspan(begin, end - begin));
    // append_data puts no space before its first piece, so the gap between slices is made here. A
    // slice without anchors writes nothing and gets none.
    if (!out.empty() && !is_empty(sub_path)) out += ' ';
    append_data(out, sub_path, places, piece);
    begin = end;
  }
  return out;
}

}  // namespace

std::string svg_data_of(const BezPath& bez) { return data_of(bez, -1); }
// A negative count is raised to 0, since below zero would select the shortest digits instead.
std::string svg_data_of(const BezPath& bez, int places) { return data_of(bez, std::max(places, 0)); }

void append_svg_data(std::string& out, const VectorPath& path) {
  BezPath piece;
  append_data(out, path, -1, piece);
}
void append_svg_data(std::string& out, const VectorPath& path, int places) {
  BezPath piece;
  append_data(out, path, std::max(places, 0), piece);
}

void apply_affine(VectorPath& path, const curve::Affine& m) {
  for (SubPath& sub : path.subpaths) {
    for (Anchor& a : sub.anchors) {
      a.point = to_model(m * to_curve(a.point));
      // Handles are absolute positions, so they take the full transform; an absent one stays
      // absent, which keeps a line a line.
      if (a.handle_in) a.handle_in = to_model(m * to_curve(*a.handle_in));
      if (a.handle_out) a.handle_out = to_model(m * to_curve(*a.handle_out));
    }
  }
}

bool is_empty(const VectorPath& path) {
  for (const SubPath& sub : path.subpaths)
    if (!sub.anchors.empty()) return false;
  return true;
}

std::uint64_t anchor_count(const VectorPath& path) {
  std::uint64_t n = 0;
  for (const SubPath& sub : path.subpaths) n += sub.anchors.size();
  return n;
}

}  // namespace path
