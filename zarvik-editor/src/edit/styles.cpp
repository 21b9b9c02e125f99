// Fill, stroke, width profile and arrow parameters.
#include "zarvik-editor/edit/styles.h"

#include <algorithm>
#include <cmath>

#include "document_ops.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"

namespace edit {
namespace {

// The segments of one subpath, closing one included.
std::vector<curve::PathSeg> subpath_segments(const model::SubPath& sub) {
  // The subpath is wrapped in a path of its own, so its segments count from 0 whatever comes
  // before it in the object.
  return curve::segments(path::to_bezpath(model::VectorPath{{sub}}));
}

}  // namespace

void set_fill(model::Document& doc, std::uint64_t id, std::string_view color) {
  model::Object* o = find_mut(doc, id);
  auto c = editor::parse_color(color);
  // Text that does not parse as a colour leaves the present fill alone.
  if (o && c) o->style.fill = model::Fill{*c};
}

void clear_fill(model::Document& doc, std::uint64_t id) {
  if (model::Object* o = find_mut(doc, id)) o->style.fill.reset();
}

void set_stroke(model::Document& doc, std::uint64_t id, std::string_view color, double width) {
  model::Object* o = find_mut(doc, id);
  auto c = editor::parse_color(color);
  if (!o || !c || !std::isfinite(width)) return;
  // Starts from the default stroke, so alignment and dashes set earlier are replaced too. To
  // change only the colour or the width of a stroke, the two setters below keep the rest.
  model::Stroke s = default_stroke(*c);
  s.width = width;
  o->style.stroke = s;
}

void set_stroke_color(model::Document& doc, std::uint64_t id, std::string_view color) {
  model::Object* o = find_mut(doc, id);
  auto c = editor::parse_color(color);
  if (!o || !c) return;
  if (o->style.stroke) {
    o->style.stroke->color = *c;
  } else {
    o->style.stroke = default_stroke(*c);
  }
}

void set_stroke_width(model::Document& doc, std::uint64_t id, double width) {
  model::Object* o = find_mut(doc, id);
  if (o && o->style.stroke && std::isfinite(width)) o->style.stroke->width = width;
}

void set_stroke_align(model::Document& doc, std::uint64_t id, std::string_view align) {
  model::Object* o = find_mut(doc, id);
  if (!o || !o->style.stroke) return;
  // A word other than "inside" or "outside" means centre and is not refused.
  o->style.stroke->align = align == "inside"    ? model::StrokeAlign::Inside
                           : align == "outside" ? model::StrokeAlign::Outside
                                                : model::StrokeAlign::Center;
}

void set_stroke_dash(model::Document& doc, std::uint64_t id, std::vector<double> lengths) {
  model::Object* o = find_mut(doc, id);
  if (!o || !o->style.stroke) return;
  // A length the file cannot hold is left out.
  std::erase_if(lengths, [](double v) { return !std::isfinite(v); });
  o->style.stroke->dash = std::move(lengths);
}

std::vector<double> stroke_dash(const model::Document& doc, std::uint64_t id) {
  const model::Object* o = find_object(doc, id);
  return o && o->style.stroke ? o->style.stroke->dash : std::vector<double>{};
}

void clear_stroke(model::Document& doc, std::uint64_t id) {
  if (model::Object* o = find_mut(doc, id)) o->style.stroke.reset();
}

// The pointer reaches into the document, so it holds only until the object is changed, moved or
// removed.
const model::StrokeProfile* stroke_profile(const model::Document& doc, std::uint64_t id) {
  const model::Object* o = find_object(doc, id);
  return o && o->stroke_profile ? &*o->stroke_profile : nullptr;
}

void clear_stroke_profile(model::Document& doc, std::uint64_t id) {
  if (model::Object* o = find_mut(doc, id)) o->stroke_profile.reset();
}

void set_stroke_profile_stop(model::Document& doc, std::uint64_t id, double subpath, double t, double width) {
  model::Object* o = find_mut(doc, id);
  // Written as !(subpath >= 0) so that NaN, for which every comparison is false, is refused along
  // with negative numbers.
  if (!o || !(subpath >= 0) || !std::isfinite(subpath) || !std::isfinite(t) || !std::isfinite(width)) return;
  auto sub = kv::saturate_cast<std::uint64_t>(std::trunc(subpath));
  t = std::clamp(t, 0.0, 1.0);
  // Created only after the arguments have passed, so a refused call does not leave an empty
  // profile behind.
  if (!o->stroke_profile) o->stroke_profile.emplace();
  auto& stops = o->stroke_profile->stops;
  // A stop of the same subpath within the merge distance is moved to the new t and given the new
  // width, so repeated calls at nearly one place do not pile up stops.
  auto near = std::find_if(stops.begin(), stops.end(), [&](const model::WidthStop& s) {
    return s.subpath == sub && std::abs(s.t - t) <= kStopMergeDistance;
  });
  if (near != stops.end()) {
    near->t = t;
    near->width = width;
  } else {
    // Appended and not sorted by t, so the index remove_stroke_profile_stop takes follows the
    // order of adding, not the order along the path.
    stops.push_back({sub, t, width});
  }
}

void remove_stroke_profile_stop(model::Document& doc, std::uint64_t id, double index) {
  model::Object* o = find_mut(doc, id);
  // Both comparisons fail for NaN, so it ends here. A fraction is cut off by the cast below: 2.9
  // removes stop 2.
  if (!o || !o->stroke_profile || !(index >= 0) || !(index < static_cast<double>(o->stroke_profile->stops.size())))
    return;
  auto& stops = o->stroke_profile->stops;
  stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(index));
}

