/*
 * Derives the paths needed to draw an object: its geometry, the outline of a variable-width
 * stroke, a stroke shifted inside or outside, and the dashes. Everything is computed in the
 * object's own coordinates, and the transform is applied last, so widths and dash lengths scale
 * with the object. An empty result means that the variant does not apply. Dashing builds on the
 * others: it gives way to a profile outline and follows the shifted path when there is one.
 */
#include "zarvik-core/geom/object_paths.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zarvik-core/geom/curve_flatten.h"
#include "zarvik-core/geom/offset.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/geom/shape.h"
#include "zarvik-core/geom/stroke_profile.h"

namespace object_paths {
namespace {

bool has_anchor(const model::VectorPath& path) {
  return std::any_of(path.subpaths.begin(), path.subpaths.end(),
                     [](const model::SubPath& s) { return !s.anchors.empty(); });
}

// Passes an absent path through, so the world versions are empty just when the local ones are.
std::optional<curve::BezPath> to_world(const std::optional<model::VectorPath>& path, const model::Object& object) {
  if (!path) return std::nullopt;
  return curve::transformed(path::to_bezpath(*path), world_transform(object));
}

// One subpath per move-to, each with the elements up to the next one.
std::vector<curve::BezPath> split_at_moves(const curve::BezPath& path) {
  std::vector<curve::BezPath> out;
  for (const curve::PathEl& el : path.els) {
    if (el.kind == curve::ElKind::move_to) out.emplace_back();
    if (out.empty()) continue;  // elements before the first move-to
    out.back().push(el);
  }
  return out;
}

bool has_length(const curve::BezPath& piece) {
  bool found = false;
  curve::for_each_segment(piece, [&](const curve::PathSeg& seg) {
    // The visit cannot be stopped early, so the flag merely skips measuring once a real segment
    // has been found.
    if (!found && curve::arclen(seg, kDashLengthAccuracy) > 1e-9) found = true;
  });
  return found;
}

}  // namespace

// These numbers must stay in step with offset::join_from_code, which reads 0 as round, 1 as miter
// and anything else as bevel.
std::uint8_t join_code(model::StrokeJoin join) {
  switch (join) {
    case model::StrokeJoin::Miter: return 1;
    case model::StrokeJoin::Round: return 0;
    case model::StrokeJoin::Bevel: return 2;
  }
  return 2;
}

model::VectorPath geometry_vector_path(const model::Geometry& geometry) {
  if (const auto* stored = std::get_if<model::VectorPath>(&geometry.value)) return *stored;
  // Geometry that is not a stored path must be a primitive, since std::get throws on any other
  // alternative.
  return shape::primitive_path(std::get<model::Primitive>(geometry.value));
}

curve::Affine world_transform(const model::Object& object) {
  const model::Transform& t = object.transform;
  return {t[0], t[1], t[2], t[3], t[4], t[5]};
}

curve::BezPath geometry_path(const model::Geometry& geometry) {
  return path::to_bezpath(geometry_vector_path(geometry));
}

curve::BezPath world_path(const model::Object& object) {
  return curve::transformed(geometry_path(object.geometry), world_transform(object));
}

std::optional<model::VectorPath> profile_outline(const model::Object& object) {
  // A profile counts only with at least one stop and a stroke, whose width is passed along with
  // the profile.
  if (!object.stroke_profile || object.stroke_profile->stops.empty() || !object.style.stroke) return std::nullopt;
  model::VectorPath outline = stroke_profile::profile_outline(geometry_vector_path(object.geometry),
                                                              *object.stroke_profile, object.style.stroke->width);
  if (!has_anchor(outline)) return std::nullopt;
  return outline;
}

// Moves the outline by half the stroke width, so that a centred stroke of the same width lies
// wholly on one side of the original. A width of 4 gives -2 for inside and +2 for outside.
std::optional<model::VectorPath> aligned_stroke_path(const model::Object& object) {
  if (!object.style.stroke) return std::nullopt;
  const model::Stroke& stroke = *object.style.stroke;
  double d = 0;
  switch (stroke.align) {
    case model::StrokeAlign::Center: return std::nullopt;
    case model::StrokeAlign::Inside: d = -0.5 * stroke.width; break;
    case model::StrokeAlign::Outside: d = 0.5 * stroke.width; break;
  }
  // Zero or non-finite widths end here, leaving no shifted path.
  if (d == 0 || !std::isfinite(d)) return std::nullopt;
  model::VectorPath source = geometry_vector_path(object.geometry);
  const bool open_with_anchor = std::any_of(source.subpaths.begin(), source.subpaths.end(), [](const model::SubPath& s) {
    return !s.closed && !s.anchors.empty();
  });
  // Open subpaths have no inside to align to, so they are dropped here. If no closed subpath with
  // anchors remains, there is no aligned path at all.
  if (open_with_anchor) {
    model::VectorPath closed;
    for (model::SubPath& s : source.subpaths) {
      if (s.closed && !s.anchors.empty()) closed.subpaths.push_back(std::move(s));
    }
    source = std::move(closed);
  }
  if (!has_anchor(source)) return std::nullopt;
  return offset::offset_path(source, d, join_code(stroke.join));
}

std::optional<curve::BezPath> world_profile_outline(const model::Object& object) {
  return to_world(profile_outline(object), object);
}

std::optional<curve::BezPath> world_aligned_stroke_path(const model::Object& object) {
  return to_world(aligned_stroke_path(object), object);
}

// Cleans the pattern for dashing: {5, -1, 3} becomes {5, 3}. An odd count is repeated so dashes
// and gaps pair up, as SVG does: {1, 2, 3} becomes {1, 2, 3, 1, 2, 3}. A pattern with nothing
// above zero comes back empty, which means no dashing.
std::vector<double> dash_lengths(const model::Stroke& stroke) {
  std::vector<double> lengths;
  for (double v : stroke.dash) {
    if (std::isfinite(v) && v >= 0) lengths.push_back(v);
  }
  if (std::none_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; })) return {};
  if (lengths.size() % 2 == 1) {
    // The count is taken before the loop because lengths grows inside it.
    const std::size_t n = lengths.size();
    for (std::size_t i = 0; i < n; ++i) lengths.push_back(lengths[i]);
  }
  return lengths;
}

