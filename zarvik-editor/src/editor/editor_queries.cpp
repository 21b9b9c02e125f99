// The read-only questions the front end asks of the live document.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-core/geom/object_paths.h"
#include "zarvik-core/svg/svgpath.h"
#include "edit/document_ops.h"
#include "zarvik-editor/edit/objects.h"

namespace editor {
namespace {

// Answers questions about the live document by walking its layers and objects, changing nothing.
// Single objects are looked up by id through find and layer_of, whose pointers lead into doc_ and
// so must not be kept across an edit. Boxes and distances are worked out afresh from the world
// outline at each call. An id that is not found gives an empty or neutral answer, not an error.
// Hit testing tries a cheap loose box first and builds the outline only for objects that pass it.
bool overlaps_box(const curve::Rect& b, double x0, double y0, double x1, double y1) {
  return b.x0 <= x1 && b.x1 >= x0 && b.y0 <= y1 && b.y1 >= y0;
}

// The distance from p to the nearest point of the outline.
double outline_distance(const curve::BezPath& path, curve::Point p) {
  // Stays infinite for a path without segments.
  double best = INFINITY;
  curve::for_each_segment(path, [&](const curve::PathSeg& seg) {
    auto n = curve::nearest(seg, p);
    best = std::min(best, std::sqrt(n.distance_sq));
  });
  return best;
}

// A box that holds the object's world outline, found without building the
// outline: the local extent of a primitive, or the hull of a path's anchors
// and handles (a cubic stays inside its control points), mapped corner by
// corner. Hit testing rejects most objects by it.
curve::Rect loose_world_box(const model::Object& o) {
  // Starts inside out, so the first point added sets all four sides.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  auto add = [&](double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  };
  auto square = [&](double r) {
    r = std::abs(r);
    add(-r, -r), add(r, r);
  };
  if (const auto* path = std::get_if<model::VectorPath>(&o.geometry.value)) {
    for (const auto& sub : path->subpaths)
      for (const auto& a : sub.anchors) {
        add(a.point.x, a.point.y);
        if (a.handle_in) add(a.handle_in->x, a.handle_in->y);
        if (a.handle_out) add(a.handle_out->x, a.handle_out->y);
      }
  } else {
    std::visit(
        [&](const auto& p) {
          using T = std::decay_t<decltype(p)>;
          if constexpr (std::is_same_v<T, model::primitive::Rect> || std::is_same_v<T, model::primitive::RoundedRect>) {
            // The size may have either sign: add takes the smaller and larger of each coordinate,
            // so the box still comes out in order.
            add(0, 0), add(p.width, p.height);
          } else if constexpr (std::is_same_v<T, model::primitive::Ellipse>) {
            // The cubic arcs bulge out by far less than this margin.
            double pad = 1e-3 * std::max(std::abs(p.rx), std::abs(p.ry));
            // Radii of 100 and 50 give a pad of 0.1, and so a box from (-100.1, -50.1) to (100.1,
            // 50.1).
            add(-std::abs(p.rx) - pad, -std::abs(p.ry) - pad), add(std::abs(p.rx) + pad, std::abs(p.ry) + pad);
          } else if constexpr (std::is_same_v<T, model::primitive::Line>) {
            add(p.start.x, p.start.y), add(p.end.x, p.end.y);
          } else if constexpr (std::is_same_v<T, model::primitive::Polygon>) {
            square(p.radius);
          } else if constexpr (std::is_same_v<T, model::primitive::Star>) {
            square(std::max(std::abs(p.outer), std::abs(p.inner)));
          } else {
            // The head is centred on the x axis: length 40 and head width 10 give (0, -5) to (40,
            // 5). Negative sizes count as zero.
            double hh = std::max(p.head_width, 0.0) / 2;
            add(0, -hh), add(std::max(p.length, 0.0), hh);
          }
        },
        std::get<model::Primitive>(o.geometry.value).value);
  }
  // A path without anchors added nothing. The inside-out box returned for it fails every
  // comparison in hit_test, so the object is passed over.
  if (!(x0 <= x1 && y0 <= y1)) return {INFINITY, INFINITY, -INFINITY, -INFINITY};
  const auto& t = o.transform;
  double wx0 = INFINITY, wy0 = INFINITY, wx1 = -INFINITY, wy1 = -INFINITY;
  // All four corners are needed, as a turn can make any of them the outermost. A quarter turn (0,
  // 1, -1, 0, 0, 0) takes the box (0, 0) to (10, 4) to (-4, 0) to (0, 10).
  for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
    double wx = t[0] * x + t[2] * y + t[4], wy = t[1] * x + t[3] * y + t[5];
    wx0 = std::min(wx0, wx), wy0 = std::min(wy0, wy), wx1 = std::max(wx1, wx), wy1 = std::max(wy1, wy);
  }
  return {wx0, wy0, wx1, wy1};
}

}  // namespace