std::optional<ProfileHit> stroke_profile_nearest(const model::Document& doc, std::uint64_t id, double x, double y) {
  const model::Object* o = find_object(doc, id);
  if (!o || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  // This is the path in the object's own coordinates, with no world transform applied, so x and y
  // must be given in those as well.
  model::VectorPath p = object_paths::geometry_vector_path(o->geometry);
  std::optional<ProfileHit> best;
  for (std::size_t s = 0; s < p.subpaths.size(); ++s) {
    auto segs = subpath_segments(p.subpaths[s]);
    for (std::size_t k = 0; k < segs.size(); ++k) {
      auto n = curve::nearest(segs[k], {x, y});
      double dist = std::sqrt(n.distance_sq);
      // Only a strictly smaller distance wins; on a tie the earlier segment stays.
      if (best && !(dist < best->dist)) continue;
      curve::Point at = curve::eval(segs[k], n.t);
      // Each segment gets an equal share of 0 to 1, however long it is. Halfway along segment 2 of
      // 4 is (2 + 0.5) / 4 = 0.625, and stroke_profile_point undoes exactly this.
      best = ProfileHit{static_cast<std::uint32_t>(s), (static_cast<double>(k) + n.t) / segs.size(), at.x, at.y, dist};
    }
  }
  return best;
}

std::optional<curve::Point> stroke_profile_point(const model::Document& doc, std::uint64_t id, double subpath,
                                                 double t) {
  const model::Object* o = find_object(doc, id);
  if (!o || !(subpath >= 0) || !std::isfinite(t)) return std::nullopt;
  model::VectorPath p = object_paths::geometry_vector_path(o->geometry);
  // This also turns away infinity, which the check above lets through.
  if (!(subpath < static_cast<double>(p.subpaths.size()))) return std::nullopt;
  auto segs = subpath_segments(p.subpaths[static_cast<std::size_t>(subpath)]);
  if (segs.empty()) return std::nullopt;
  double u = std::clamp(t, 0.0, 1.0) * segs.size();
  // At t = 1, u equals the number of segments, one past the last index. With 4 segments, k is held
  // at 3 and u - k is 1, the end of the last one.
  std::size_t k = std::min(static_cast<std::size_t>(u), segs.size() - 1);
  return curve::eval(segs[k], u - k);
}

const model::primitive::Arrow* object_arrow(const model::Document& doc, std::uint64_t id) {
  const model::Object* o = find_object(doc, id);
  if (!o) return nullptr;
  const auto* prim = std::get_if<model::Primitive>(&o->geometry.value);
  return prim ? std::get_if<model::primitive::Arrow>(&prim->value) : nullptr;
}

bool set_object_arrow(model::Document& doc, std::uint64_t id, const model::primitive::Arrow& arrow) {
  for (double v : {arrow.length, arrow.shaft_width, arrow.head_length, arrow.head_width, arrow.head_angle})
    if (!std::isfinite(v)) return false;
  // Parameters replace those of an existing arrow only; another shape is not turned into one.
  if (!object_arrow(doc, id)) return false;
  model::Object* o = find_mut(doc, id);
  std::get<model::Primitive>(o->geometry.value).value = arrow;
  return true;
}

}  // namespace edit