std::optional<curve::BezPath> world_dashed_path(const model::Object& object) {
  if (!object.style.stroke) return std::nullopt;
  const std::vector<double> lengths = dash_lengths(*object.style.stroke);
  if (lengths.empty()) return std::nullopt;
  // A stroke with a usable width profile is not dashed.
  if (profile_outline(object)) return std::nullopt;
  double period = 0;
  for (double v : lengths) period += v;

  const std::optional<model::VectorPath> aligned = aligned_stroke_path(object);
  const curve::BezPath source = aligned ? path::to_bezpath(*aligned) : geometry_path(object.geometry);
  double total = 0;
  curve::for_each_segment(source, [&](const curve::PathSeg& seg) { total += curve::arclen(seg, kDashLengthAccuracy); });
  // Refuses patterns that would repeat too often before any dash is built: a length of 1000 with a
  // period of 0.5 means 2000 repeats. A non-finite length is turned away too.
  if (!std::isfinite(total) || !(period > 0) || total / period > kMaxDashPeriods) return std::nullopt;

  curve::BezPath out;
  for (const curve::BezPath& sub : split_at_moves(source)) {
    // Each subpath is dashed alone with offset 0, so the pattern restarts at every one.
    const curve::BezPath dashes = curve::dash(sub, lengths, 0, kDashLengthAccuracy);
    for (const curve::BezPath& piece : split_at_moves(dashes)) {
      // Pieces of no length are left out, so a zero dash entry draws nothing.
      if (has_length(piece)) out.append(piece);
    }
  }
  // Applied after dashing, so the lengths are measured before any scaling or skew.
  curve::apply_affine(out, world_transform(object));
  return out;
}

}  // namespace object_paths
