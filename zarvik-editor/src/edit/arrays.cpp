/*
 * Repeats a selection of objects in a grid, around a circle or along a path. The selection is
 * copied out of the document first, the layout is worked out as world-space transforms, and
 * add_copy puts the copies on top under new ids. The ids returned are those of the copies; the
 * originals fill the first place, and the path layout also moves them there.
 */
#include "zarvik-editor/edit/arrays.h"

#include <cmath>
#include <numbers>
#include <unordered_set>

#include "document_ops.h"
#include "zarvik-core/base/numeric.h"
#include "zarvik-core/geom/along.h"
#include "zarvik-core/geom/object_paths.h"

namespace edit {
namespace {

// The listed objects that exist, in list order, each once.
std::vector<model::Object> listed(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  // Copies rather than references, because adding objects later can reallocate doc.layers.
  std::vector<model::Object> out;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id : ids) {
    auto at = locate(doc, id);
    if (at && seen.insert(id).second) out.push_back(doc.layers[at->layer].objects[at->index]);
  }
  return out;
}

std::optional<curve::Rect> box_of(const std::vector<model::Object>& objects) {
  std::optional<curve::Rect> box;
  for (const auto& o : objects) {
    auto b = curve::bounding_box(object_paths::world_path(o));
    if (b) box = box ? curve::union_rect(*box, *b) : *b;
  }
  return box;
}

std::uint64_t add_copy(model::Document& doc, model::Object o, const curve::Affine& m) {
  o.id = take_id(doc);
  // m stands on the left so that it acts after the object's own transform, in world space.
  curve::Affine t = m * object_paths::world_transform(o);
  o.transform = {t.a, t.b, t.c, t.d, t.e, t.f};
  return add_on_top(doc, std::move(o));
}

curve::Affine shift(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

// Counts arrive as numbers; a copy per unit, bounded so a stray value cannot
// exhaust memory.
std::uint32_t count_of(double v) {
  // 3.9 gives 3 and 1e9 gives 100000, but infinity gives 0, not the bound.
  return kv::saturate_cast<std::uint32_t>(std::min(std::trunc(std::isfinite(v) ? v : 0.0), 100000.0));
}

}  // namespace

std::vector<std::uint64_t> array_grid(model::Document& doc, const std::vector<std::uint64_t>& ids, double rows,
                                      double columns, double gap_x, double gap_y) {
  auto objects = listed(doc, ids);
  auto box = box_of(objects);
  if (!box || !std::isfinite(gap_x) || !std::isfinite(gap_y)) return {};
  // The gap lies between neighbouring boxes: a selection 20 wide with gap 5 steps by 25, so the
  // third column moves by 50.
  double sx = gap_x + (box->x1 - box->x0), sy = gap_y + (box->y1 - box->y0);
  std::uint32_t nr = count_of(rows), nc = count_of(columns);
  std::vector<std::uint64_t> out;
  for (std::uint32_t r = 0; r < nr; ++r)
    for (std::uint32_t c = 0; c < nc; ++c) {
      if (r == 0 && c == 0) continue;
      for (const auto& o : objects) out.push_back(add_copy(doc, o, shift(c * sx, r * sy)));
    }
  return out;
}

std::vector<std::uint64_t> array_circle(model::Document& doc, const std::vector<std::uint64_t>& ids, double count,
                                        double diameter) {
  auto objects = listed(doc, ids);
  if (objects.empty() || !std::isfinite(diameter)) return {};
  double r = diameter / 2;
  std::uint32_t n = count_of(count);
  std::vector<std::uint64_t> out;
  for (std::uint32_t k = 1; k < n; ++k) {
    // Starting at -pi/2 puts the original at the top of the circle, where k = 0 would shift by
    // nothing. With n = 4 and diameter 100 the copies shift by (50, 50), (0, 100) and (-50, 50).
    double t = 2 * std::numbers::pi * k / n - std::numbers::pi / 2;
    for (const auto& o : objects) out.push_back(add_copy(doc, o, shift(r * std::cos(t), r + r * std::sin(t))));
  }
  return out;
}

std::vector<std::uint64_t> array_path(model::Document& doc, const std::vector<std::uint64_t>& ids,
                                      std::uint64_t path_id, double count, double gap, bool rotate) {
  auto objects = listed(doc, ids);
  auto box = box_of(objects);
  auto path_at = locate(doc, path_id);
  if (!box || !path_at || !std::isfinite(gap)) return {};
  along::PathWalker walker(object_paths::world_path(doc.layers[path_at->layer].objects[path_at->index]));
  double step = box->x1 - box->x0 + gap;
  std::uint32_t n = count_of(count);
  std::vector<double> places;
  for (std::uint32_t k = 0; k < n; ++k) {
    double s = k * step;
    // The slack keeps a place that rounding puts just past the path's end. A step of zero or less
    // stops after the first place, as copies would not advance; length 100 with step 25 holds five
    // places however large the count.
    if (!(s <= walker.total + 1e-9) || (k > 0 && !(step > 0))) break;
    places.push_back(s);
  }
  if (places.size() < 2) return {};
  curve::Point centre{(box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2};
  // Turns the selection about the centre of its common box and puts that centre on the path at
  // distance s.
  auto placement = [&](double s) {
    curve::Point p = walker.point_at(s);
    double a = rotate ? walker.angle_at(s) : 0.0;
    double cs = std::cos(a), sn = std::sin(a);
    return curve::Affine{cs, sn, -sn, cs, p.x - (cs * centre.x - sn * centre.y), p.y - (sn * centre.x + cs * centre.y)};
  };
  std::vector<std::uint64_t> out;
  for (std::size_t k = 1; k < places.size(); ++k)
    for (const auto& o : objects) out.push_back(add_copy(doc, o, placement(places[k])));
  // The originals take the first placement.
  curve::Affine first = placement(places[0]);
  for (const auto& o : objects) {
    // Looked up again by id, since adding the copies may have moved the objects in memory.
    model::Object* live = find_mut(doc, o.id);
    curve::Affine t = first * object_paths::world_transform(*live);
    live->transform = {t.a, t.b, t.c, t.d, t.e, t.f};
  }
  return out;
}

}  // namespace edit
