/*
 * Cuts straight gaps through the strokes around enclosed clear areas, so that what lies inside
 * them stays attached to the surroundings, as in a stencil letter. For each object, contours_of
 * turns the closed subpaths into polygons with a nesting depth, and walk follows a vertical line
 * from a clear area across the next stroke. auto_bridge makes a rectangle from each such crossing,
 * and cut_out subtracts the rectangles from the true curves one after another. The polygons serve
 * only to find the places. Coordinates are world coordinates throughout, and each object ends up
 * in the report as changed or skipped, unless its id is not found.
 */
#include "zarvik-editor/cutting/bridge.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/curve_shapes.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/json/json.h"
#include "zarvik-editor/cutting/boolean_op.h"

template <>
struct json::Codec<cutting::BridgeSkipped> : json::Record<cutting::BridgeSkipped> {
  static constexpr std::string_view name = "BridgeSkippedJs";
  static constexpr json::Field fields[] = {json::field<&cutting::BridgeSkipped::id>("id"),
                                           json::field<&cutting::BridgeSkipped::name>("name"),
                                           json::field<&cutting::BridgeSkipped::reason>("reason")};
};
template <>
struct json::Codec<cutting::BridgeReport> : json::Record<cutting::BridgeReport> {
  static constexpr std::string_view name = "BridgeReportJs";
  static constexpr json::Field fields[] = {json::field<&cutting::BridgeReport::changed>("changed"),
                                           json::field<&cutting::BridgeReport::bridges>("bridges"),
                                           json::field<&cutting::BridgeReport::skipped>("skipped")};
};

namespace cutting {
namespace {

constexpr double kFlatten = 0.05;
constexpr double kMinArea = 1e-9;
constexpr double kMinSize = 0.25;
constexpr double kProbe = 0.01;
constexpr double kMinGap = 1e-9;
constexpr double kLengthAccuracy = 0.1;
// Offsets in bridge widths from the centre line. A width of 4 probes the stroke at x - 2, x - 1, x
// + 1 and x + 2.
constexpr double kSampleAt[] = {-0.5, -0.25, 0.25, 0.5};

// The points form an implicitly closed ring without a repeated last point. The depth is the number
// of other contours around the probe: in a plain ring shape the outer contour has 0 and the hole
// 1.
struct Contour {
  std::vector<curve::Point> pts;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  curve::Point probe;
  int depth = 0;
};

// Counts the edges passing to the right of p, upward in y as +1 and downward as -1. One end of
// each edge's y range is excluded, so a vertex at p's height is not counted twice. For the square
// (0,0) (2,0) (2,2) (0,2) and p = (1,1) only the edge at x = 2 counts, giving 1.
int winding(const std::vector<curve::Point>& pts, curve::Point p) {
  int w = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const curve::Point a = pts[i], b = pts[(i + 1) % pts.size()];
    const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y && b.y > p.y && side > 0) ++w;
    if (a.y > p.y && b.y <= p.y && side < 0) --w;
  }
  return w;
}