const model::Object* Editor::find(std::uint64_t id) const {
  auto at = edit::locate(doc_, id);
  return at ? &doc_.layers[at->layer].objects[at->index] : nullptr;
}

const model::Layer* Editor::layer_of(std::uint64_t id) const {
  auto at = edit::locate(doc_, id);
  return at ? &doc_.layers[at->layer] : nullptr;
}

// Ids come in stored order, the reverse of the order hit_test searches in. An unknown layer and an
// empty one both give an empty list.
std::vector<std::uint64_t> Editor::layer_object_ids(std::uint64_t layer_id) const {
  std::vector<std::uint64_t> out;
  for (const auto& layer : doc_.layers) {
    if (layer.id != layer_id) continue;
    for (const auto& o : layer.objects) out.push_back(o.id);
    break;
  }
  return out;
}

std::optional<std::uint64_t> Editor::group_layer_of(std::uint64_t id) const {
  const auto* layer = layer_of(id);
  if (layer && layer->is_group) return layer->id;
  return std::nullopt;
}

std::optional<curve::Rect> Editor::object_bounds(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o) return std::nullopt;
  return curve::bounding_box(object_paths::world_path(*o));
}

// An empty list of ids means the whole document, not an empty selection. Unknown ids and objects
// without a box are skipped, and there is no answer when none is left.
std::optional<curve::Rect> Editor::selection_bounds(const std::vector<std::uint64_t>& ids) const {
  std::optional<curve::Rect> out;
  auto add = [&](const model::Object& o) {
    auto box = curve::bounding_box(object_paths::world_path(o));
    if (!box) return;
    if (!out) {
      out = box;
    } else {
      out->x0 = std::min(out->x0, box->x0);
      out->y0 = std::min(out->y0, box->y0);
      out->x1 = std::max(out->x1, box->x1);
      out->y1 = std::max(out->y1, box->y1);
    }
  };
  if (ids.empty()) {
    for (const auto& layer : doc_.layers)
      for (const auto& o : layer.objects) add(o);
  } else {
    for (auto id : ids)
      if (const auto* o = find(id)) add(*o);
  }
  return out;
}

// Five numbers an object: id, centre x, centre y, width, height. A box from (10, 20) to (30, 60)
// gives 20, 40, 20, 40 after the id. Objects without a box are left out, so a row must be matched
// by its id, not by its position.
std::vector<double> Editor::object_centers() const {
  std::vector<double> out;
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects) {
      auto box = curve::bounding_box(object_paths::world_path(o));
      if (!box) continue;
      out.insert(out.end(), {static_cast<double>(o.id), (box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2,
                             box->x1 - box->x0, box->y1 - box->y0});
    }
  return out;
}

