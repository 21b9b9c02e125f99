// Marker strokes and the eraser: both turn a pointer track into the band a
// round nib of the given diameter covers.
#include <algorithm>
#include <cmath>

#include "document_ops.h"
#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/offset.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/simplify.h"
#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/editor/editor.h"

namespace edit {
namespace {

// A cleaned pointer track. The flag tells marker_stroke that points were thinned out and the
// outline needs rounding again.
struct Track {
  std::vector<curve::Point> points;
  bool simplified = false;
};

Track read_track(const std::vector<double>& flat, double diameter, double smoothing) {
  Track t;
  // Input is x, y pairs. A single number left at the end is ignored, and a pair with one
  // non-finite half is dropped whole, so x and y never get out of step.
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
    if (std::isfinite(flat[i]) && std::isfinite(flat[i + 1])) t.points.push_back({flat[i], flat[i + 1]});
  if (smoothing > 0) {
    // Smoothing is a percentage, capped at 100, of 0.35 diameters: diameter 20 at 50 gives a
    // tolerance of 3.5. Scaling by the diameter lets a wide nib lose more detail than a thin one.
    double tolerance = diameter * (std::min(smoothing, 100.0) / 100.0) * 0.35;
    // Two points or fewer have nothing to thin out, and the track then counts as not simplified.
    if (tolerance > 0 && t.points.size() > 2) {
      t.points = simplify::douglas_peucker(t.points, tolerance);
      t.simplified = true;
    }
  }
  return t;
}

// The filled outline of a round-ended stroke of that diameter along the
// track (open polyline).
model::VectorPath band(const Track& t, double diameter) {
  model::VectorPath line;
  model::SubPath sub;
  for (auto p : t.points) {
    model::Anchor a;
    a.point = path::to_model(p);
    sub.anchors.push_back(a);
  }
  line.subpaths.push_back(std::move(sub));
  // Offsets by the radius, since the track is the centre line of the band.
  return offset::offset_path(line, diameter / 2, 0);
}

bool erasable(const model::Layer& layer, const model::Object& o) {
  // The eraser cuts filled areas, so objects without a fill are passed over, as are images and
  // whatever is hidden or locked, by itself or through its layer.
  return layer.visible && !layer.locked && o.visible && !o.locked && o.style.fill && !o.image;
}

// Boxes that only share an edge count as overlapping; the exact test follows in erase_stroke.
bool overlaps(const curve::Rect& a, const curve::Rect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

double area(const std::vector<overlay::Shape>& shapes) {
  double a = 0;
  for (const auto& s : shapes) {
    a += overlay::ring_area(s.outer);
    for (const auto& h : s.holes) a += overlay::ring_area(h);
  }
  return a;
}

}  // namespace

std::optional<std::uint64_t> marker_stroke(model::Document& doc, const std::vector<double>& points, double diameter,
                                           std::string_view color, double smoothing) {
  if (!(diameter > 0) || !std::isfinite(diameter)) return std::nullopt;
  Track t = read_track(points, diameter, smoothing);
  if (t.points.empty()) return std::nullopt;
  model::Geometry geometry;
  model::Transform transform = model::kIdentity;
  // A single tap becomes a circle the size of the nib, centred on the point through the
  // translation entries 4 and 5 of the transform.
  if (t.points.size() == 1) {
    geometry = model::Geometry{model::Primitive{model::primitive::Ellipse{diameter / 2, diameter / 2}}};
    transform[4] = t.points[0].x, transform[5] = t.points[0].y;
  } else {
    model::VectorPath outline = band(t, diameter);
    // Thinning leaves longer straight runs, so their joins are smoothed. A track that was not
    // thinned keeps its outline as it is.
    if (t.simplified) simplify::smooth_anchors(outline, simplify::kCornerAngle);
    if (path::is_empty(outline)) return std::nullopt;
    geometry = model::Geometry{std::move(outline)};
  }
  model::Object o = new_object(doc, "Marker", "marker", std::move(geometry), transform);
  // Colour text that does not parse falls back to black.
  o.style.fill = model::Fill{editor::parse_color(color).value_or(kBlack)};
  // A stroke around the outline would paint beyond the nib's width.
  o.style.stroke.reset();
  return add_on_top(doc, std::move(o));
}

bool erase_stroke(model::Document& doc, const std::vector<double>& points, double diameter, double smoothing) {
  if (!(diameter > 0) || !std::isfinite(diameter)) return false;
  Track t = read_track(points, diameter, smoothing);
  if (t.points.empty()) return false;
  model::VectorPath eraser = band(t, diameter);
  auto eraser_box = curve::bounding_box(path::to_bezpath(eraser));
  if (!eraser_box) return false;
  // Built once and reused for each object that passes the box test.
  std::vector<overlay::Shape> cutter = boolean::path_shapes({eraser});
  bool changed = false;
  std::vector<std::size_t> emptied;
  for (std::size_t l = 0; l < doc.layers.size(); ++l) {
    auto& layer = doc.layers[l];
    // The header has no increment: erasing moves the next object into slot i, so i advances only
    // when the object stays.
    for (std::size_t i = 0; i < layer.objects.size();) {
      model::Object& o = layer.objects[i];
      curve::BezPath world = object_paths::world_path(o);
      auto box = curve::bounding_box(world);
      if (!erasable(layer, o) || !box || !overlaps(*box, *eraser_box)) {
        ++i;
        continue;
      }
      auto shapes = boolean::path_shapes({path::from_bezpath(world)});
      // The area comparison below uses a relative tolerance with a floor: an area of 1,000,000 may
      // differ by 0.001, and areas under 1 by 1e-9.
      auto left = overlay::difference(shapes, cutter);
      // A box overlap alone is no touch: an untouched object keeps its curves.
      if (!left.empty() && std::abs(area(left) - area(shapes)) <= 1e-9 * std::max(1.0, area(shapes))) {
        ++i;
        continue;
      }
      if (left.empty()) {
        layer.objects.erase(layer.objects.begin() + static_cast<std::ptrdiff_t>(i));
        emptied.push_back(l);
        changed = true;
        continue;
      }
      model::Object cut = o;
      // The remaining shapes come from the world path, so the transform must become identity or it
      // would be applied twice. Text is dropped because the cut outline no longer follows from it.
      // The rest of the object is copied unchanged.
      cut.geometry = model::Geometry{boolean::shapes_to_path(left)};
      cut.transform = model::kIdentity;
      cut.text.reset();
      if (!(cut == o)) changed = true;
      o = std::move(cut);
      ++i;
    }
  }
  // Runs after the loops because emptied holds layer indices, which would shift if layers were
  // removed midway. An index is repeated when its layer loses several objects.
  drop_if_empty(doc, emptied);
  return changed;
}

}  // namespace edit
