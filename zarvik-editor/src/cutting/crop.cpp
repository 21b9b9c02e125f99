/*
 * Trims objects to a rectangle, and uses a shape as the crop of an image or releases that crop
 * again. crop_to carries the rectangle into each object's own coordinates, where it may become a
 * slanted quad, and leaves the object's transform alone. Closed subpaths are intersected as areas
 * through combine, open ones are cut with the knife and sorted piece by piece. For images the
 * geometry itself is the crop outline, and a plain rectangle of the image's size means uncropped.
 */
#include "zarvik-editor/cutting/crop.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "../edit/document_ops.h"
#include "zarvik-core/geom/curve_boolean.h"
#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/shape.h"
#include "zarvik-editor/cutting/boolean_op.h"
#include "zarvik-editor/cutting/knife.h"
#include "zarvik-editor/edit/objects.h"

namespace cutting {
namespace {

constexpr double kMinDet = 1e-12;
constexpr double kClipFlatten = 0.25;
constexpr double kInsideFlatten = 0.05;

bool degenerate(const curve::Affine& m) {
  const double det = m.determinant();
  return !std::isfinite(det) || std::fabs(det) < kMinDet;
}

using Quad = std::array<curve::Point, 4>;

// Positive when p lies to the left of the line from a to b, zero when it lies on it.
double cross(curve::Point a, curve::Point b, curve::Point p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Counter-clockwise, so every inside point is on the left of each edge.
bool inside(const Quad& q, curve::Point p) {
  for (std::size_t i = 0; i < 4; ++i)
    if (cross(q[i], q[(i + 1) % 4], p) < 0) return false;
  return true;
}

curve::BezPath quad_path(const Quad& q) {
  curve::BezPath p;
  p.move_to(q[0]);
  for (std::size_t i = 1; i < 4; ++i) p.line_to(q[i]);
  p.close_path();
  return p;
}

// Checking points is enough because the quad is convex: a straight piece between two inside points
// cannot leave it.
bool all_inside(const Quad& q, const curve::BezPath& path) {
  for (const curve::Polyline& line : curve::flatten_polylines(path, kInsideFlatten))
    for (const curve::Point& p : line.points)
      if (!inside(q, p)) return false;
  return true;
}

// The open subpaths cut along every edge, keeping the pieces inside.
std::vector<model::SubPath> open_inside(const std::vector<model::SubPath>& open, const Quad& q) {
  // A line from x = -50 to 150 cropped to 0..100 becomes three pieces, of which the middle one
  // stays. After the cuts a piece should lie on one side of every edge, so one point from its
  // middle segment decides for the whole piece.
  std::vector<model::SubPath> pieces = open;
  for (std::size_t i = 0; i < 4; ++i) {
    std::vector<model::SubPath> next;
    for (const model::SubPath& sp : pieces) {
      auto cut = knife_path(model::VectorPath{{sp}}, q[i], q[(i + 1) % 4]);
      if (!cut) {
        next.push_back(sp);
        continue;
      }
      for (const model::VectorPath& part : *cut)
        next.insert(next.end(), part.subpaths.begin(), part.subpaths.end());
    }
    pieces = std::move(next);
  }
  std::vector<model::SubPath> kept;
  for (model::SubPath& sp : pieces) {
    const auto segs = curve::segments(path::to_bezpath(model::VectorPath{{sp}}));
    if (segs.empty()) continue;
    if (inside(q, curve::eval(segs[segs.size() / 2], 0.5))) kept.push_back(std::move(sp));
  }
  return kept;
}

}  // namespace

std::vector<std::uint64_t> crop_to(model::Document& doc, double x0, double y0, double x1, double y1,
                                   const std::vector<std::uint64_t>& ids) {
  // Corners may come in either order. An empty, infinite or NaN rectangle ends the call without a
  // change.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (!(x1 - x0 > 0) || !(y1 - y0 > 0) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) return {};
  // Ids are gathered before any edit, because the loop below can remove objects from the lists
  // walked here. An empty id list selects every visible, unlocked object.
  std::vector<std::uint64_t> candidates;
  for (const auto& layer : doc.layers)
    if (layer.visible && !layer.locked)
      for (const auto& o : layer.objects)
        if (o.visible && !o.locked && (ids.empty() || std::find(ids.begin(), ids.end(), o.id) != ids.end()))
          candidates.push_back(o.id);

  std::vector<std::uint64_t> trimmed;
  for (std::uint64_t id : candidates) {
    model::Object& o = *edit::find_mut(doc, id);
    const curve::Affine m = object_paths::world_transform(o);
    if (degenerate(m)) continue;
    const auto box = curve::bounding_box(object_paths::world_path(o));
    // Objects wholly outside, or only touching the edge, are left as they are and not deleted.
    if (!box || box->x1 <= x0 || box->x0 >= x1 || box->y1 <= y0 || box->y0 >= y1) continue;
    if (box->x0 >= x0 && box->x1 <= x1 && box->y0 >= y0 && box->y1 <= y1) continue;

    const curve::Affine inv = curve::inverse(m);
    Quad q{inv * curve::Point{x0, y0}, inv * curve::Point{x1, y0}, inv * curve::Point{x1, y1},
           inv * curve::Point{x0, y1}};
    // A mirroring transform reverses the corner order, and inside would then reject every inner
    // point.
    if (cross(q[0], q[1], q[2]) < 0) std::reverse(q.begin(), q.end());
    const model::VectorPath own = object_paths::geometry_vector_path(o.geometry);
    if (all_inside(q, path::to_bezpath(own))) continue;

    model::VectorPath closed, result;
    std::vector<model::SubPath> open;
    for (const model::SubPath& sp : own.subpaths) (sp.closed ? closed.subpaths : open).push_back(sp);
    if (!closed.subpaths.empty())
      result = path::from_bezpath(combine(path::to_bezpath(closed), quad_path(q), curve_boolean::Op::intersect));
    for (model::SubPath& sp : open_inside(open, q)) result.subpaths.push_back(std::move(sp));

    // Reached when the boxes overlapped but no part of the outline lies in the rectangle. The
    // object is deleted and its id is not among those returned.
    if (path::is_empty(result)) {
      edit::remove_object(doc, id);
      continue;
    }
    o.geometry = model::Geometry{std::move(result)};
    o.text.reset();
    o.stroke_profile.reset();
    trimmed.push_back(id);
  }
  return trimmed;
}

bool crop_image_to_shape(model::Document& doc, std::uint64_t image, std::uint64_t shape) {
  model::Object* img = edit::find_mut(doc, image);
  const model::Object* sh = edit::find_object(doc, shape);
  if (!img || !img->image || !sh || sh->image || image == shape) return false;
  const curve::Affine m = object_paths::world_transform(*img);
  if (degenerate(m)) return false;
  const double scale = std::sqrt(std::fabs(m.determinant()));
  const curve::BezPath own = curve::transformed(object_paths::world_path(*sh), curve::inverse(m));
  // The tolerance is divided by the image's scale, so it stays about 0.25 in world units: an image
  // scaled by 2 is flattened with 0.125.
  model::VectorPath clip = path::from_bezpath(curve_boolean::flattened(own, kClipFlatten / scale));
  if (path::is_empty(clip)) return false;
  img->geometry = model::Geometry{std::move(clip)};
  // Comes last, since removing an object can shift others in memory and img points into the
  // document.
  edit::remove_object(doc, shape);
  return true;
}

std::optional<std::uint64_t> release_image_crop(model::Document& doc, std::uint64_t image) {
  model::Object* img = edit::find_mut(doc, image);
  if (!img || !img->image) return std::nullopt;
  const model::Geometry frame{model::Primitive{model::primitive::Rect{img->image->width, img->image->height}}};
  if (img->geometry == frame) return std::nullopt;
  // The crop outline must be read before the frame overwrites it. It lives on as a new object on
  // top, in the place where it was seen.
  model::VectorPath world = path::from_bezpath(object_paths::world_path(*img));
  img->geometry = frame;
  return edit::add_on_top(doc, edit::new_object(doc, "Shape", "", model::Geometry{std::move(world)}));
}

}  // namespace cutting
