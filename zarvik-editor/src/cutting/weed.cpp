/*
 * Draws boxes around artwork and straight lines that cross a box while staying off the artwork.
 * begin_weed_lines prepares a session with the box's bounds, its area and a keep-out region;
 * weed_line_segments cuts one level or upright line against these without touching the document,
 * and add_weed_lines repeats that for many lines and stores the pieces as objects. The session is
 * a snapshot, so it must be made again after the box or artwork changes.
 */
#include "zarvik-editor/cutting/weed.h"

#include <algorithm>
#include <cmath>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/offset.h"
#include "zarvik-editor/cutting/outline.h"

namespace cutting {
namespace {

constexpr double kMinExtent = 0.001;
constexpr double kJoinEnds = 1e-6;

std::optional<curve::Rect> world_bounds(const model::Object& o) { return curve::bounding_box(object_paths::world_path(o)); }

std::optional<curve::Rect> joined(std::optional<curve::Rect> a, const std::optional<curve::Rect>& b) {
  if (!b) return a;
  if (!a) return b;
  return curve::union_rect(*a, *b);
}

std::optional<std::uint64_t> make_box(model::Document& doc, const curve::Rect& bounds, double offset, double radius) {
  // A positive offset grows all sides: 0 to 10 with offset 2 starts at -2 and is 14 wide. A
  // negative one can leave nothing, which gives no box.
  const double x0 = bounds.x0 - offset, y0 = bounds.y0 - offset;
  const double w = bounds.x1 + offset - x0, h = bounds.y1 + offset - y0;
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  // The radius stops at half the shorter side, so 8 on a 20 by 10 box becomes 5; a non-finite or
  // negative one becomes 0.
  const double r = std::min(std::min(w, h) / 2, std::isfinite(radius) ? std::max(radius, 0.0) : 0.0);
  model::Geometry g = r > 0 ? model::Geometry{model::Primitive{model::primitive::RoundedRect{w, h, r}}}
                            : model::Geometry{model::Primitive{model::primitive::Rect{w, h}}};
  model::Object box = edit::new_object(doc, "Weed box", "weed_box", std::move(g), {1, 0, 0, 1, x0, y0});
  box.style.fill.reset();
  return edit::add_on_top(doc, std::move(box));
}

std::vector<overlay::Ring> world_rings(const model::Object& o) {
  std::vector<overlay::Ring> out;
  for (const curve::Polyline& line : curve::flatten_polylines(object_paths::world_path(o), kOutlineFlatten)) {
    if (line.points.size() < 3) continue;
    overlay::Ring ring;
    for (const curve::Point& p : line.points) ring.push_back({p.x, p.y});
    out.push_back(std::move(ring));
  }
  return out;
}

// The x (or y) intervals of the polylines, along the line's axis.
std::vector<std::pair<double, double>> along(const std::vector<overlay::Polyline>& parts, bool horizontal) {
  std::vector<std::pair<double, double>> out;
  for (const overlay::Polyline& part : parts) {
    if (part.empty()) continue;
    double lo = INFINITY, hi = -INFINITY;
    for (const overlay::Point& p : part) {
      const double v = horizontal ? p.x : p.y;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    out.emplace_back(lo, hi);
  }
  // weed_line_segments walks these from low to high, so the order is needed.
  std::stable_sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::vector<std::uint64_t> add_weed_box(model::Document& doc, const std::vector<std::uint64_t>& ids, double offset,
                                        double radius, bool separate) {
  if (!std::isfinite(offset)) offset = 0;
  std::vector<std::uint64_t> out;
  // With no ids, separate has no effect and one box goes round all visible objects.
  if (separate && !ids.empty()) {
    for (std::uint64_t id : ids) {
      // Looked up anew each round, since make_box adds to the document and an earlier pointer may
      // no longer hold.
      const model::Object* o = edit::find_object(doc, id);
      if (!o) continue;
      if (auto b = world_bounds(*o))
        if (auto box = make_box(doc, *b, offset, radius)) out.push_back(*box);
    }
    return out;
  }
  std::optional<curve::Rect> all;
  if (ids.empty()) {
    for (const model::Layer& layer : doc.layers)
      if (layer.visible)
        for (const model::Object& o : layer.objects)
          if (o.visible) all = joined(all, world_bounds(o));
  } else {
    for (std::uint64_t id : ids)
      if (const model::Object* o = edit::find_object(doc, id)) all = joined(all, world_bounds(*o));
  }
  if (all)
    if (auto box = make_box(doc, *all, offset, radius)) out.push_back(*box);
  return out;
}

std::optional<WeedSession> begin_weed_lines(const model::Document& doc, const std::vector<std::uint64_t>& ids,
                                            std::uint64_t box_id, double gap) {
  const model::Object* box = edit::find_object(doc, box_id);
  if (!box) return std::nullopt;
  WeedSession s;
  const auto rect = world_bounds(*box);
  if (!rect) return std::nullopt;
  s.rect = {rect->x0, rect->y0, rect->x1, rect->y1};
  s.box = overlay::union_rings(world_rings(*box));

  std::vector<overlay::Ring> art;
  auto add = [&](const model::Object& o) {
    for (overlay::Ring& r : object_outline(o)) art.push_back(std::move(r));
  };
  // With no ids the box itself is left out, or its own outline would join the keep-out region.
  if (ids.empty()) {
    for (const model::Layer& layer : doc.layers)
      if (layer.visible)
        for (const model::Object& o : layer.objects)
          if (o.visible && o.id != box_id) add(o);
  } else {
    for (std::uint64_t id : ids)
      if (const model::Object* o = edit::find_object(doc, id)) add(*o);
  }
  // Only outer outlines: no line enters a letter's counter.
  std::vector<overlay::Ring> outers;
  for (overlay::Shape& shape : overlay::union_rings(art)) outers.push_back(std::move(shape.outer));
  // United again, because an outline inside another's hole now lies within a filled area.
  s.keep_out = overlay::union_rings(outers);
  if (std::isfinite(gap) && gap > 0)
    s.keep_out = overlay::offset_shapes(s.keep_out, gap, overlay::JoinKind::Round, offset::round_step(gap));
  return s;
}

// For a level line pos is y and the pieces run along x; an upright one swaps them. Positions
// outside the box's bounds give nothing.
std::vector<double> weed_line_segments(const WeedSession& s, bool horizontal, double pos) {
  const double lo = horizontal ? s.rect.y0 : s.rect.x0, hi = horizontal ? s.rect.y1 : s.rect.x1;
  if (!std::isfinite(pos) || pos < lo || pos > hi) return {};
  // One unit past each side, so the line runs right across the box's edges; the surplus is clamped
  // off below.
  const double from = (horizontal ? s.rect.x0 : s.rect.y0) - 1, to = (horizontal ? s.rect.x1 : s.rect.y1) + 1;
  auto point = [&](double v) { return horizontal ? overlay::Point{v, pos} : overlay::Point{pos, v}; };
  const auto crossings = along(overlay::clip_polylines({{point(from), point(to)}}, s.box), horizontal);
  if (crossings.empty()) return {};
  double a = crossings.front().first, b = crossings.front().second;
  // Only the first entry and the last exit count, so a notch in the box is bridged.
  for (const auto& c : crossings) a = std::min(a, c.first), b = std::max(b, c.second);
  a = std::max(a, from + 1), b = std::min(b, to - 1);
  if (b - a <= kMinExtent) return {};

  // The line minus the keep-out region.
  std::vector<std::pair<double, double>> pieces;
  double at = a;
  for (const auto& [k0, k1] : along(overlay::clip_polylines({{point(a), point(b)}}, s.keep_out), horizontal)) {
    if (k0 > at) pieces.emplace_back(at, k0);
    // The position only moves forward, which handles overlapping intervals: 0 to 100 with keep-out
    // [20, 30] and [25, 50] gives [0, 20] and [50, 100].
    at = std::max(at, k1);
  }
  if (at < b) pieces.emplace_back(at, b);
  std::vector<double> out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    auto [p0, p1] = pieces[i];
    while (i + 1 < pieces.size() && pieces[i + 1].first - p1 <= kJoinEnds) p1 = pieces[++i].second;
    const overlay::Point q0 = point(p0), q1 = point(p1);
    // Four numbers per piece: start x, start y, end x, end y. add_weed_lines reads them in this
    // stride.
    out.insert(out.end(), {q0.x, q0.y, q1.x, q1.y});
  }
  return out;
}

std::vector<std::uint64_t> add_weed_lines(model::Document& doc, const WeedSession& session,
                                          const std::vector<double>& pairs, std::uint64_t box_id) {
  std::vector<std::uint64_t> out;
  // The list alternates a flag, non-zero for horizontal, and a position; an unpaired last value is
  // ignored.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const std::vector<double> seg = weed_line_segments(session, pairs[i] != 0, pairs[i + 1]);
    for (std::size_t k = 0; k + 3 < seg.size(); k += 4) {
      model::VectorPath line;
      model::SubPath sp;
      sp.anchors.push_back(model::Anchor{{seg[k], seg[k + 1]}, std::nullopt, std::nullopt});
      sp.anchors.push_back(model::Anchor{{seg[k + 2], seg[k + 3]}, std::nullopt, std::nullopt});
      line.subpaths.push_back(std::move(sp));
      model::Object o = edit::new_object(doc, "Weed Line", "weed_line", model::Geometry{std::move(line)});
      o.style.fill.reset();
      out.push_back(o.id);
      // Located afresh for every line, because each insertion can shift the box's layer or index.
      // In a group, inserting at the box's index puts the line directly below it.
      const auto at = edit::locate(doc, box_id);
      if (!at) {
        edit::add_on_top(doc, std::move(o));
      } else if (doc.layers[at->layer].is_group) {
        auto& objects = doc.layers[at->layer].objects;
        objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(at->index), std::move(o));
      } else {
        edit::insert_own_layer(doc, at->layer, std::move(o));
      }
    }
  }
  return out;
}

}  // namespace cutting