// Each id asked for gives one record, in the order asked: the id, a state (1 with a box, 0 without
// one, -1 not found), centre x and y, width, height, the number of open ends, then x and y of each
// end. A record is 7 numbers plus 2 for each end, so an object with two ends takes 11, and a
// reader needs the count to find where the next record starts.
std::vector<double> Editor::object_facts(const std::vector<std::uint64_t>& ids) const {
  std::vector<double> out;
  for (const std::uint64_t id : ids) {
    out.push_back(static_cast<double>(id));
    const auto at = edit::locate(doc_, id);
    if (!at) {
      out.insert(out.end(), {-1, 0, 0, 0, 0, 0});
      continue;
    }
    const model::Layer& layer = doc_.layers[at->layer];
    const model::Object& o = layer.objects[at->index];
    if (auto box = curve::bounding_box(object_paths::world_path(o))) {
      out.insert(out.end(), {1, (box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2, box->x1 - box->x0,
                             box->y1 - box->y0});
    } else {
      out.insert(out.end(), {0, 0, 0, 0, 0});
    }
    // Objects on a hidden layer report no open ends, but keep their box.
    const auto ends = layer.visible ? edit::open_ends_of(o) : std::vector<curve::Point>{};
    out.push_back(static_cast<double>(ends.size()));
    for (const auto& p : ends) out.insert(out.end(), {p.x, p.y});
  }
  return out;
}

std::optional<model::Transform> Editor::object_transform(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o) return std::nullopt;
  return o->transform;
}

double Editor::object_opacity(std::uint64_t id) const {
  const auto* o = find(id);
  return o ? o->opacity : 1.0;
}

bool Editor::is_image(std::uint64_t id) const {
  const auto* o = find(id);
  return o && o->image.has_value();
}

// An image counts as uncropped only while its geometry is a plain rectangle of the image's own
// size. Any path or other primitive counts as cropped, even one that covers the whole image.
bool Editor::is_cropped_image(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o || !o->image) return false;
  if (std::holds_alternative<model::VectorPath>(o->geometry.value)) return true;
  const auto& prim = std::get<model::Primitive>(o->geometry.value);
  const auto* rect = std::get_if<model::Primitive::Rect>(&prim.value);
  if (!rect) return true;
  // The margin absorbs rounding. A 200 by 80 rectangle on a 200 by 100 image is cropped, since the
  // heights differ by 20.
  return std::abs(rect->width - o->image->width) >= 1e-9 || std::abs(rect->height - o->image->height) >= 1e-9;
}

bool Editor::is_locked(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o) return false;
  // layer_of cannot be null here: it looks the id up in the same way as find, which has just
  // succeeded.
  return o->locked || layer_of(id)->locked;
}

std::vector<ColorUse> Editor::document_colors() const {
  std::vector<ColorUse> out;
  // Keyed by the colour's four channels (its text is one-to-one with them),
  // so a colour's text is written once, not once an object: the palette
  // asks again after every edit.
  std::unordered_map<std::uint32_t, std::size_t> index;
  // The reference points into out and the next new colour may move it, so callers must use it at
  // once, as the counting below does.
  auto slot = [&](const model::Color& c) -> ColorUse& {
    // Channels 255, 128, 0, 255 pack into 0xFF8000FF.
    const std::uint32_t key = (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
    // out.size() is the place a new colour is about to take; a colour already known keeps its old
    // one. The list thus follows the order of first use, an object's fill before its stroke.
    auto [it, fresh] = index.emplace(key, out.size());
    if (fresh) out.push_back({color_text(c), 0, 0});
    return out[it->second];
  };
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects) {
      if (o.style.fill) ++slot(o.style.fill->color).fill;
      if (o.style.stroke) ++slot(o.style.stroke->color).stroke;
    }
  return out;
}

std::vector<std::uint64_t> Editor::objects_with_color(std::string_view text) const {
  std::vector<std::uint64_t> out;
  auto c = parse_color(text);
  if (!c) return out;
  for (const auto& layer : doc_.layers)
    for (const auto& o : layer.objects) {
      bool fill = o.style.fill && o.style.fill->color == *c;
      bool stroke = o.style.stroke && o.style.stroke->color == *c;
      // One test for both uses, so an object with the colour in fill and stroke is listed once.
      if (fill || stroke) out.push_back(o.id);
    }
  return out;
}

