/*
 * Reads and changes the corner count of polygons and stars, and for stars the inner radius as a
 * share of the outer one. Other geometry yields nothing or false. The setter also answers false
 * when the values are already in place, so true means that the document changed.
 */
#include "zarvik-editor/edit/shape_corners.h"

#include <cmath>

#include "document_ops.h"
#include "zarvik-core/json/json.h"

namespace edit {
namespace {

model::Primitive* parametric(model::Object* o) {
  return o ? std::get_if<model::Primitive>(&o->geometry.value) : nullptr;
}

bool whole_in(double v, double lo, double hi) {
  // The range test makes the later cast to an unsigned integer exact: 5.0 passes, 5.5 and NaN do
  // not.
  return std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi;
}

}  // namespace

std::optional<ShapeCorners> object_corners(const model::Document& doc, std::uint64_t id) {
  const model::Object* o = find_object(doc, id);
  const auto* prim = o ? std::get_if<model::Primitive>(&o->geometry.value) : nullptr;
  if (!prim) return std::nullopt;
  if (const auto* p = std::get_if<model::primitive::Polygon>(&prim->value)) return ShapeCorners{false, p->sides, 0};
  // An inner radius of 20 in an outer one of 50 gives 0.4; an outer radius of 0 gives 0 instead of
  // a division by zero.
  if (const auto* s = std::get_if<model::primitive::Star>(&prim->value))
    return ShapeCorners{true, s->points, s->outer != 0 ? s->inner / s->outer : 0};
  return std::nullopt;
}

std::string write_corners(const ShapeCorners& c) {
  json::Writer w(false);
  w.begin_object();
  w.key("kind");
  w.string(c.star ? "star" : "polygon");
  w.key("corners");
  w.uint(c.corners);
  w.key("innerRatio");
  w.number(c.inner_ratio);
  w.end_object();
  return w.take();
}

bool set_object_corners(model::Document& doc, std::uint64_t id, double corners, double inner_ratio) {
  model::Primitive* prim = parametric(find_mut(doc, id));
  if (!prim) return false;
  // A polygon has no inner radius, so inner_ratio is neither checked nor used on this branch.
  if (auto* p = std::get_if<model::primitive::Polygon>(&prim->value)) {
    if (!whole_in(corners, 3, 64)) return false;
    const auto sides = static_cast<std::uint32_t>(corners);
    if (sides == p->sides) return false;
    p->sides = sides;
    return true;
  }
  auto* s = std::get_if<model::primitive::Star>(&prim->value);
  if (!s || !whole_in(corners, 2, 64) || !std::isfinite(inner_ratio) || inner_ratio < 0.05 || inner_ratio > 0.95)
    return false;
  const auto points = static_cast<std::uint32_t>(corners);
  const double inner = s->outer * inner_ratio;
  if (points == s->points && inner == s->inner) return false;
  s->points = points;
  s->inner = inner;
  return true;
}

}  // namespace edit