// Signed shoelace area, positive for the same direction in which winding gives +1. probe_point
// relies on this sign to choose the inner side.
double ring_area(const std::vector<curve::Point>& pts) {
  double s = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const curve::Point a = pts[i], b = pts[(i + 1) % pts.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

// A point 0.01 px inside the flattened contour, or none when the contour
// does not tell its inside there. The place is the middle of the longest
// curve segment, taken on the flattened polygon itself: the curve lies up
// to the flattening tolerance (0.05 px) off the polygon, so a point 0.01 px
// inside the curve can lie outside the polygon the tests use.
std::optional<curve::Point> probe_point(const curve::BezPath& form, const std::vector<curve::Point>& pts,
                                        double area) {
  const auto segs = curve::segments(form);
  if (segs.empty() || pts.size() < 3) return std::nullopt;
  std::size_t longest = 0;
  double best = -1;
  for (std::size_t i = 0; i < segs.size(); ++i)
    if (double len = curve::arclen(segs[i], kLengthAccuracy); len > best) best = len, longest = i;
  const curve::Point mid = curve::eval(segs[longest], 0.5);
  // The polygon edge nearest that middle, and the polygon's longest edge.
  std::size_t nearest = 0, widest = 0;
  double near_d = INFINITY, wide_l = -1;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const curve::Point a = pts[i], b = pts[(i + 1) % pts.size()];
    const curve::Vec2 ab = b - a;
    const double l2 = ab.x * ab.x + ab.y * ab.y;
    // The nearest point of the edge to mid, clamped to its ends. An edge without length uses its
    // start instead of dividing by zero.
    const double t = l2 > 0 ? std::clamp(((mid.x - a.x) * ab.x + (mid.y - a.y) * ab.y) / l2, 0.0, 1.0) : 0.0;
    const double d = curve::distance(mid, a + ab * t);
    if (d < near_d) near_d = d, nearest = i;
    if (l2 > wide_l) wide_l = l2, widest = i;
  }
  // For a positive area the inside lies to the left of each edge, otherwise to the right. The edge
  // (0,0) to (2,0) of a positive square gives the inner point (1, 0.01).
  const double k = area > 0 ? kProbe : -kProbe;
  for (std::size_t edge : {nearest, widest}) {
    const curve::Point a = pts[edge], b = pts[(edge + 1) % pts.size()];
    const curve::Vec2 t = b - a;
    const double len = curve::hypot(t);
    if (!(len > 0)) continue;
    const curve::Point at = curve::lerp(a, b, 0.5);
    const curve::Vec2 left{-t.y / len, t.x / len};
    const curve::Point in{at.x + left.x * k, at.y + left.y * k};
    const curve::Point out{at.x - left.x * k, at.y - left.y * k};
    // Both sides are tested because the contour may be thinner than the probe distance or cross
    // itself. If the nearest edge fails, the widest gets a try.
    if (winding(pts, in) != 0 && winding(pts, out) == 0) return in;
  }
  return std::nullopt;
}

// The non-zero rule over the sum of all contours: a hole running against its outline gives 1 - 1 =
// 0 and is clear, while one running the same way gives 2 and counts as filled.
struct Shape {
  std::vector<Contour> contours;
  bool filled(curve::Point p) const {
    int w = 0;
    for (const Contour& c : contours) w += winding(c.pts, p);
    return w != 0;
  }
  // The deepest contour holding p; -1 for none.
  int innermost(curve::Point p) const {
    int best = -1;
    for (std::size_t i = 0; i < contours.size(); ++i)
      if (winding(contours[i].pts, p) != 0 && (best < 0 || contours[i].depth > contours[best].depth))
        best = static_cast<int>(i);
    return best;
  }
  // The sorted y values where contours cross the vertical line at x. Each edge owns only its end
  // with the smaller x, so a line through a shared vertex is not counted once too often, and
  // vertical edges drop out before the division.
  std::vector<double> crossings(double x) const {
    std::vector<double> ys;
    for (const Contour& c : contours)
      for (std::size_t i = 0; i < c.pts.size(); ++i) {
        const curve::Point a = c.pts[i], b = c.pts[(i + 1) % c.pts.size()];
        if ((a.x <= x && x < b.x) || (b.x <= x && x < a.x)) ys.push_back(a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x));
      }
    std::sort(ys.begin(), ys.end());
    return ys;
  }
};

struct Walk {
  double near = 0, far = 0;
  curve::Point beyond;  // a point of the clear region past the far end
};