// With whole set the object's box must lie inside the rectangle; otherwise an overlap is enough,
// and touching edges count either way. A box spanning 0 to 10 in x against a rectangle from 5 to
// 20 can be hit only without whole. The corners must come in order, x0 <= x1 and y0 <= y1.
std::vector<std::uint64_t> Editor::objects_in_rect(double x0, double y0, double x1, double y1, bool whole) const {
  std::vector<std::uint64_t> out;
  for (const auto& layer : doc_.layers) {
    if (!layer.visible || layer.locked) continue;
    for (const auto& o : layer.objects) {
      if (!o.visible || o.locked) continue;
      auto box = curve::bounding_box(object_paths::world_path(o));
      if (!box) continue;
      bool hit = whole ? (x0 <= box->x0 && box->x1 <= x1 && y0 <= box->y0 && box->y1 <= y1)
                       : overlaps_box(*box, x0, y0, x1, y1);
      if (hit) out.push_back(o.id);
    }
  }
  return out;
}

std::optional<std::uint64_t> Editor::hit_test(double x, double y, double tolerance) const {
  curve::Point p{x, y};
  // Searched from the last layer and last object back, so the first hit is the one latest in
  // stored order.
  for (auto layer = doc_.layers.rbegin(); layer != doc_.layers.rend(); ++layer) {
    if (!layer->visible || layer->locked) continue;
    for (auto o = layer->objects.rbegin(); o != layer->objects.rend(); ++o) {
      if (!o->visible || o->locked) continue;
      // The band reaches half the stroke's width beyond the tolerance: width 4 and tolerance 3
      // give 5.
      double band = tolerance + (o->style.stroke ? o->style.stroke->width / 2 : 0.0);
      // Neither inside nor within the band when outside the widened box (a
      // band that is no number still lets the inside be tested).
      double margin = band > 0 ? band : 0.0;
      auto box = loose_world_box(*o);
      if (!(x >= box.x0 - margin && x <= box.x1 + margin && y >= box.y0 - margin && y <= box.y1 + margin)) continue;
      auto path = object_paths::world_path(*o);
      if (curve::segments(path).empty()) continue;
      // The inside counts only for objects with a fill or an image; others are hit near their
      // outline alone.
      if ((o->style.fill || o->image) && curve::winding(path, p) != 0) return o->id;
      if (outline_distance(path, p) <= band) return o->id;
    }
  }
  return std::nullopt;
}

std::uint32_t Editor::node_count(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o) return 0;
  std::uint32_t n = 0;
  // Counts the anchors of the same path nodes returns, so a primitive has nodes too.
  for (const auto& sub : object_paths::geometry_vector_path(o->geometry).subpaths)
    n += static_cast<std::uint32_t>(sub.anchors.size());
  return n;
}

std::optional<std::vector<model::SubPath>> Editor::nodes(std::uint64_t id) const {
  const auto* o = find(id);
  if (!o) return std::nullopt;
  // Taken from the geometry alone: the points are in the object's own coordinates, without its
  // transform.
  return object_paths::geometry_vector_path(o->geometry).subpaths;
}

const model::TextMeta* Editor::text_meta(std::uint64_t id) const {
  const auto* o = find(id);
  return o && o->text ? &*o->text : nullptr;
}

const model::Origin* Editor::object_origin(std::uint64_t id) const {
  const auto* o = find(id);
  return o && o->origin ? &*o->origin : nullptr;
}

std::optional<std::string> Editor::object_path_d_in_local_of(std::uint64_t id, std::uint64_t frame_id) const {
  const auto* o = find(id);
  const auto* frame = find(frame_id);
  if (!o || !frame) return std::nullopt;
  auto path = object_paths::world_path(*o);
  if (!curve::bounding_box(path)) return std::nullopt;
  // A flat frame has no inverse: there is no local position to give.
  auto to_frame = object_paths::world_transform(*frame);
  if (!std::isfinite(to_frame.determinant()) || to_frame.determinant() == 0.0) return std::nullopt;
  // World points go back through the frame's transform. For a frame moved by (100, 50), the world
  // point (130, 70) becomes (30, 20).
  curve::apply_affine(path, curve::inverse(to_frame));
  return svgpath::write(path);
}

}  // namespace editor
