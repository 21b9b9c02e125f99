/*
 * Builds two kinds of object from a selection: a silhouette or cut line around it, and the inverse
 * of its artwork. Both put the selected ids in stack order, gather the objects' outlines into one
 * region, shape that region, and hand the new object to place_below_lowest, which also removes the
 * originals unless they are kept. The inverse looks at paint: it lays fills and strokes in order,
 * and skips images and fully transparent colour. A region that comes out empty ends the operation
 * before an object is made.
 */
#include "zarvik-editor/cutting/silhouette.h"

#include <algorithm>
#include <cmath>

#include "../edit/document_ops.h"
#include "result.h"
#include "zarvik-core/geom/boolean.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/geom/offset.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-editor/cutting/outline.h"
#include "zarvik-editor/edit/objects.h"

namespace cutting {
namespace {

using Shapes = std::vector<overlay::Shape>;

// Extra shrink after closing gaps, so enclosed areas reach this far under the ink that borders
// them.
constexpr double kShrinkMargin = 0.25;
constexpr std::uint8_t kRoundJoin = 0;
constexpr std::uint8_t kWhiteFrom = 240;

double non_negative(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

Shapes outers_only(const Shapes& shapes) {
  Shapes out;
  for (const overlay::Shape& s : shapes) out.push_back({s.outer, {}});
  return out;
}

Shapes concat(Shapes a, const Shapes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Shapes grown(const Shapes& shapes, double r) {
  return overlay::offset_shapes(shapes, r, overlay::JoinKind::Round, offset::round_step(r));
}

// The objects' outlines (area enclosed plus stroke band) in one region.
Shapes painted_region(const model::Document& doc, const std::vector<std::uint64_t>& stack) {
  // Each part is made a clean area on its own first, so a band's rings
  // never cancel the area they run along.
  Shapes parts;
  for (std::uint64_t id : stack) {
    const model::Object& o = *edit::find_object(doc, id);
    for (const auto& rings : {area_rings(o), stroke_band_rings(o)}) {
      if (rings.empty()) continue;
      const Shapes part = overlay::union_rings(rings, overlay::FillRule::NonZero);
      parts.insert(parts.end(), part.begin(), part.end());
    }
  }
  return overlay::union_shapes(parts);
}

// Each object grown by the gap plus half its on-page stroke, united.
Shapes grown_region(const model::Document& doc, const std::vector<std::uint64_t>& stack, double g) {
  std::vector<model::VectorPath> parts;
  for (std::uint64_t id : stack) {
    const model::Object& o = *edit::find_object(doc, id);
    const curve::Affine m = object_paths::world_transform(o);
    double r = g;
    // The path is moved to page coordinates before the offset, so the radius is in page units too:
    // gap 3 with a stroke of 2 at double scale gives 3 + 2 * 2 / 2 = 5.
    if (o.style.stroke && !o.image) r += non_negative(o.style.stroke->width) * std::sqrt(std::fabs(m.determinant())) / 2;
    if (!std::isfinite(r)) continue;
    model::VectorPath world = object_paths::geometry_vector_path(o.geometry);
    path::apply_affine(world, m);
    model::VectorPath part = offset::offset_path(world, r, kRoundJoin);
    if (!path::is_empty(part)) parts.push_back(std::move(part));
  }
  if (parts.empty()) return {};
  return boolean::path_shapes({boolean::union_paths(parts)});
}

// All three channels must reach the limit: 240, 240, 240 is white, 255, 255, 239 is not. Alpha is
// tested by gather_ink.
bool is_white(const model::Color& c) { return c.r >= kWhiteFrom && c.g >= kWhiteFrom && c.b >= kWhiteFrom; }

struct Ink {
  Shapes shapes;
  bool any = false;  // some piece added ink
};

// Replays the painting from the bottom up, so order matters. With white_as_paper a white piece
// erases the ink beneath it, and a later coloured piece can cover that spot again.
Ink gather_ink(const model::Document& doc, const std::vector<std::uint64_t>& stack, bool white_as_paper) {
  Ink ink;
  auto lay = [&](const std::vector<overlay::Ring>& rings, const model::Color& c) {
    if (rings.empty()) return;
    const Shapes piece = overlay::union_rings(rings, overlay::FillRule::NonZero);
    if (white_as_paper && is_white(c)) {
      ink.shapes = overlay::difference(ink.shapes, piece);
    } else {
      ink.shapes = overlay::union_shapes(concat(std::move(ink.shapes), piece));
      ink.any = true;
    }
  };
  for (std::uint64_t id : stack) {
    const model::Object& o = *edit::find_object(doc, id);
    if (o.image) continue;
    // Fill goes before stroke, as the stroke lies on top: a white stroke taken as paper trims its
    // own object's fill.
    if (o.style.fill && o.style.fill->color.a > 0) lay(area_rings(o), o.style.fill->color);
    if (o.style.stroke && o.style.stroke->color.a > 0) lay(stroke_band_rings(o), o.style.stroke->color);
  }
  return ink;
}

// Outer rings suffice for the bounds, since holes lie inside them. The margin is added on all four
// sides, so 0 to 10 with 5 gives -5 to 15.
overlay::Ring box_ring(const Shapes& shapes, double grow) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const overlay::Shape& s : shapes)
    for (const overlay::Point& p : s.outer)
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  return {{x0 - grow, y0 - grow}, {x1 + grow, y0 - grow}, {x1 + grow, y1 + grow}, {x0 - grow, y1 + grow}};
}

model::Object made_object(model::Document& doc, std::string name, const Shapes& shapes) {
  return edit::new_object(doc, std::move(name), "", model::Geometry{boolean::shapes_to_path(shapes)});
}

}  // namespace

std::optional<std::uint64_t> silhouette_selection(model::Document& doc, const std::vector<std::uint64_t>& ids,
                                                  bool keep_originals, bool blackout, double gap, bool cut_line) {
  const std::vector<std::uint64_t> stack = edit::existing_in_stack_order(doc, ids);
  if (stack.empty()) return std::nullopt;
  const double g = non_negative(gap);
  // Without a gap the painted areas are used as they are; with one, each object's path is offset
  // separately by its own radius.
  Shapes region = g == 0 ? painted_region(doc, stack) : grown_region(doc, stack, g);
  // Dropping holes can leave shapes that sat in a hole overlapping the outer around it, so they
  // are united again.
  if (blackout) region = overlay::union_shapes(outers_only(region));
  if (region.empty()) return std::nullopt;
  model::Object o = made_object(doc, cut_line ? "Cut line" : "Silhouette", region);
  if (cut_line)
    o.style.fill.reset();
  else
    o.style.stroke.reset();
  return place_below_lowest(doc, std::move(o), stack, keep_originals);
}

std::variant<std::uint64_t, InvertRefusal> invert_selection(model::Document& doc,
                                                            const std::vector<std::uint64_t>& ids,
                                                            bool keep_originals, std::string_view mode, double value,
                                                            bool white_as_paper) {
  const std::vector<std::uint64_t> stack = edit::existing_in_stack_order(doc, ids);
  const Ink ink = gather_ink(doc, stack, white_as_paper);
  // Also catches an empty selection, which place_below_lowest could not take, as it reads the
  // first id of the stack.
  if (!ink.any)
    return InvertRefusal{white_as_paper ? "Nothing in the selection draws anything to invert. Shapes need a fill or a "
                                          "stroke that is not white, and images are left out."
                                        : "Nothing in the selection draws anything to invert. Shapes need a fill or a "
                                          "stroke, and images are left out."};
  Shapes result;
  if (mode == "shape") {
    const double r = non_negative(value) / 2;
    // Growing by half the value bridges openings up to the full value: with 4, r is 2, and a slit
    // 3 wide closes. Shrinking by 2.25 then brings the outline back.
    Shapes closed = overlay::union_shapes(r > 0 ? grown(ink.shapes, r) : ink.shapes);
    if (r > 0) closed = grown(closed, -(r + kShrinkMargin));
    // Filling the holes and taking the closed region away leaves just the enclosed areas.
    result = overlay::difference(outers_only(closed), closed);
    if (result.empty())
      return InvertRefusal{"The artwork encloses nothing, so there is no inside to fill. Raise the gap to close its "
                           "outline, or fill out to a border."};
  } else if (mode == "border") {
    result = overlay::difference({{box_ring(ink.shapes, non_negative(value)), {}}}, ink.shapes);
    if (result.empty())
      return InvertRefusal{"The artwork fills its own bounds, so its inverse is empty. Set a border width to give it "
                           "room."};
  } else {
    const overlay::Ring board{{0, 0}, {doc.width, 0}, {doc.width, doc.height}, {0, doc.height}};
    result = overlay::difference({{board, {}}}, ink.shapes);
    if (result.empty()) return InvertRefusal{"The artwork covers the whole artboard, so its inverse is empty."};
  }
  model::Object o = made_object(doc, "Inverted", result);
  o.style.stroke.reset();
  return place_below_lowest(doc, std::move(o), stack, keep_originals);
}

}  // namespace cutting