// From the island's gap furthest in direction d along the line at x, the
// stroke crossed next: where the line enters the shape and leaves it again.
std::optional<Walk> walk(const Shape& shape, int island, double x, int d) {
  // Neighbouring crossings bound intervals that are wholly filled or clear, so testing the middle
  // is enough. For a ring with crossings 0, 30, 70 and 100, the hole is gap 1. Going down in y
  // gives near 30, far 0 and a point beyond at -1; going up gives 70, 100 and 101.
  const std::vector<double> ys = shape.crossings(x);
  if (ys.size() < 2) return std::nullopt;
  auto clear = [&](std::size_t k) { return !shape.filled({x, (ys[k] + ys[k + 1]) / 2}); };
  std::optional<std::size_t> gap;
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    if (ys[k + 1] - ys[k] < kMinGap || !clear(k)) continue;
    // Clear space that belongs to another contour, for example a hole nested deeper, is no
    // starting point for this island.
    if (shape.innermost({x, (ys[k] + ys[k + 1]) / 2}) != island) continue;
    // Gaps come in ascending order: downward the first match is final, upward each later match
    // replaces the one before.
    if (!gap || d > 0) gap = k;
    if (d < 0) break;
  }
  if (!gap) return std::nullopt;
  // Gap k lies between crossings k and k + 1; walking up from crossing
  // j enters gap j - 1, walking down enters gap j.
  std::optional<double> near;
  if (d < 0) {
    for (std::size_t j = *gap + 1; j-- > 0;) {
      // Past the outermost crossing there is only clear space. Crossings between two filled
      // intervals, as where contours overlap, set neither near nor far, so overlapping strokes are
      // crossed as one.
      const bool out = j == 0 || clear(j - 1);
      if (!near && !out) near = ys[j];
      else if (near && out) return Walk{*near, ys[j], {x, j == 0 ? ys[j] - 1 : (ys[j - 1] + ys[j]) / 2}};
    }
  } else {
    for (std::size_t j = *gap + 1; j < ys.size(); ++j) {
      const bool out = j + 1 == ys.size() || clear(j);
      if (!near && !out) near = ys[j];
      else if (near && out) return Walk{*near, ys[j], {x, j + 1 == ys.size() ? ys[j] + 1 : (ys[j] + ys[j + 1]) / 2}};
    }
  }
  return std::nullopt;
}

// Each subpath is flattened on its own, and contours that cannot bound a usable area are left out
// before depths are counted.
Shape contours_of(const model::VectorPath& closed) {
  Shape shape;
  for (const model::SubPath& sp : closed.subpaths) {
    const curve::BezPath sub = path::to_bezpath(model::VectorPath{{sp}});
    for (const curve::Polyline& line : curve::flatten_polylines(sub, kFlatten)) {
      Contour c;
      // Repeated points and the closing point go, because the ring functions join the last point
      // to the first themselves.
      for (const curve::Point& p : line.points)
        if (c.pts.empty() || !(p == c.pts.back())) c.pts.push_back(p);
      while (c.pts.size() > 1 && c.pts.back() == c.pts.front()) c.pts.pop_back();
      if (c.pts.size() < 3) continue;
      const double area = ring_area(c.pts);
      if (std::fabs(area) <= kMinArea) continue;
      for (const curve::Point& p : c.pts)
        c.x0 = std::min(c.x0, p.x), c.y0 = std::min(c.y0, p.y), c.x1 = std::max(c.x1, p.x), c.y1 = std::max(c.y1, p.y);
      // Only a contour small in both directions is dropped: 10 by 0.1 stays, 0.2 by 0.2 goes.
      if (c.x1 - c.x0 < kMinSize && c.y1 - c.y0 < kMinSize) continue;
      auto probe = probe_point(sub, c.pts, area);
      if (!probe) continue;
      c.probe = *probe;
      shape.contours.push_back(std::move(c));
    }
  }
  // Runs after all contours are collected, since a subpath may lie inside one that comes later.
  for (Contour& c : shape.contours)
    for (const Contour& o : shape.contours)
      if (&o != &c && winding(o.pts, c.probe) != 0) ++c.depth;
  return shape;
}

// Subtracts one rectangle. The curve result counts only if it is non-empty and measurably smaller;
// otherwise the polygon overlay does the cut, at the price of turning the curves into polygons.
curve::BezPath cut_out(const curve::BezPath& outline, const curve::Rect& r) {
  const auto box = curve::bounding_box(outline);
  if (!box || box->x1 < r.x0 || r.x1 < box->x0 || box->y1 < r.y0 || r.y1 < box->y0) return outline;
  const double area = std::fabs(curve::signed_area(outline));
  curve::BezPath exact = combine(outline, curve::rect_path(r), curve_boolean::Op::subtract);
  if (!curve::segments(exact).empty() &&
      std::fabs(curve::signed_area(exact)) < area - 1e-9 * std::max(area, 1.0))
    return exact;
  const auto shapes = overlay::difference(boolean::path_shapes({path::from_bezpath(outline)}),
                                          boolean::path_shapes({path::from_bezpath(curve::rect_path(r))}));
  return path::to_bezpath(boolean::shapes_to_path(shapes));
}

}  // namespace

