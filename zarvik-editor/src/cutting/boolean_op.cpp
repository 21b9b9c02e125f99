/*
 * Boolean operations on two objects' outlines, with fallbacks for results that look wrong.
 * boolean_op finds both objects, brings their paths into world coordinates and hands them to
 * combine, which runs the curve engine and tries again with changed input when the result fails a
 * plausibility test. A non-empty result then takes the place of both objects through
 * replace_by_result, with the first object as the model for its paint. The document stays
 * untouched on every early return.
 */
#include "zarvik-editor/cutting/boolean_op.h"

#include <algorithm>
#include <cmath>

#include "../edit/document_ops.h"
#include "result.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/path.h"

namespace cutting {
namespace {

using curve_boolean::Op;

constexpr double kRetryFlatten = 0.02;

// Collects connected segments into a loop and writes them out last to first, each one reversed. A
// segment that does not start exactly where the previous one ended begins a new loop. Every loop
// is closed on output, so an open run comes back closed.
curve::BezPath reversed_path(const curve::BezPath& p) {
  curve::BezPath out;
  std::vector<curve::PathSeg> loop;
  auto flush = [&] {
    if (loop.empty()) return;
    out.move_to(loop.back().end());
    for (auto it = loop.rbegin(); it != loop.rend(); ++it) out.push(curve::reversed(*it).as_element());
    out.close_path();
    loop.clear();
  };
  curve::Point last;
  bool any = false;
  curve::for_each_segment(p, [&](const curve::PathSeg& s) {
    if (any && !(s.start() == last)) flush();
    loop.push_back(s);
    last = s.end();
    any = true;
  });
  flush();
  return out;
}

bool has_content(const curve::BezPath& p) { return !curve::segments(p).empty(); }

bool boxes_overlap(const curve::BezPath& a, const curve::BezPath& b) {
  auto ra = curve::bounding_box(a), rb = curve::bounding_box(b);
  return ra && rb && ra->x0 <= rb->x1 && rb->x0 <= ra->x1 && ra->y0 <= rb->y1 && rb->y0 <= ra->y1;
}

}  // namespace

std::optional<Op> op_from_text(std::string_view text) {
  if (text == "union") return Op::unite;
  if (text == "intersect") return Op::intersect;
  if (text == "difference") return Op::subtract;
  if (text == "exclude") return Op::exclude;
  return std::nullopt;
}

// Orders origins for the merged object: drawn and text 0, traced and image 1, imported 2, library
// 3. No origin counts as 0.
int origin_rank(const std::optional<model::Origin>& origin) {
  if (!origin) return 0;
  struct Rank {
    int operator()(const model::Origin::Drawn&) const { return 0; }
    int operator()(const model::Origin::Text&) const { return 0; }
    int operator()(const model::Origin::Traced&) const { return 1; }
    int operator()(const model::Origin::Image&) const { return 1; }
    int operator()(const model::Origin::Imported&) const { return 2; }
    int operator()(const model::Origin::Library&) const { return 3; }
  };
  return std::visit(Rank{}, origin->value);
}

// With an empty operand the engine's first answer stands, since the tests below would mistake a
// rightly empty or unchanged result for a failure.
curve::BezPath combine(const curve::BezPath& a, const curve::BezPath& b, Op op) {
  curve::BezPath r = curve_boolean::apply(a, b, op);
  if (!has_content(a) || !has_content(b)) return r;
  switch (op) {
    case Op::unite:
      // Opposite windings can cancel to nothing.
      if (!has_content(r)) r = curve_boolean::apply(a, reversed_path(b), op);
      if (!has_content(r)) r = curve_boolean::apply(reversed_path(a), b, op);
      if (!has_content(r)) r = curve_boolean::apply(reversed_path(a), reversed_path(b), op);
      break;
    case Op::intersect:
      // An empty result is legitimate for disjoint shapes, so only overlapping boxes justify
      // another try, first with b flattened, then with a flattened instead.
      if (!has_content(r) && boxes_overlap(a, b)) {
        r = curve_boolean::apply(a, curve_boolean::flattened(b, kRetryFlatten), op);
        if (!has_content(r)) r = curve_boolean::apply(curve_boolean::flattened(a, kRetryFlatten), b, op);
      }
      break;
    case Op::subtract: {
      const double area_a = std::fabs(curve::signed_area(a));
      const double margin = 1e-9 * std::max(area_a, 1.0);
      // Overlapping boxes with an unchanged area suggest that nothing was cut. The retry is taken
      // only if it removes more than the margin, which is 5e-6 for an area of 5000 and never below
      // 1e-9.
      if (boxes_overlap(a, b) && std::fabs(std::fabs(curve::signed_area(r)) - area_a) <= margin) {
        curve::BezPath again = curve_boolean::apply(a, curve_boolean::flattened(b, kRetryFlatten), op);
        if (std::fabs(curve::signed_area(again)) < area_a - margin) r = std::move(again);
      }
      break;
    }
    case Op::exclude: break;
  }
  return r;
}

std::optional<std::uint64_t> boolean_op(model::Document& doc, std::uint64_t a, std::uint64_t b, std::string_view text) {
  const auto op = op_from_text(text);
  const model::Object* oa = edit::find_object(doc, a);
  const model::Object* ob = edit::find_object(doc, b);
  if (!op || !oa || !ob || a == b) return std::nullopt;
  curve::BezPath r = combine(object_paths::world_path(*oa), object_paths::world_path(*ob), *op);
  if (!has_content(r)) return std::nullopt;
  model::Object paint = *oa;
  // The comparison is strict, so on equal ranks the first object's origin stays.
  if (origin_rank(ob->origin) > origin_rank(oa->origin)) paint.origin = ob->origin;
  return replace_by_result(doc, "Boolean", path::from_bezpath(r), paint, {a, b});
}

}  // namespace cutting
