#include "zarvik-core/geom/path.h"

#include "zarvik-core/svg/svgpath.h"

#include <optional>

namespace path {

using curve::BezPath;
using model::Anchor;
using model::SubPath;
using model::VectorPath;

namespace {

void append_segment(BezPath& out, const Anchor& a, const Anchor& b) {
  if (a.handle_out || b.handle_in) {
    out.curve_to(to_curve(a.handle_out.value_or(a.point)), to_curve(b.handle_in.value_or(b.point)),
                 to_curve(b.point));
  } else {
    out.line_to(to_curve(b.point));
  }
}

}  // namespace

BezPath to_bezpath(const VectorPath& path) {
  BezPath out;
  for (const SubPath& sub : path.subpaths) {
    const auto& anchors = sub.anchors;
    if (anchors.empty()) continue;
    out.move_to(to_curve(anchors.front().point));
    for (std::size_t i = 1; i < anchors.size(); ++i) append_segment(out, anchors[i - 1], anchors[i]);
    if (sub.closed) {
      // Drawn even when the ends coincide, so the way back can merge it.
      if (anchors.size() >= 2) append_segment(out, anchors.back(), anchors.front());
      out.close_path();
    }
  }
  return out;
}

void merge_closing_anchor(SubPath& sub) {
  auto& anchors = sub.anchors;
  if (anchors.size() < 2) return;
  // Written so that a NaN distance never merges.
  if (!(curve::distance(to_curve(anchors.back().point), to_curve(anchors.front().point)) <= kMergeDistance)) return;
  anchors.front().handle_in = anchors.back().handle_in;
  anchors.pop_back();
}

VectorPath from_bezpath(const BezPath& bez) {
  constexpr double two_thirds = 0.6666666666666666;
  VectorPath out;
  std::optional<SubPath> current;
  for (const curve::PathEl& el : bez.els) {
    switch (el.kind) {
      case curve::ElKind::move_to:
        if (current) out.subpaths.push_back(std::move(*current));
        current = SubPath{{Anchor{to_model(el.p[0]), {}, {}}}, false};
        break;
      case curve::ElKind::line_to:
        if (!current) break;
        current->anchors.push_back(Anchor{to_model(el.p[0]), {}, {}});
        break;
      case curve::ElKind::quad_to: {
        if (!current || current->anchors.empty()) break;
        Anchor& last = current->anchors.back();
        curve::Point p0 = to_curve(last.point), c = el.p[0], p = el.p[1];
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
        current.reset();
        break;
    }
  }
  if (current) out.subpaths.push_back(std::move(*current));
  return out;
}

std::string to_svg_data(const VectorPath& path) { return svgpath::write(to_bezpath(path)); }

void append_svg_data(std::string& out, const VectorPath& path) { svgpath::append(out, to_bezpath(path)); }

void apply_affine(VectorPath& path, const curve::Affine& m) {
  for (SubPath& sub : path.subpaths) {
    for (Anchor& a : sub.anchors) {
      a.point = to_model(m * to_curve(a.point));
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
