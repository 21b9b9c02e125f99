/*
 * Edits the anchors, handles and subpaths of one object's vector path in place. Each edit reaches
 * its target through a lookup that checks the indices first, and does nothing when the lookup
 * gives null. Coordinates are stored as given, so they must already be in the path's own frame.
 * Handles are absolute points, not offsets from their anchor. Inserting, deleting, breaking,
 * joining and reversing renumber anchors or subpaths, so indices held from before such an edit may
 * point elsewhere.
 */
#include "zarvik-editor/edit/nodes.h"

#include <algorithm>
#include <cmath>

#include "document_ops.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/path.h"

namespace edit {
namespace {

using path::to_curve;
using path::to_model;

// Accepts any path, as reverse_path needs no particular subpath.
model::VectorPath* node_path(model::Document& doc, std::uint64_t id) {
  return editable_path(doc, id, [](const model::VectorPath&) { return true; });
}

// The pointer reaches into the subpath list and must not be used after subpaths are added or
// removed.
model::SubPath* subpath_of(model::Document& doc, std::uint64_t id, std::uint32_t subpath) {
  model::VectorPath* p = path_with_subpath(doc, id, subpath);
  return p ? &p->subpaths[subpath] : nullptr;
}

model::VectorPath* path_with_anchor(model::Document& doc, std::uint64_t id, std::uint32_t subpath,
                                    std::uint32_t anchor) {
  return editable_path(doc, id, [&](const model::VectorPath& p) {
    // The subpath index is tested first, since the anchor test reads that subpath.
    return subpath < p.subpaths.size() && anchor < p.subpaths[subpath].anchors.size();
  });
}

model::Anchor* anchor_of(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor) {
  model::VectorPath* p = path_with_anchor(doc, id, subpath, anchor);
  return p ? &p->subpaths[subpath].anchors[anchor] : nullptr;
}

bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Handles swap along with the order: what led into an anchor now leads out of it. Reversing the
// order alone would bend the curve differently.
void reverse(model::SubPath& s) {
  std::reverse(s.anchors.begin(), s.anchors.end());
  for (auto& a : s.anchors) std::swap(a.handle_in, a.handle_out);
}

}  // namespace

// Any text other than "first" means the last end.
End end_from_text(std::string_view text) { return text == "first" ? End::First : End::Last; }

void move_anchor(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor, double x,
                 double y) {
  if (!finite(x, y)) return;
  model::Anchor* a = anchor_of(doc, id, subpath, anchor);
  if (!a) return;
  // Existing handles move by the same step, which keeps the local shape: moving an anchor from
  // (10, 10) to (15, 10) takes a handle at (12, 10) to (17, 10). Unset handles stay unset.
  double dx = x - a->point.x, dy = y - a->point.y;
  a->point = {x, y};
  for (auto* h : {&a->handle_in, &a->handle_out})
    if (*h) **h = {(*h)->x + dx, (*h)->y + dy};
}

void move_handle(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor, bool incoming,
                 double x, double y, bool mirror) {
  if (!finite(x, y)) return;
  model::Anchor* a = anchor_of(doc, id, subpath, anchor);
  if (!a) return;
  auto& moved = incoming ? a->handle_in : a->handle_out;
  auto& other = incoming ? a->handle_out : a->handle_in;
  // Sets the handle even where the anchor had none.
  moved = model::Point{x, y};
  // Reflects the point through the anchor: with the anchor at (10, 10) and the handle at (14, 11),
  // the other lands on (6, 9) and replaces any earlier one.
  if (mirror) other = model::Point{2 * a->point.x - x, 2 * a->point.y - y};
}

void set_anchor_smooth(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor,
                       bool smooth) {
  model::VectorPath* path = path_with_anchor(doc, id, subpath, anchor);
  if (!path) return;
  model::SubPath* s = &path->subpaths[subpath];
  model::Anchor& a = s->anchors[anchor];
  // A corner is an anchor without handles, so both are removed, not just turned.
  if (!smooth) {
    a.handle_in.reset();
    a.handle_out.reset();
    return;
  }
  std::size_t n = s->anchors.size();
  // On a closed subpath the neighbours wrap around, so each anchor has both once there are two
  // anchors. On an open one the ends lack one side.
  bool has_prev = s->closed ? n > 1 : anchor > 0;
  bool has_next = s->closed ? n > 1 : anchor + 1 < n;
  if (!has_prev && !has_next) return;
  curve::Point p = to_curve(a.point);
  // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at anchor 0.
  curve::Point prev = has_prev ? to_curve(s->anchors[(anchor + n - 1) % n].point) : p;
  curve::Point next = has_next ? to_curve(s->anchors[(anchor + 1) % n].point) : p;
  // The tangent runs parallel to the line between the neighbours; at an open end it points along
  // the only segment.
  curve::Vec2 dir = has_prev && has_next ? next - prev : (has_next ? next - p : p - prev);
  double len = curve::hypot(dir);
  // Coinciding points give no direction, so the anchor keeps the handles it has.
  if (!(len > 0)) return;
  curve::Vec2 u = dir / len;
  // Each handle is a third of the distance to its neighbour, and an open end borrows the length
  // from its one side. With neighbours (0, 0) and (6, 0) and the anchor at (3, 4), both distances
  // are 5 and the handles land near (1.33, 4) and (4.67, 4).
  double in = has_prev ? curve::distance(p, prev) / 3 : curve::distance(p, next) / 3;
  double out = has_next ? curve::distance(p, next) / 3 : curve::distance(p, prev) / 3;
  a.handle_in = to_model(p - u * in);
  a.handle_out = to_model(p + u * out);
}

std::optional<std::uint32_t> insert_anchor(model::Document& doc, std::uint64_t id, std::uint32_t subpath,
                                           std::uint32_t segment) {
  // A closed subpath has one segment more than an open one, from the last anchor back to the
  // first. Fewer than two anchors make none.
  auto segments_of = [](const model::SubPath& s) -> std::size_t {
    std::size_t n = s.anchors.size();
    return n < 2 ? 0 : (s.closed ? n : n - 1);
  };
  model::VectorPath* path = editable_path(doc, id, [&](const model::VectorPath& p) {
    return subpath < p.subpaths.size() && segment < segments_of(p.subpaths[subpath]);
  });
  if (!path) return std::nullopt;
  model::SubPath* s = &path->subpaths[subpath];
  std::size_t n = s->anchors.size();
  model::Anchor& a = s->anchors[segment];
  model::Anchor& b = s->anchors[(segment + 1) % n];
  model::Anchor mid;
  // With no handle on either side the segment is straight, so the midpoint is enough and the new
  // anchor stays a corner.
  if (!a.handle_out && !b.handle_in) {
    mid.point = to_model(curve::lerp(to_curve(a.point), to_curve(b.point), 0.5));
  } else {
    // A missing handle is replaced by its own anchor point.
    curve::CubicBez c{to_curve(a.point), to_curve(a.handle_out.value_or(a.point)), to_curve(b.handle_in.value_or(b.point)),
                      to_curve(b.point)};
    // Splitting at one half gives two cubics that together trace the old curve exactly, provided
    // the neighbours' facing handles are shortened as well.
    auto [left, right] = curve::subdivide(c, 0.5);
    a.handle_out = to_model(left.p1);
    mid.handle_in = to_model(left.p2);
    mid.point = to_model(left.p3);
    mid.handle_out = to_model(right.p1);
    b.handle_in = to_model(right.p2);
  }
  // Comes last because inserting may move the anchors that a and b refer to. For the closing
  // segment of four anchors, segment 3, the new anchor is appended as index 4.
  s->anchors.insert(s->anchors.begin() + static_cast<std::ptrdiff_t>(segment + 1), mid);
  return segment + 1;
}

void delete_anchor(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor) {
  model::VectorPath* p = path_with_anchor(doc, id, subpath, anchor);
  if (!p) return;
  auto& anchors = p->subpaths[subpath].anchors;
  anchors.erase(anchors.begin() + anchor);
  // A subpath does not stay behind without anchors; removing it shifts the later subpaths down by
  // one.
  if (anchors.empty()) p->subpaths.erase(p->subpaths.begin() + subpath);
}

void break_at(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor) {
  // An open subpath's ends do not break.
  model::VectorPath* p = editable_path(doc, id, [&](const model::VectorPath& v) {
    if (subpath >= v.subpaths.size() || anchor >= v.subpaths[subpath].anchors.size()) return false;
    return v.subpaths[subpath].closed || (anchor > 0 && anchor + 1 < v.subpaths[subpath].anchors.size());
  });
  if (!p) return;
  model::SubPath& s = p->subpaths[subpath];
  std::size_t n = s.anchors.size();
  if (s.closed) {
    model::SubPath opened;
    // Runs to n inclusive so the break anchor comes both first and last: four anchors broken at 2
    // give 2, 3, 0, 1, 2. The outline keeps its shape, with two ends on the same spot.
    for (std::size_t k = 0; k <= n; ++k) opened.anchors.push_back(s.anchors[(anchor + k) % n]);
    // The outermost handles no longer belong to a segment.
    opened.anchors.front().handle_in.reset();
    opened.anchors.back().handle_out.reset();
    s = std::move(opened);
    return;
  }
  if (anchor == 0 || anchor + 1 == n) return;
  model::SubPath second;
  // Both halves keep the break anchor: five anchors broken at 2 give 0 to 2 and 2 to 4. The tail
  // has to be copied before the resize below cuts it off.
  second.anchors.assign(s.anchors.begin() + anchor, s.anchors.end());
  second.anchors.front().handle_in.reset();
  s.anchors.resize(anchor + 1);
  s.anchors.back().handle_out.reset();
  // The second half goes right after the first, raising later subpath indices by one. Inserting
  // may invalidate s, so it is the last step.
  p->subpaths.insert(p->subpaths.begin() + subpath + 1, std::move(second));
}

void join_endpoints(model::Document& doc, std::uint64_t id, std::uint32_t subpath_a, End end_a,
                    std::uint32_t subpath_b, End end_b) {
  model::VectorPath* p = editable_path(doc, id, [&](const model::VectorPath& v) {
    return subpath_a < v.subpaths.size() && subpath_b < v.subpaths.size();
  });
  if (!p) return;
  // Joining the two ends of one subpath closes it; naming the same end twice does nothing.
  if (subpath_a == subpath_b) {
    if (end_a != end_b) p->subpaths[subpath_a].closed = true;
    return;
  }
  // Works on copies, so the path is unchanged if either subpath turns out to be empty.
  model::SubPath a = p->subpaths[subpath_a];
  model::SubPath b = p->subpaths[subpath_b];
  if (a.anchors.empty() || b.anchors.empty()) return;
  // a runs into its named end, b runs out of its own.
  if (end_a == End::First) reverse(a);
  if (end_b == End::Last) reverse(b);
  // The end anchors are not merged, even when they coincide: three and two anchors give five, with
  // a new segment between the old ends.
  a.anchors.insert(a.anchors.end(), b.anchors.begin(), b.anchors.end());
  a.closed = false;
  // The result takes the lower slot, so erasing the higher one does not move it: joining 1 and 3
  // leaves the result in 1.
  std::uint32_t keep = std::min(subpath_a, subpath_b), drop = std::max(subpath_a, subpath_b);
  p->subpaths[keep] = std::move(a);
  p->subpaths.erase(p->subpaths.begin() + drop);
}

void reverse_path(model::Document& doc, std::uint64_t id) {
  model::VectorPath* p = node_path(doc, id);
  if (!p) return;
  for (auto& s : p->subpaths) reverse(s);
}

void reverse_subpath(model::Document& doc, std::uint64_t id, std::uint32_t subpath) {
  if (model::SubPath* s = subpath_of(doc, id, subpath)) reverse(*s);
}

void toggle_closed(model::Document& doc, std::uint64_t id, std::uint32_t subpath) {
  // Only the flag changes; the closing segment appears or goes while the anchors and handles stay.
  if (model::SubPath* s = subpath_of(doc, id, subpath)) s->closed = !s->closed;
}

void align_handles(model::Document& doc, std::uint64_t id, std::uint32_t subpath, std::uint32_t anchor, bool equal) {
  model::Anchor* a = anchor_of(doc, id, subpath, anchor);
  // Both handles must exist, since the direction is taken from one to the other.
  if (!a || !a->handle_in || !a->handle_out) return;
  curve::Point p = to_curve(a->point), hi = to_curve(*a->handle_in), ho = to_curve(*a->handle_out);
  curve::Vec2 dir = ho - hi;
  double len = curve::hypot(dir);
  // Handles on the same spot define no line, so they are left alone.
  if (!(len > 0)) return;
  curve::Vec2 u = dir / len;
  double li = curve::distance(p, hi), lo = curve::distance(p, ho);
  // Without equal each handle keeps its own length and only turns; with it, lengths 2 and 4 both
  // become 3.
  if (equal) li = lo = (li + lo) / 2;
  a->handle_in = to_model(p - u * li);
  a->handle_out = to_model(p + u * lo);
}

}  // namespace edit
