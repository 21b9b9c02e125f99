/*
 * Cuts outlines along a straight line into separate open pieces. knife_cut picks the objects,
 * brings the line into each object's own space and replaces a cut object by one new object per
 * resulting path. knife_path does the geometry: it gathers crossings from line_crossings as global
 * parameters, segment index plus t, turns them into spans and has piece() build a subpath for
 * each. An object the line misses is left as it was.
 */
#include "zarvik-editor/cutting/knife.h"

#include <algorithm>
#include <cmath>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/polyroots.h"

namespace cutting {
namespace {

constexpr double kEndSnap = 1e-6;
constexpr double kMinPiece = 1e-6;
constexpr double kMinDet = 1e-12;
constexpr double kMinLength = 2.220446049250313e-16;

// Values a hair outside or inside the ends become exactly 0 or 1, so a hit on a shared corner
// gives the same global parameter from both segments.
double snapped(double t) {
  t = std::max(t, 0.0);
  if (t < kEndSnap) return 0.0;
  if (t > 1.0 - kEndSnap) return 1.0;
  return t;
}

// Where the line's parameter s of point p lies, and whether it is on the line.
bool on_segment(curve::Point p, curve::Point a, curve::Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double s = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  return s >= -kEndSnap && s <= 1.0 + kEndSnap;
}

// One piece between global parameters g0 < g1 (segment index + t).
model::SubPath piece(const std::vector<corner::CornerSeg>& segs, double g0, double g1) {
  model::SubPath out;
  const std::size_t n = segs.size();
  // g1 may exceed the segment count when a span runs past the start of a closed outline, and j % n
  // wraps it. With 4 segments, 3.5 to 4.25 takes segment 3 from 0.5 to 1, then segment 0 from 0 to
  // 0.25.
  for (auto j = static_cast<std::size_t>(std::floor(g0)); static_cast<double>(j) < g1; ++j) {
    const double t0 = std::max(g0 - static_cast<double>(j), 0.0);
    const double t1 = std::min(g1 - static_cast<double>(j), 1.0);
    if (t1 - t0 <= 0.0) continue;
    const corner::CornerSeg part = segs[j % n].part(t0, t1);
    // Only the first part adds its start point; each later part begins at the anchor already at
    // the back, which then receives the outgoing handle.
    if (out.anchors.empty()) out.anchors.push_back({path::to_model(part.p0), std::nullopt, std::nullopt});
    model::Anchor end{path::to_model(part.end()), std::nullopt, std::nullopt};
    if (part.cubic) {
      out.anchors.back().handle_out = path::to_model(part.p1);
      end.handle_in = path::to_model(part.p2);
    }
    out.anchors.push_back(end);
  }
  return out;
}

}  // namespace

std::vector<double> line_crossings(const corner::CornerSeg& seg, curve::Point a, curve::Point b) {
  std::vector<double> out;
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (!seg.cubic) {
    const double ex = seg.p1.x - seg.p0.x, ey = seg.p1.y - seg.p0.y;
    // Solves p0 + t*e = a + s*d with cross products. Segment (0,0)-(10,0) against line
    // (4,-5)-(4,5) has det 100, t = 40/100 = 0.4 and s = 50/100 = 0.5.
    const double det = ex * dy - ey * dx;
    if (!(std::fabs(det) >= kMinDet)) return out;  // parallel: no single crossing
    const double wx = a.x - seg.p0.x, wy = a.y - seg.p0.y;
    const double t = (wx * dy - wy * dx) / det;
    const double s = (wx * ey - wy * ex) / det;
    if (t >= -kEndSnap && t <= 1.0 + kEndSnap && s >= -kEndSnap && s <= 1.0 + kEndSnap) out.push_back(snapped(t));
    return out;
  }
  // The cubic's signed distance to the line, in the power basis.
  auto dist = [&](curve::Point p) { return (p.x - a.x) * dy - (p.y - a.y) * dx; };
  const double d0 = dist(seg.p0), d1 = dist(seg.p1), d2 = dist(seg.p2), d3 = dist(seg.p3);
  const double c[4] = {d0, 3 * (d1 - d0), 3 * (d0 - 2 * d1 + d2), d3 - d0 + 3 * (d1 - d2)};
  // The roots are crossings with the endless line, so each point must still be checked against the
  // stretch from a to b.
  for (double t : polyroots::roots_in_interval(c, 0.0, 1.0))
    if (on_segment(seg.point_at(t), a, b)) out.push_back(snapped(t));
  return out;
}

// Returns nullopt when no subpath is cut. Otherwise each piece is a path of its own, and the
// subpaths the line missed stay together in one last path.
std::optional<std::vector<model::VectorPath>> knife_path(const model::VectorPath& path, curve::Point a,
                                                        curve::Point b) {
  std::vector<model::VectorPath> out;
  model::VectorPath rest;
  bool cut = false;
  for (const model::SubPath& sp : path.subpaths) {
    const std::vector<corner::CornerSeg> segs = corner::subpath_segments(sp);
    const auto n = static_cast<double>(segs.size());
    std::vector<double> at;
    for (std::size_t j = 0; j < segs.size(); ++j)
      for (double t : line_crossings(segs[j], a, b)) at.push_back(static_cast<double>(j) + t);
    if (sp.closed) {
      for (double& g : at)
        if (g >= n) g -= n;
    } else {
      // A cut at either end of an open subpath leaves it whole.
      std::erase_if(at, [&](double g) { return g <= 0.0 || g >= n; });
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end(), [](double x, double y) { return y - x < kEndSnap; }), at.end());
    // Sorting cannot bring together two cuts on either side of the closing point, so the last is
    // compared with the first one turn later.
    if (sp.closed && at.size() > 1 && at.front() + n - at.back() < kEndSnap) at.pop_back();
    if (at.empty()) {
      rest.subpaths.push_back(sp);
      continue;
    }
    cut = true;
    std::vector<std::pair<double, double>> spans;
    if (sp.closed) {
      for (std::size_t i = 0; i + 1 < at.size(); ++i) spans.emplace_back(at[i], at[i + 1]);
      // The last span runs through the start point. Cuts 1.5 and 3.5 on 4 segments give 1.5 to 3.5
      // and 3.5 to 5.5; a single cut gives one full turn, opened there.
      spans.emplace_back(at.back(), at.front() + n);
    } else {
      double from = 0.0;
      for (double g : at) spans.emplace_back(std::exchange(from, g), g);
      spans.emplace_back(from, n);
    }
    for (const auto& [g0, g1] : spans)
      if (g1 - g0 >= kMinPiece) out.push_back(model::VectorPath{{piece(segs, g0, g1)}});
  }
  if (!cut) return std::nullopt;
  if (!rest.subpaths.empty()) out.push_back(std::move(rest));
  return out;
}