BridgeReport auto_bridge(model::Document& doc, const std::vector<std::uint64_t>& ids, double width,
                         std::string_view side) {
  // Negative d goes toward smaller y. Any side other than "bottom" or "both" gives this direction.
  std::vector<int> dirs = {-1};
  if (side == "bottom") dirs = {1};
  if (side == "both") dirs = {-1, 1};
  BridgeReport report;
  for (std::uint64_t id : ids) {
    const auto at = edit::locate(doc, id);
    if (!at) continue;
    model::Object& o = doc.layers[at->layer].objects[at->index];
    if (o.image || edit::locked_in_place(doc, *at)) {
      report.skipped.push_back({id, o.name, o.image ? "image" : "locked"});
      continue;
    }
    model::VectorPath world = object_paths::geometry_vector_path(o.geometry);
    path::apply_affine(world, object_paths::world_transform(o));
    model::VectorPath closed, open;
    // Closed subpaths with at most two anchors travel with the open ones: they are not cut and are
    // put back at the end.
    for (const model::SubPath& sp : world.subpaths)
      if (sp.closed && sp.anchors.size() > 2) closed.subpaths.push_back(sp);
      else open.subpaths.push_back(sp);
    const curve::BezPath outline = path::to_bezpath(closed);
    const Shape shape = contours_of(closed);

    std::vector<curve::Rect> rects;
    std::vector<std::pair<int, int>> links;  // island, where its bridge lands
    const double w = width;
    // e is how far a cut reaches beyond the stroke on both ends, q how far a neighbouring sample
    // may stray from the centre's far end. Width 4 gives e = 0.5 and q = 4, width 20 gives 1 and
    // 20.
    const double e = std::max(0.05 * w, 0.5), q = std::max(w, e);
    // Every contour is tried as an island. One whose interior is filled has no clear gap of its
    // own, so walk returns nothing for it. A width that is not above zero skips the loop and the
    // object is reported with "no_islands".
    for (std::size_t c = 0; w > 0 && c < shape.contours.size(); ++c) {
      const int island = static_cast<int>(c);
      const double x = (shape.contours[c].x0 + shape.contours[c].x1) / 2;
      for (int d : dirs) {
        auto centre = walk(shape, island, x, d);
        if (!centre) continue;
        double lo = std::min(centre->near, centre->far), hi = std::max(centre->near, centre->far);
        // A slanted or curved stroke lies higher or lower at the bridge's sides than at its
        // centre, so the range grows to cover the samples. Samples ending more than q away have
        // met some other stroke and are ignored.
        for (double k : kSampleAt)
          if (auto s = walk(shape, island, x + k * w, d); s && std::fabs(s->far - centre->far) <= q)
            lo = std::min({lo, s->near, s->far}), hi = std::max({hi, s->near, s->far});
        const int lands = shape.innermost(centre->beyond);
        // With "both", two stacked holes would meet at the same bar twice: the upper one lands in
        // the lower, then the lower one in the upper. The reverse link shows that this bar is
        // already cut.
        if (lands >= 0 && std::find(links.begin(), links.end(), std::pair{lands, island}) != links.end()) continue;
        links.emplace_back(island, lands);
        rects.push_back({x - w / 2, lo - e, x + w / 2, hi + e});
      }
    }
    if (rects.empty()) {
      report.skipped.push_back({id, o.name, "no_islands"});
      continue;
    }
    curve::BezPath result = outline;
    for (const curve::Rect& r : rects) result = cut_out(result, r);
    model::VectorPath made = path::from_bezpath(result);
    for (model::SubPath& sp : open.subpaths) made.subpaths.push_back(std::move(sp));
    // The new path is in world coordinates, so the transform must become the identity or it would
    // apply twice. Text and stroke profile are dropped because they describe the former geometry.
    o.geometry = model::Geometry{std::move(made)};
    o.transform = model::kIdentity;
    o.text.reset();
    o.stroke_profile.reset();
    report.changed.push_back(id);
    report.bridges += rects.size();
  }
  return report;
}

std::string bridge_report_json(const BridgeReport& report) { return json::to_json_compact(report); }

}  // namespace cutting