std::vector<std::uint64_t> knife_cut(model::Document& doc, curve::Point a, curve::Point b,
                                     const std::vector<std::uint64_t>& ids) {
  // Written as a negated comparison so that NaN coordinates are rejected too.
  if (!(std::hypot(b.x - a.x, b.y - a.y) >= kMinLength)) return {};
  std::vector<std::uint64_t> candidates;
  if (ids.empty()) {
    for (const auto& layer : doc.layers)
      if (layer.visible && !layer.locked)
        for (const auto& o : layer.objects)
          if (o.visible && !o.locked) candidates.push_back(o.id);
  } else {
    candidates = edit::existing_in_stack_order(doc, ids);
  }
  std::vector<std::uint64_t> made;
  for (std::uint64_t id : candidates) {
    // Looked up anew for each id, since earlier cuts have shifted layers and indices.
    auto at = edit::locate(doc, id);
    if (!at) continue;
    const model::Object& source = doc.layers[at->layer].objects[at->index];
    if (source.image) continue;  // a picture has no outline to cut
    const curve::Affine m = object_paths::world_transform(source);
    const double det = m.determinant();
    if (!std::isfinite(det) || std::fabs(det) < kMinDet) continue;
    // Cutting in the object's own space lets the pieces keep its transform, which therefore has to
    // be invertible.
    const curve::Affine inv = curve::inverse(m);
    auto cut = knife_path(object_paths::geometry_vector_path(source.geometry), inv * a, inv * b);
    if (!cut) continue;
    model::Object original = edit::take_out(doc, *at);
    original.text.reset();
    const bool in_group = doc.layers[at->layer].is_group;
    // In a group the pieces take the source's place among its objects; otherwise each gets its own
    // layer, starting just after the source's.
    std::size_t slot = in_group ? at->index : at->layer + 1;
    for (model::VectorPath& part : *cut) {
      model::Object o = original;
      o.id = edit::take_id(doc);
      o.geometry = model::Geometry{std::move(part)};
      made.push_back(o.id);
      if (in_group) {
        auto& objects = doc.layers[at->layer].objects;
        objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(slot++), std::move(o));
      } else {
        edit::insert_own_layer(doc, slot++, std::move(o));
      }
    }
    // Dropped only after the inserts, because at->layer and slot count on that layer still being
    // there.
    edit::drop_if_empty(doc, {at->layer});
  }
  return made;
}

}  // namespace cutting
